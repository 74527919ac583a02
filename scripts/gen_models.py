#!/usr/bin/env python3
"""Writes the game's low-poly models as glTF 2.0 binary files under assets/models/.

Every animal is a skinned quadruped built from a few shaped parts, each part bound rigidly
to one joint of a small skeleton (root, body, head, tail, four legs), with the clips the
renderer picks from the animator's flags: idle, walk, run, attack, sniff, rest, die.
Props (trees, rocks, the den, goals, pickups, coins) are static meshes.

Model space: y up, the animal faces +z, and the model fills the box -0.5..0.5 on every
axis, because a scene object's scale is the size of the thing it shows. Colours are vertex
colours; the big cats also carry a small generated skin texture.

Run from the repository root:  python3 scripts/gen_models.py
Only the standard library is used; the output is deterministic.
"""
import json
import math
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "models")

# --------------------------------------------------------------------------------------------
# Geometry: a mesh is a list of triangles of (position, normal, colour, uv, joint) vertices.


class Mesh:
    def __init__(self):
        self.verts = []  # (pos, normal, colour, uv, joint)
        self.tris = []

    def add(self, pos, nrm, col, uv, joint):
        self.verts.append((pos, nrm, col, uv, joint))
        return len(self.verts) - 1

    def quad(self, a, b, c, d, col, joint, uvs=None):
        n = norm(cross(sub(b, a), sub(d, a)))
        uvs = uvs or [(0, 0), (1, 0), (1, 1), (0, 1)]
        i = [self.add(p, n, col, uv, joint) for p, uv in zip((a, b, c, d), uvs)]
        self.tris += [(i[0], i[1], i[2]), (i[0], i[2], i[3])]

    def tri(self, a, b, c, col, joint):
        n = norm(cross(sub(b, a), sub(c, a)))
        i = [self.add(p, n, col, (0, 0), joint) for p in (a, b, c)]
        self.tris.append(tuple(i))


def sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def add(a, b):
    return (a[0] + b[0], a[1] + b[1], a[2] + b[2])


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def norm(a):
    l = math.sqrt(a[0] ** 2 + a[1] ** 2 + a[2] ** 2) or 1.0
    return (a[0] / l, a[1] / l, a[2] / l)


def shade(col, f):
    return tuple(min(1.0, c * f) for c in col)


