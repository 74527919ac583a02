"""How the generated scenes' widgets look and behave in the window, applied to a finished scene.

The scene generators place every widget; this pass adds what only drawing and the pointer
need, from a few rules, so the generators' tables stay about the game:
- an image as wide (or as tall) as the 1920 x 1080 reference screen spans the canvas on that
  axis (`anchor`/`anchorMax`), so covers and backdrops fill windows of any aspect ratio;
- screens' backdrops, dialog panels and covers stop the pointer (`blocksPointer`);
- every dialog (an object named "...Dialog", the name panel or a promotion) becomes a dimming layer over the
  whole canvas (an Image on the dialog object itself, so its children keep their places and
  indices), which darkens and blocks what lies behind it;
- meters fill from the left and skill buttons sweep round as they recharge (`fillMethod`);
- the sprint control (an image the game reads as held) shows its white symbol with its name
  above it (a label appended after its children, so their indices stay).
"""

REF_W, REF_H = 1920, 1080

BLOCKING_IMAGES = {"Backdrop", "Background", "Panel", "Cover", "BlackScreen", "BlackImg",
                   "FailSplash"}
HORIZONTAL_METERS = {"Bar", "HealthBar", "StaminaBar", "ExperienceBar"}
DIM = {"type": "Image", "anchor": [0, 0, 0], "anchorMax": [1, 1, 0], "size": [0, 0, 0],
       "colour": [0, 0, 0], "alpha": 0.6, "blocksPointer": True}


def _is_dialog(o):
    name = o.get("name", "")
    return name.endswith("Dialog") or name == "NamePanel" or (name.startswith("Promo") and name[5:].isdigit())


def _image(o, c, parent_name):
    size = c.get("size", [160, 30, 0])
    anchor = list(c.get("anchor", [0.5, 0.5, 0]))
    span = [0.0, 0.0, 0]
    if size[0] >= REF_W:
        anchor[0], span[0], size = 0, 1, [0, size[1], 0]
    if size[1] >= REF_H:
        anchor[1], span[1], size = 0, 1, [size[0], 0, 0]
    if span[0] or span[1]:
        c["anchor"] = anchor
        c["anchorMax"] = [1 if span[0] else anchor[0], 1 if span[1] else anchor[1], 0]
        c["size"] = size
    if o.get("name") in BLOCKING_IMAGES:
        c["blocksPointer"] = True
    if o.get("name") in HORIZONTAL_METERS:
        c["fillMethod"] = "horizontal"
    if parent_name == "SkillButtons":
        c["fillMethod"] = "radial"
        c["colour"], c["alpha"] = [1, 0.92, 0.7], 1


def _walk(o, parent_name):
    for c in o.get("components", []):
        if c.get("type") == "Image":
            _image(o, c, parent_name)
    children = o.get("children", [])
    for child in children:
        _walk(child, o.get("name", ""))
    if o.get("name") == "SprintButton" and not any(c.get("name") == "Label" for c in children):
        size = next(c["size"] for c in o["components"] if c.get("type") == "Image")
        o["children"] = children + [{"name": "Label", "components": [{
            "type": "Text", "text": "Sprint", "fontSize": 28, "anchor": [0.5, 1, 0],
            "offset": [0, 16, 0], "size": [size[0] + 40, 34, 0]}]}]
    comps = o.setdefault("components", [])
    if _is_dialog(o) and not any(c.get("type") == "Image" for c in comps):
        comps.append(dict(DIM))
    if not comps:
        del o["components"]


def finish(scene):
    """Applies the rules to every object of a scene ({"objects": [...]}); returns the scene."""
    for o in scene["objects"]:
        _walk(o, "")
    return scene
