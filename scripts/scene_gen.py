"""What the scene generators share: scene objects, components, widget rectangles, and the JSON
writer that keeps the generated files stable and readable (two-space indents, short arrays on
one line).

Each generator keeps its own widget helpers (`text`, `image`, `button`), whose defaults suit
its screens, and builds them on these.
"""

import json


def obj(name, *, tag=None, layer=None, active=None, pos=None, rot=None, scale=None,
        comps=None, children=None):
    """A scene object; fields left as None are left out (the loader's defaults apply)."""
    o = {"name": name}
    if tag is not None:
        o["tag"] = tag
    if layer is not None:
        o["layer"] = layer
    if active is not None:
        o["active"] = active
    if pos is not None:
        o["position"] = [round(v, 3) for v in pos]
    if rot is not None:
        o["rotation"] = [round(v, 3) for v in rot]
    if scale is not None:
        o["scale"] = list(scale)
    if comps:
        o["components"] = comps
    if children:
        o["children"] = children
    return o


def comp(type_name, **fields):
    c = {"type": type_name}
    c.update(fields)
    return c


# How the renderer shades a material: (shading kind, alpha). Materials not named here are lit
# and opaque (the loader's defaults). Glows and rings are unlit and see-through; the shadow is a
# soft blob; the forest floor stands for the ground, where the renderer draws its land.
LOOKS = {
    "glow": ("glow", 0.6), "skill": ("glow", 0.6), "skill_glow": ("glow", 0.6),
    "skill_aura": ("glow", 0.3), "target_ring": ("glow", 0.6), "ally_ring": ("glow", 0.6),
    "route_point": ("glow", 0.6), "goal_glow": ("glow", 0.6),
    "water": ("water", 1), "shadow": ("blob", 1), "forest_floor": ("ground", 1),
}


def mesh_renderer(**fields):
    """A MeshRenderer with its material's shading kind and alpha."""
    shading, alpha = LOOKS.get(fields.get("material"), ("lit", 1))
    if shading != "lit":
        fields["shading"] = shading
    if alpha != 1:
        fields["alpha"] = alpha
    return comp("MeshRenderer", **fields)


def rect(anchor, offset, size):
    """A widget's place in reference pixels: the parent's point it hangs from (0..1), the
    offset of its centre from there, and its size."""
    return {"anchor": [anchor[0], anchor[1], 0], "offset": [offset[0], offset[1], 0],
            "size": [size[0], size[1], 0]}


def write(path, data):
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text(dumps(data) + "\n")


def dumps(value, indent=0):
    """JSON with two-space indents; arrays of plain values stay on one line."""
    pad = "  " * (indent + 1)
    if isinstance(value, dict):
        if not value:
            return "{}"
        items = [f"{pad}{json.dumps(k)}: {dumps(v, indent + 1)}" for k, v in value.items()]
        return "{\n" + ",\n".join(items) + "\n" + "  " * indent + "}"
    if isinstance(value, list):
        if all(not isinstance(v, (dict, list)) for v in value):
            one_line = "[" + ", ".join(json.dumps(v) for v in value) + "]"
            if len(one_line) + len(pad) <= 100:
                return one_line
        items = [pad + dumps(v, indent + 1) for v in value]
        return "[\n" + ",\n".join(items) + "\n" + "  " * indent + "]"
    return json.dumps(value)