def ellipsoid(m, c, r, col, joint, seg=8, rings=5, belly=None):
    """A low-poly ellipsoid at c with radii r; `belly` colours its lower half."""
    pts = []
    for i in range(rings + 1):
        th = math.pi * i / rings
        row = []
        for j in range(seg):
            ph = 2 * math.pi * j / seg
            row.append((c[0] + r[0] * math.sin(th) * math.cos(ph), c[1] + r[1] * math.cos(th),
                        c[2] + r[2] * math.sin(th) * math.sin(ph)))
        pts.append(row)
    for i in range(rings):
        for j in range(seg):
            a, b = pts[i][j], pts[i][(j + 1) % seg]
            cc, d = pts[i + 1][(j + 1) % seg], pts[i + 1][j]
            k = belly if (belly and i >= rings // 2 + 1) else col
            k = shade(k, 0.92 + 0.08 * ((i + j) % 2))
            uv = [((p[2] - c[2]) / (2 * r[2]) + 0.5, (p[1] - c[1]) / (2 * r[1]) + 0.5)
                  for p in (a, b, cc, d)]
            if i == 0:
                m.tri(a, cc, d, k, joint)
            elif i == rings - 1:
                m.tri(a, b, d, k, joint)
            else:
                m.quad(a, b, cc, d, k, joint, uv)


def cylinder(m, p0, p1, r0, r1, col, joint, seg=6):
    """A tapered cylinder from p0 (radius r0) to p1 (radius r1), capped."""
    axis = norm(sub(p1, p0))
    ref = (1, 0, 0) if abs(axis[0]) < 0.9 else (0, 0, 1)
    u = norm(cross(axis, ref))
    v = cross(axis, u)
    ring = lambda p, r, k: add(p, tuple(r * (math.cos(k) * u[i] + math.sin(k) * v[i]) for i in range(3)))
    for j in range(seg):
        k0, k1 = 2 * math.pi * j / seg, 2 * math.pi * (j + 1) / seg
        a, b = ring(p0, r0, k0), ring(p0, r0, k1)
        c, d = ring(p1, r1, k1), ring(p1, r1, k0)
        m.quad(a, b, c, d, shade(col, 0.9 + 0.1 * (j % 2)), joint)
        if r1 > 1e-4:
            m.tri(p1, d, c, col, joint)
        m.tri(p0, b, a, col, joint)


def cone(m, base, tip, r, col, joint, seg=6):
    cylinder(m, base, tip, r, 0.0, col, joint, seg)


# --------------------------------------------------------------------------------------------
# Skeleton and clips.

ROOT, BODY, HEAD, TAIL, LFL, LFR, LBL, LBR = range(8)
JOINT_NAMES = ["Root", "Body", "Head", "Tail", "LegFL", "LegFR", "LegBL", "LegBR"]
PARENTS = [-1, ROOT, BODY, BODY, BODY, BODY, BODY, BODY]


def quat(axis, deg):
    a = math.radians(deg) / 2
    s = math.sin(a)
    return (axis[0] * s, axis[1] * s, axis[2] * s, math.cos(a))


X, Y, Z = (1, 0, 0), (0, 1, 0), (0, 0, 1)


def clips(low):
    """Clip name -> (duration, {joint: [(t, quat)]}, {joint: [(t, translation offset)]}).
    `low` animals (the crocodile) swing their legs sideways and their body and tail more."""
    legs = [LFL, LFR, LBL, LBR]
    phase = {LFL: 0.0, LBR: 0.0, LFR: 0.5, LBL: 0.5}

    def gait(dur, amp, bob, n=8):
        rot, tr = {}, {}
        for j in legs:
            rot[j] = [(dur * k / n, quat(X, amp * math.sin(2 * math.pi * (k / n + phase[j]))))
                      for k in range(n + 1)]
        rot[TAIL] = [(dur * k / n, quat(Y, (25 if low else 12) * math.sin(2 * math.pi * k / n)))
                     for k in range(n + 1)]
        rot[HEAD] = [(dur * k / n, quat(X, 4 * math.sin(4 * math.pi * k / n))) for k in range(n + 1)]
        tr[BODY] = [(dur * k / n, (0, bob * abs(math.sin(2 * math.pi * k / n)), 0)) for k in range(n + 1)]
        return dur, rot, tr

    out = {}
    out["idle"] = (2.0, {HEAD: [(0, quat(X, 0)), (1.0, quat(X, 5)), (2.0, quat(X, 0))],
                         TAIL: [(0, quat(Y, -10)), (1.0, quat(Y, 10)), (2.0, quat(Y, -10))]},
                   {BODY: [(0, (0, 0, 0)), (1.0, (0, 0.012, 0)), (2.0, (0, 0, 0))]})
    out["walk"] = gait(1.0, 28, 0.02)
    out["run"] = gait(0.5, 50, 0.06)
    out["attack"] = (0.6, {HEAD: [(0, quat(X, 0)), (0.2, quat(X, -25)), (0.35, quat(X, 20)), (0.6, quat(X, 0))],
                           LFL: [(0, quat(X, 0)), (0.2, quat(X, -60)), (0.4, quat(X, 10)), (0.6, quat(X, 0))],
                           LFR: [(0, quat(X, 0)), (0.25, quat(X, -55)), (0.45, quat(X, 10)), (0.6, quat(X, 0))]},
                     {BODY: [(0, (0, 0, 0)), (0.2, (0, 0.05, -0.04)), (0.35, (0, 0, 0.08)), (0.6, (0, 0, 0))]})
    out["sniff"] = (1.6, {HEAD: [(0, quat(X, 0)), (0.4, quat(X, 40)), (0.8, quat(X, 35)),
                                 (1.2, quat(X, 42)), (1.6, quat(X, 0))]}, {})
    rest_legs = {j: [(0, quat(X, 0)), (0.6, quat(X, 80 if j in (LFL, LFR) else -80))] for j in legs}
    rest_legs[HEAD] = [(0, quat(X, 0)), (0.6, quat(X, 15))]
    out["rest"] = (0.6, rest_legs, {BODY: [(0, (0, 0, 0)), (0.6, (0, -0.3, 0))]})
    out["die"] = (0.8, {ROOT: [(0, quat(Z, 0)), (0.8, quat(Z, 88))],
                        HEAD: [(0, quat(X, 0)), (0.8, quat(X, 30))]},
                  {ROOT: [(0, (0, 0, 0)), (0.8, (0, 0.2, 0))]})
    return out


# --------------------------------------------------------------------------------------------
# The animals. Sizes are in metres; the file is normalised to the unit box afterwards.


def quadruped(p):
    """p: body (length, height, width), leg length, head size, colours and features."""
    m = Mesh()
    L, H, W = p["body"]
    leg = p["leg"]
    col, belly = p["colour"], p.get("belly", p["colour"])
    dark = p.get("dark", shade(col, 0.5))
    body_y = leg + H / 2
    joints = {}
    joints[ROOT] = (0, 0, 0)
    joints[BODY] = (0, body_y, 0)
    seg, rings = (12, 7) if p.get("smooth") else (8, 5)
    ellipsoid(m, (0, body_y, 0), (W / 2, H / 2, L / 2), col, BODY, seg=seg, rings=rings, belly=belly)
    # Head on a neck, forward and up.
    hs = p["head"]
    neck_up = p.get("neck", 0.3) * H
    head_c = (0, body_y + neck_up + hs * 0.2, L / 2 + hs * 0.45)
    joints[HEAD] = (0, body_y + neck_up * 0.5, L / 2 - hs * 0.1)
    if p.get("neck", 0.3) > 0.4:
        cylinder(m, (0, body_y + H * 0.1, L * 0.38), head_c, H * 0.22, hs * 0.3, col, HEAD)
    ellipsoid(m, head_c, (hs * 0.45, hs * 0.42, hs * 0.48), col, HEAD, seg=seg - 1, rings=rings - 1)
    snout = p.get("snout", 0.45) * hs
    snout_c = (0, head_c[1] - hs * 0.1, head_c[2] + hs * 0.4 + snout * 0.4)
    ellipsoid(m, snout_c, (hs * 0.25, hs * 0.2, snout * 0.6), p.get("snout_colour", belly), HEAD, seg=6, rings=3)
    cone(m, (0, snout_c[1] + hs * 0.08, snout_c[2] + snout * 0.5), (0, snout_c[1] + hs * 0.1, snout_c[2] + snout * 0.62),
         hs * 0.07, (0.08, 0.06, 0.06), HEAD, seg=4)
    for s in (-1, 1):  # eyes
        ellipsoid(m, (s * hs * 0.24, head_c[1] + hs * 0.12, head_c[2] + hs * 0.35), (hs * 0.07,) * 3,
                  (0.05, 0.05, 0.05), HEAD, seg=4, rings=2)
    top = head_c[1] + hs * 0.35
    ears = p.get("ears", "round")
    for s in (-1, 1):
        ex = s * hs * 0.28
        if ears == "long":
            cylinder(m, (ex, top, head_c[2] - hs * 0.1), (ex * 1.3, top + hs * 1.3, head_c[2] - hs * 0.3),
                     hs * 0.12, hs * 0.07, col, HEAD, seg=5)
        elif ears == "pointed":
            cone(m, (ex, top - hs * 0.05, head_c[2] - hs * 0.05), (ex * 1.2, top + hs * 0.45, head_c[2] - hs * 0.1),
                 hs * 0.14, dark, HEAD, seg=4)
        elif ears == "round":
            ellipsoid(m, (ex * 1.1, top, head_c[2] - hs * 0.1), (hs * 0.13, hs * 0.13, hs * 0.06), dark, HEAD,
                      seg=5, rings=3)
        elif ears == "flat":
            ellipsoid(m, (ex * 1.4, top - hs * 0.1, head_c[2]), (hs * 0.2, hs * 0.06, hs * 0.12), col, HEAD,
                      seg=5, rings=3)
    horn = p.get("horns")
    hc = p.get("horn_colour", (0.85, 0.8, 0.65))
    for s in (-1, 1):
        hx = s * hs * 0.2
        if horn == "antlers":
            base = (hx, top, head_c[2] - hs * 0.05)
            tip = (s * hs * 1.1, top + hs * 1.2, head_c[2] - hs * 0.5)
            cylinder(m, base, tip, hs * 0.06, hs * 0.035, hc, HEAD, seg=4)
            for k in (0.35, 0.65, 0.95):
                mid = tuple(base[i] + (tip[i] - base[i]) * k for i in range(3))
                cylinder(m, mid, (mid[0] + s * hs * 0.15, mid[1] + hs * 0.45, mid[2] + hs * 0.2),
                         hs * 0.035, hs * 0.02, hc, HEAD, seg=4)
        elif horn == "palmate":  # the moose: broad flat antlers
            base = (hx, top, head_c[2] - hs * 0.1)
            cylinder(m, base, (s * hs * 0.7, top + hs * 0.25, head_c[2] - hs * 0.1), hs * 0.07, hs * 0.06, hc, HEAD, seg=4)
            ellipsoid(m, (s * hs * 1.05, top + hs * 0.45, head_c[2] - hs * 0.15), (hs * 0.45, hs * 0.3, hs * 0.1),
                      hc, HEAD, seg=6, rings=3)
        elif horn == "curved":  # ibex: long back-swept horns
            pts = [(hx, top, head_c[2])]
            for k in range(1, 5):
                a = k * 0.45
                pts.append((hx * (1 + 0.2 * k), top + hs * 0.5 * math.sin(a) * 1.6, head_c[2] - hs * 0.55 * (1 - math.cos(a)) * 2))
            for k in range(4):
                cylinder(m, pts[k], pts[k + 1], hs * (0.11 - 0.02 * k), hs * (0.09 - 0.02 * k), hc, HEAD, seg=5)
        elif horn == "curl":  # sheep: horns curling round beside the head
            cx, cy, cz = s * hs * 0.42, top - hs * 0.15, head_c[2] - hs * 0.15
            prev = (hx, top, head_c[2] - hs * 0.05)
            for k in range(1, 7):
                a = k * 0.9
                r = hs * 0.25 * (1 - k * 0.08)
                q = (cx + s * hs * 0.08 * k / 6, cy + r * math.cos(a), cz - r * math.sin(a))
                cylinder(m, prev, q, hs * 0.1, hs * 0.08, hc, HEAD, seg=5)
                prev = q
    if p.get("mane"):
        ellipsoid(m, (0, head_c[1] - hs * 0.05, head_c[2] - hs * 0.3), (hs * 0.7, hs * 0.7, hs * 0.45),
                  p["mane"], HEAD, seg=8, rings=4)
    if p.get("wool"):
        for k in range(5):
            ellipsoid(m, (0.0 + (k % 2 - 0.5) * W * 0.3, body_y + H * 0.35, -L * 0.35 + k * L * 0.18),
                      (W * 0.32, H * 0.22, L * 0.16), p["wool"], BODY, seg=6, rings=3)
    if p.get("scutes"):
        for k in range(7):
            cone(m, (0, body_y + H * 0.42, -L * 0.4 + k * L * 0.13), (0, body_y + H * 0.62, -L * 0.4 + k * L * 0.13),
                 W * 0.08, dark, BODY, seg=4)
    # Tail.
    tl = p.get("tail", 0.3) * L
    t0 = (0, body_y + H * 0.15, -L / 2 + 0.02)
    joints[TAIL] = t0
    tail_end = (0, t0[1] + p.get("tail_lift", -0.2) * tl, t0[2] - tl)
    cylinder(m, t0, tail_end, p.get("tail_r", 0.06) * H, p.get("tail_r", 0.06) * H * 0.4,
             p.get("tail_colour", col), TAIL, seg=5)
    if p.get("tail_tip"):
        ellipsoid(m, tail_end, (H * 0.09,) * 3, p["tail_tip"], TAIL, seg=5, rings=3)
    # Legs: hip at the body, paw on the ground.
    lr = p.get("leg_r", 0.09) * H * 1.6
    splay = p.get("splay", 0.0)
    for j, (sx, sz) in ((LFL, (-1, 1)), (LFR, (1, 1)), (LBL, (-1, -1)), (LBR, (1, -1))):
        hip = (sx * W * 0.3, body_y - H * 0.15, sz * L * 0.33)
        foot = (sx * (W * 0.3 + splay), 0.03, sz * L * 0.33)
        joints[j] = hip
        first = len(m.verts)
        cylinder(m, hip, foot, lr, lr * 0.7, p.get("leg_colour", col), j, seg=5)
        if p.get("plain_legs"):  # the skin's plain colour (its texel at 0, 0), no stripes
            m.verts[first:] = [(q, n, c, (0.0, 0.0), jj) for q, n, c, _, jj in m.verts[first:]]
        hoof = p.get("hoof") or shade(p.get("leg_colour", col), 0.6 if "hoof" not in p else 1.0)
        ellipsoid(m, (foot[0], 0.04, foot[2] + 0.02), (lr * 0.9, 0.04, lr * 1.2), hoof, j, seg=5, rings=2)
    return m, joints


# Colours: each kind has its own main colour, so a screenshot can tell them apart.
ANIMALS = {
    "rabbit": dict(body=(0.42, 0.3, 0.26), leg=0.1, head=0.2, ears="long", tail=0.12, tail_r=0.25,
                   tail_colour=(1, 1, 1), colour=(0.84, 0.74, 0.6), belly=(0.96, 0.93, 0.88), neck=0.35,
                   snout=0.25, leg_r=0.14),
    "fox": dict(body=(0.75, 0.32, 0.26), leg=0.28, head=0.24, ears="pointed", tail=0.7, tail_r=0.3,
                tail_lift=0.1, tail_tip=(1, 1, 1), colour=(0.88, 0.42, 0.12), belly=(0.95, 0.9, 0.85),
                leg_colour=(0.2, 0.12, 0.08), dark=(0.2, 0.12, 0.08), snout=0.8),
    "deer": dict(body=(1.3, 0.6, 0.45), leg=0.8, head=0.32, ears="pointed", horns="antlers", tail=0.12,
                 colour=(0.62, 0.42, 0.25), belly=(0.88, 0.8, 0.7), neck=0.9, snout=0.6, leg_r=0.07),
    "moose": dict(body=(2.2, 1.1, 0.8), leg=1.1, head=0.55, ears="pointed", horns="palmate", tail=0.06,
                  colour=(0.3, 0.2, 0.13), belly=(0.25, 0.18, 0.12), neck=0.6, snout=0.9,
                  horn_colour=(0.82, 0.74, 0.58), leg_colour=(0.55, 0.45, 0.35), leg_r=0.06),
    "ibex": dict(body=(1.1, 0.55, 0.4), leg=0.55, head=0.3, ears="pointed", horns="curved", tail=0.1,
                 colour=(0.55, 0.48, 0.4), belly=(0.8, 0.75, 0.68), neck=0.7, horn_colour=(0.4, 0.33, 0.25)),
    "sheep": dict(body=(1.0, 0.6, 0.55), leg=0.4, head=0.28, ears="flat", horns="curl", tail=0.1,
                  colour=(0.93, 0.91, 0.85), belly=(0.85, 0.82, 0.76), wool=(0.97, 0.96, 0.92),
                  snout_colour=(0.3, 0.25, 0.22), leg_colour=(0.3, 0.25, 0.22), horn_colour=(0.7, 0.62, 0.45),
                  neck=0.5, leg_r=0.08),
    "pig": dict(body=(1.1, 0.6, 0.55), leg=0.25, head=0.38, ears="flat", tail=0.15, tail_lift=0.5,
                colour=(0.92, 0.62, 0.62), belly=(0.95, 0.72, 0.72), snout=0.5, snout_colour=(0.85, 0.5, 0.52),
                neck=0.1, leg_r=0.12),
    "crocodile": dict(body=(2.4, 0.35, 0.6), leg=0.15, head=0.42, ears="none", tail=1.0, tail_r=0.5,
                      tail_lift=-0.1, colour=(0.28, 0.38, 0.16), belly=(0.62, 0.62, 0.38), snout=2.2,
                      snout_colour=(0.3, 0.4, 0.18), neck=0.05, scutes=True, splay=0.15, leg_r=0.2,
                      dark=(0.16, 0.22, 0.09)),
    "bear": dict(body=(1.9, 1.1, 1.0), leg=0.55, head=0.55, ears="round", tail=0.05, colour=(0.36, 0.22, 0.12),
                 belly=(0.3, 0.19, 0.1), snout=0.5, snout_colour=(0.55, 0.4, 0.28), neck=0.25, leg_r=0.16),
}

# Proportions chosen so the cat fills the scene's box for it (0.8 x 1.1 x 2.0) without stretching.
CAT = dict(body=(1.45, 0.62, 0.72), leg=0.45, head=0.42, ears="round", tail=0.5, tail_r=0.1, tail_lift=0.45,
           colour=(1, 1, 1), belly=(1, 1, 1), snout=0.35, neck=0.3, leg_r=0.085, hoof=None, smooth=True,
           plain_legs=True)

# The big cats share one body and differ by skin: (base, marks, pattern). The player's five
# animals are the tiger cubs; "tiger" and "white_tiger" are the grown tigers of the family.
CATS = {
    "tiger": ((0.95, 0.52, 0.12), (0.08, 0.05, 0.03), "stripes"),
    "white_tiger": ((0.94, 0.93, 0.9), (0.15, 0.14, 0.16), "stripes"),
    "tiger_cub_amber": ((0.96, 0.55, 0.14), (0.08, 0.05, 0.03), "stripes"),
    "tiger_cub_snow": ((0.95, 0.95, 0.93), (0.2, 0.2, 0.24), "stripes"),
    "tiger_cub_gold": ((0.98, 0.8, 0.35), (0.5, 0.32, 0.12), "stripes"),
    "tiger_cub_shadow": ((0.16, 0.15, 0.17), (0.04, 0.04, 0.05), "stripes"),
    "tiger_cub_ember": ((0.82, 0.28, 0.1), (0.1, 0.04, 0.02), "stripes"),
}


def skin_png(base, marks, pattern, size=32):
    rows = []
    for y in range(size):
        row = bytearray([0])
        for x in range(size):
            u, v = x / size, y / size
            if pattern == "stripes":
                on = math.sin(u * 2 * math.pi * 7 + math.sin(v * 9) * 0.9) > 0.55
            elif pattern == "spots":
                on = ((x * 7 + (y // 6) * 13) % 11 < 2) and (y % 6 < 2)
            else:
                on = False
            k = marks if on else base
            row += bytes(int(255 * min(1, max(0, c))) for c in k)
        rows.append(bytes(row))
    raw = b"".join(rows)

    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


# --------------------------------------------------------------------------------------------
# Props.


def pine():
    m = Mesh()
    cylinder(m, (0, 0, 0), (0, 2.2, 0), 0.35, 0.25, (0.38, 0.25, 0.15), 0, seg=6)
    for k, (y, r, h) in enumerate(((1.6, 2.2, 3.2), (3.4, 1.75, 2.8), (5.0, 1.25, 2.6), (6.5, 0.75, 2.2))):
        cone(m, (0, y, 0), (0, y + h, 0), r, shade((0.13, 0.36, 0.16), 1 + 0.07 * k), 0, seg=7)
    return m


def broadleaf():
    m = Mesh()
    cylinder(m, (0, 0, 0), (0, 3.0, 0), 0.35, 0.25, (0.4, 0.28, 0.18), 0, seg=6)
    for c, r, k in (((0, 4.2, 0), (2.2, 1.8, 2.2), 1.0), ((0.9, 3.6, 0.5), (1.4, 1.2, 1.4), 0.9),
                    ((-0.8, 3.8, -0.6), (1.5, 1.3, 1.5), 1.1)):
        ellipsoid(m, c, r, shade((0.25, 0.48, 0.16), k), 0, seg=7, rings=4)
    return m


def rock(seed=3):
    m = Mesh()
    ellipsoid(m, (0, 0.5, 0), (1.0, 0.6, 0.85), (0.5, 0.49, 0.46), 0, seg=6, rings=4)
    ellipsoid(m, (0.5, 0.35, 0.3), (0.55, 0.4, 0.5), (0.44, 0.43, 0.41), 0, seg=5, rings=3)
    return m


def den():
    m = Mesh()
    for k in range(7):
        a = math.pi * k / 6
        ellipsoid(m, (math.cos(a) * 2.5, math.sin(a) * 2.0, 0), (1.1, 1.0, 1.6),
                  shade((0.42, 0.4, 0.37), 0.9 + 0.05 * (k % 3)), 0, seg=6, rings=4)
    ellipsoid(m, (0, 0.1, -0.4), (1.8, 1.6, 0.4), (0.05, 0.04, 0.04), 0, seg=8, rings=4)
    return m


def goal():
    m = Mesh()
    for k in range(10):
        a0, a1 = 2 * math.pi * k / 10, 2 * math.pi * (k + 1) / 10
        cylinder(m, (math.cos(a0), 0.05, math.sin(a0)), (math.cos(a1), 0.05, math.sin(a1)), 0.09, 0.09,
                 (1.0, 0.85, 0.3), 0, seg=4)
    cylinder(m, (0, 0, 0), (0, 2.5, 0), 0.12, 0.04, (1.0, 0.95, 0.6), 0, seg=5)
    return m


def coin():
    m = Mesh()
    cylinder(m, (0, 0, -0.08), (0, 0, 0.08), 0.5, 0.5, (1.0, 0.8, 0.15), 0, seg=10)
    return m


def prey():
    m = Mesh()
    ellipsoid(m, (0, 0.25, 0), (0.25, 0.22, 0.5), (0.65, 0.45, 0.35), 0, seg=6, rings=4)
    ellipsoid(m, (0, 0.3, 0.5), (0.14, 0.13, 0.18), (0.6, 0.42, 0.32), 0, seg=5, rings=3)
    return m


def plant():
    m = Mesh()
    for k in range(6):
        a = 2 * math.pi * k / 6
        cone(m, (0, 0, 0), (math.cos(a) * 0.6, 0.9, math.sin(a) * 0.6), 0.12, (0.3, 0.75, 0.3), 0, seg=4)
    ellipsoid(m, (0, 0.9, 0), (0.18, 0.18, 0.18), (0.95, 0.85, 0.3), 0, seg=5, rings=3)
    return m


def crystal():
    m = Mesh()
    cylinder(m, (0, 0, 0), (0, 0.8, 0), 0.3, 0.4, (0.4, 0.6, 1.0), 0, seg=6)
    cone(m, (0, 0.8, 0), (0, 1.4, 0), 0.4, (0.6, 0.8, 1.0), 0, seg=6)
    return m


PROPS = {"pine": pine, "broadleaf": broadleaf, "rock": rock, "den": den, "goal_glow": goal, "coin": coin,
         "prey": prey, "plant": plant, "power": crystal}

# --------------------------------------------------------------------------------------------
# Writing glTF.


def normalise(m, joints=None):
    """Scales and moves every axis into -0.5..0.5 (the scene object's scale sizes it)."""
    lo = [min(v[0][i] for v in m.verts) for i in range(3)]
    hi = [max(v[0][i] for v in m.verts) for i in range(3)]
    c = [(lo[i] + hi[i]) / 2 for i in range(3)]
    s = [(hi[i] - lo[i]) or 1.0 for i in range(3)]
    f = lambda p: tuple((p[i] - c[i]) / s[i] for i in range(3))
    # Normals under a non-uniform scale transform by the inverse scale.
    g = lambda n: norm(tuple(n[i] * s[i] for i in range(3)))
    m.verts = [(f(p), g(n), col, uv, j) for p, n, col, uv, j in m.verts]
    if joints:
        joints = {k: f(v) for k, v in joints.items()}
    return m, joints, s


class Writer:
    def __init__(self):
        self.bin = bytearray()
        self.doc = {"asset": {"version": "2.0", "generator": "scripts/gen_models.py"},
                    "buffers": [], "bufferViews": [], "accessors": [], "scene": 0}

    def view(self, data, target=None):
        while len(self.bin) % 4:
            self.bin.append(0)
        v = {"buffer": 0, "byteOffset": len(self.bin), "byteLength": len(data)}
        if target:
            v["target"] = target
        self.bin += data
        self.doc["bufferViews"].append(v)
        return len(self.doc["bufferViews"]) - 1

    def accessor(self, fmt, comps, rows, ctype, typ, target=None, minmax=False, normalized=False):
        data = b"".join(struct.pack("<" + fmt * comps, *r) for r in rows)
        a = {"bufferView": self.view(data, target), "componentType": ctype, "count": len(rows), "type": typ}
        if normalized:
            a["normalized"] = True
        if minmax:
            a["min"] = [min(r[i] for r in rows) for i in range(comps)]
            a["max"] = [max(r[i] for r in rows) for i in range(comps)]
        self.doc["accessors"].append(a)
        return len(self.doc["accessors"]) - 1

    def glb(self):
        self.doc["buffers"] = [{"byteLength": len(self.bin)}]
        js = json.dumps(self.doc, separators=(",", ":")).encode()
        js += b" " * ((4 - len(js) % 4) % 4)
        body = bytes(self.bin) + b"\0" * ((4 - len(self.bin) % 4) % 4)
        out = struct.pack("<III", 0x46546C67, 2, 12 + 8 + len(js) + 8 + len(body))
        out += struct.pack("<II", len(js), 0x4E4F534A) + js
        out += struct.pack("<II", len(body), 0x004E4942) + body
        return out


def r4(x):
    return round(x, 4)


def write_model(name, m, joints=None, anims=None, texture=None):
    m, joints, _ = normalise(m, joints)
    w = Writer()
    V = [tuple(r4(c) for c in v[0]) for v in m.verts]
    attrs = {
        "POSITION": w.accessor("f", 3, V, 5126, "VEC3", 34962, minmax=True),
        "NORMAL": w.accessor("f", 3, [tuple(r4(c) for c in v[1]) for v in m.verts], 5126, "VEC3", 34962),
        "COLOR_0": w.accessor("B", 4, [tuple(int(255 * c) for c in v[2]) + (255,) for v in m.verts], 5121,
                              "VEC4", 34962, normalized=True),
    }
    if texture:
        attrs["TEXCOORD_0"] = w.accessor("f", 2, [tuple(r4(c) for c in v[3]) for v in m.verts], 5126, "VEC2", 34962)
    if joints:
        attrs["JOINTS_0"] = w.accessor("B", 4, [(v[4], 0, 0, 0) for v in m.verts], 5121, "VEC4", 34962)
        attrs["WEIGHTS_0"] = w.accessor("B", 4, [(255, 0, 0, 0) for v in m.verts], 5121, "VEC4", 34962,
                                        normalized=True)
    idx = w.accessor("H", 1, [(i,) for t in m.tris for i in t], 5123, "SCALAR", 34963)
    mat = {"name": name, "pbrMetallicRoughness": {"baseColorFactor": [1, 1, 1, 1], "metallicFactor": 0,
                                                  "roughnessFactor": 0.9}}
    d = w.doc
    if texture:
        d["images"] = [{"bufferView": w.view(texture), "mimeType": "image/png"}]
        d["samplers"] = [{"magFilter": 9729, "minFilter": 9729, "wrapS": 10497, "wrapT": 10497}]
        d["textures"] = [{"source": 0, "sampler": 0}]
        mat["pbrMetallicRoughness"]["baseColorTexture"] = {"index": 0}
    d["materials"] = [mat]
    d["meshes"] = [{"name": name, "primitives": [{"attributes": attrs, "indices": idx, "material": 0}]}]
    if not joints:
        d["nodes"] = [{"name": name, "mesh": 0}]
        d["scenes"] = [{"nodes": [0]}]
    else:
        # Nodes 0..7 are the joints (local translations from their parents), node 8 the mesh.
        nodes = []
        for j, nm in enumerate(JOINT_NAMES):
            p = joints[j]
            pp = joints[PARENTS[j]] if PARENTS[j] >= 0 else (0, 0, 0)
            n = {"name": nm, "translation": [r4(p[i] - pp[i]) for i in range(3)]}
            kids = [k for k in range(8) if PARENTS[k] == j]
            if kids:
                n["children"] = kids
            nodes.append(n)
        nodes.append({"name": name, "mesh": 0, "skin": 0})
        d["nodes"] = nodes
        ibm = []
        for j in range(8):
            p = joints[j]
            ibm.append((1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -r4(p[0]), -r4(p[1]), -r4(p[2]), 1))
        d["skins"] = [{"joints": list(range(8)), "skeleton": 0,
                       "inverseBindMatrices": w.accessor("f", 16, ibm, 5126, "MAT4")}]
        d["scenes"] = [{"nodes": [0, 8]}]
        d["animations"] = []
        for clip, (dur, rots, trs) in anims.items():
            samplers, channels = [], []
            for path, table in (("rotation", rots), ("translation", trs)):
                for j, keys in sorted(table.items()):
                    times = w.accessor("f", 1, [(r4(t),) for t, _ in keys], 5126, "SCALAR", minmax=True)
                    if path == "translation":
                        base = nodes[j]["translation"]
                        vals = [tuple(r4(base[i] + off[i]) for i in range(3)) for _, off in keys]
                        out = w.accessor("f", 3, vals, 5126, "VEC3")
                    else:
                        out = w.accessor("f", 4, [tuple(r4(c) for c in q) for _, q in keys], 5126, "VEC4")
                    samplers.append({"input": times, "output": out, "interpolation": "LINEAR"})
                    channels.append({"sampler": len(samplers) - 1, "target": {"node": j, "path": path}})
            d["animations"].append({"name": clip, "samplers": samplers, "channels": channels})
    with open(os.path.join(OUT, name + ".glb"), "wb") as f:
        f.write(w.glb())


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, p in ANIMALS.items():
        m, joints = quadruped(p)
        write_model(name, m, joints, clips(name == "crocodile"))
    for name, (base, marks, pattern) in CATS.items():
        p = dict(CAT)
        p["tail_tip"] = marks
        m, joints = quadruped(p)
        write_model(name, m, joints, clips(False), texture=skin_png(base, marks, pattern))
    for name, fn in PROPS.items():
        write_model(name, fn())
    print("wrote", len(ANIMALS) + len(CATS) + len(PROPS), "models to", os.path.normpath(OUT))


if __name__ == "__main__":
    main()
