#!/usr/bin/env python3
"""Writes the gameplay scene "Tiger Scene" and its prefabs from the tables below.

This script is the source of truth for
  scenes/tiger_scene/tiger_scene.json
  scenes/tiger_scene/levels/level01.json .. level15.json
  scenes/prefabs/*.json
Change the tables here and run `python3 scripts/gen_tiger_scene.py` from the repository root;
do not edit the generated JSON by hand. docs/tiger-scene.md describes the layout.
"""

import math
import pathlib
import sys

import ui_looks
from scene_gen import comp, mesh_renderer, obj, rect, write

ROOT = pathlib.Path(__file__).resolve().parent.parent
SCENES = ROOT / "scenes"

# Culling layers of the main camera (the level controller sets their distances).
LAYER_ROUTE = 6  # route points: 50
LAYER_PROPS = 7  # level props: 300
LAYER_TREES = 8  # trees and rocks: 300
LAYER_ANIMALS = 9  # wild animals: 100
LAYER_ITEMS = 10  # goals and items: 100
LAYER_COINS = 11  # coins: 50


def mesh(shape="box", colour=None, **kw):
    fields = {"shape": shape}
    if colour is not None:
        fields["colour"] = colour
    fields.update(kw)
    return mesh_renderer(**fields)


def prop(name, pos, shape="box", colour=(0.5, 0.5, 0.5), scale=None, layer=LAYER_PROPS,
         active=None, comps=None, children=None, tag=None, model=None):
    """A thing of the scene; with `model` it draws that model (the shape where it is missing)."""
    look = mesh(shape, list(colour), material=model) if model else mesh(shape, list(colour))
    return obj(name, tag=tag, layer=layer, active=active, pos=pos, scale=scale,
               comps=[look] + (comps or []), children=children)


# The animals of the scripted scenes, drawn by their models: (model, size of the animal).
FIGURES = {
    "MotherTiger": ("tiger", (1.0, 1.3, 2.4)), "Tiger0": ("tiger", (1.0, 1.3, 2.4)),
    "Tiger1": ("tiger", (1.0, 1.3, 2.4)), "MotherAndCub": ("tiger", (1.0, 1.3, 2.4)),
    "Cubs": ("tiger_cub_amber", (0.8, 1.1, 2.0)), "DeerFeast": ("deer", (0.7, 1.4, 1.6)),
    "IbexFeast": ("ibex", (0.7, 1.2, 1.4)), "DeadCroc": ("crocodile", (0.8, 0.5, 3.0)),
    "LurkingCroc": ("crocodile", (0.8, 0.5, 3.0)), "LungingCroc": ("crocodile", (0.8, 0.6, 3.0)),
}


def figure(name, x, z, colour, **kw):
    """A scripted scene's animal standing at (x, z): its model at its size."""
    model, size = FIGURES[name]
    return prop(name, (x, size[1] / 2, z), colour=colour, scale=list(size), model=model, **kw)


# ---------------------------------------------------------------------------------------------
# UI widgets. Rectangles are in reference pixels of a 1920 x 1080 screen: `anchor` is the point
# of the parent rectangle (0..1, origin bottom-left) that the widget hangs from and `offset`
# moves the widget's centre from it.


def text(name, value, anchor, offset, size, font=28, active=None, colour=None):
    fields = dict(rect(anchor, offset, size), text=value, fontSize=font)
    if colour is not None:
        fields["colour"] = colour
    return obj(name, active=active, comps=[comp("Text", **fields)])


def typed(text_obj, okbutton, letter_pause):
    """A text that types itself letter by letter when shown (TextTyper); `okbutton` is its
    control, hidden until the typer reveals it (1 s after typing starts in levels 2 to 4, 5 s
    in the others)."""
    text_obj["components"].append(comp("TextTyper", letterPause=letter_pause, okbutton=okbutton))
    return text_obj


def image(name, anchor, offset, size, colour=(1, 1, 1), fill=1, active=None, children=None,
          sprite=None):
    fields = dict(rect(anchor, offset, size), colour=list(colour), fillAmount=fill)
    if sprite:
        fields["sprite"] = sprite
    return obj(name, active=active, comps=[comp("Image", **fields)], children=children)


def button(name, label, anchor, offset, size, clicks, active=None, children=None, extra=None,
           back=False):
    fields = dict(rect(anchor, offset, size), label=label, onClick=clicks)
    if back:  # pressed by Esc or the east button: the control that closes or leaves a screen
        fields["back"] = True
    return obj(name, active=active, comps=[comp("Button", **fields)] + (extra or []),
               children=children)


def back_button(name, label, anchor, offset, size, clicks, **kw):
    return button(name, label, anchor, offset, size, clicks, back=True, **kw)


LC = "/Level Controller"
# Metres from the animal to the minimap's edge (the bot reads the map the same way).
MINIMAP_RANGE = 60


def on_lc(operation, argument=None):
    c = {"target": LC, "component": "GameplayHandlerScript", "operation": operation}
    if argument is not None:
        c["argument"] = argument
    return c


# ---------------------------------------------------------------------------------------------
# Wild animals: one prefab per kind. The prefab's root is a target of a level's target group:
#   child 0  the animal (EnemyScript, NavAgent, Animator, BoxCollider trigger, MinimapMarker,
#            AnimationEvents biting once a second while "Fighting"), with five children:
#              0 Model, 1 Shadow, 2 DamageText (hidden), 3 HealthBar/Frame/Fill, 4 Highlight
#            (hidden; shown with the marker). An ibex keeps its health bar at child 1:
#              0 Model, 1 HealthBar/Frame/Fill, 2 DamageText, 3 Horns, 4 Highlight.
#   child 1  Route: the route points, each with a MeshRenderer (hidden by the animal).
# The target root also carries a MinimapMarker (off) for levels that mark the hunting ground.
# The markers of what the level's objective asks for (prey, hunting grounds, checkpoints,
# goals, the race's rival and finish line) carry `edgeArrow`: off screen, the HUD points at
# them. Allies, guides and plants are only on the map.

KINDS = {
    # kind: (file, colour, body size, agent speed, route radius)
    "Rabbit": ("rabbit", (0.85, 0.8, 0.7), (0.4, 0.4, 0.6), 4.5, 5),
    "Fox": ("fox", (0.9, 0.45, 0.1), (0.5, 0.6, 1.0), 4.0, 6),
    "Deer": ("deer", (0.6, 0.4, 0.2), (0.7, 1.4, 1.6), 3.5, 7),
    "Ibex": ("ibex", (0.55, 0.5, 0.45), (0.7, 1.2, 1.4), 3.0, 6),
    "Sheep": ("sheep", (0.95, 0.95, 0.9), (0.7, 0.9, 1.2), 2.0, 5),
    "Bear": ("bear", (0.3, 0.2, 0.1), (1.2, 1.5, 2.2), 5.0, 4),
    "Moose": ("moose", (0.35, 0.25, 0.15), (1.1, 2.0, 2.4), 3.0, 8),
    "Pig": ("pig", (0.75, 0.55, 0.5), (0.7, 0.8, 1.3), 3.0, 6),
    "Crocodile": ("crocodile", (0.25, 0.35, 0.2), (0.8, 0.5, 3.0), 2.5, 5),
}


# What an animal looks like beside its body: the size its model is drawn at, where it differs
# from the body (a rabbit drawn as big as a hare, so that it reads across a clearing).
LOOKS = {"Rabbit": (0.5, 0.62, 0.8)}


# Where a kill's coins fly to: the HUD's cash icon, in reference canvas pixels from the
# bottom-left (the icon hangs 330 left of and 50 below the top-right corner).
KILL_BURST_TO = [1920 - 330, 1080 - 50, 0]

# What the player's bite may be aimed at: the wild animals' tags.
PREY_TAGS = ["Rabbits", "Fox", "Deer", "Ibex", "Sheep", "Bear", "Moose", "Pig", "Crocodile"]


def health_bar_chain(height):
    fill = obj("Fill", comps=[comp("Image", **rect((0.5, 0.5), (0, 0), (100, 12)),
                                   colour=[0.9, 0.1, 0.1], fillAmount=1)])
    frame = obj("Frame", comps=[comp("Image", **rect((0.5, 0.5), (0, 0), (104, 16)),
                                     colour=[0.1, 0.1, 0.1], fillAmount=1)], children=[fill])
    return obj("HealthBar", pos=(0, height, 0), children=[frame])


def animal_prefab(kind):
    file, colour, size, speed, radius = KINDS[kind]
    ibex = kind == "Ibex"
    animal_comps = [
        comp("EnemyScript", AnimalTyp=kind, damagetext="./DamageText"),
        comp("NavAgent", speed=speed, angularSpeed=240, stoppingDistance=0.5),
        comp("Animator", controller=file),
        comp("BoxCollider", isTrigger=True, size=list(size), center=[0, size[1] / 2, 0]),
        comp("MinimapMarker", enabled=False, colour=[1, 0.2, 0.2], edgeArrow=True),
        comp("AnimationEvents", whileFlag="Fighting", repeatOperation="Damage", repeatPeriod=1.0),
        # What a hit and a death look and sound like; the hits themselves are EnemyScript's.
        comp("HitReaction", hitBy=["Player", "SkillCollider"], knockBack=0.35,
             hitSound="/Audio/BiteHit", showOnHit="./DamageText", deadFlag="Dead",
             hideOnDeath=["./HealthBar", "./Highlight"], burst="/Canvas/KillBurst",
             burstTo=KILL_BURST_TO, fadeTime=0.6),
    ]
    look = LOOKS.get(kind, size)
    # The health bar and the damage text float just over the animal's head.
    bar = round(look[1] + 0.5, 3)
    model = obj("Model", pos=(0, look[1] / 2, 0), scale=list(look),
                comps=[comp("SkinnedMeshRenderer", material=file, colour=list(colour))])
    shadow = obj("Shadow", pos=(0, 0.01, 0),
                 comps=[mesh("plane", [0.1, 0.1, 0.1], material="shadow")],
                 scale=[look[0] * 1.5, 1, look[2] * 1.2])
    damage = obj("DamageText", active=False, pos=(0, bar + 0.4, 0),
                 comps=[comp("Text", **rect((0.5, 0.5), (0, 0), (80, 30)), text="-50",
                             fontSize=20, colour=[1, 0.3, 0.2])])
    highlight = obj("Highlight", active=False, pos=(0, 0.05, 0), scale=[3, 1, 3],
                    comps=[mesh("plane", [1, 0.85, 0.1], material="target_ring")])
    if ibex:
        horns = obj("Horns", pos=(0, size[1], size[2] / 2),
                    comps=[mesh("capsule", [0.4, 0.35, 0.3])], scale=[0.2, 0.6, 0.2])
        animal_children = [model, health_bar_chain(bar), damage, horns, highlight]
    else:
        animal_children = [model, shadow, damage, health_bar_chain(bar), highlight]
    # An ibex waits hidden, its behaviour off, until the level-9 hand-over releases it.
    animal = obj(kind, layer=LAYER_ANIMALS, active=False if ibex else None,
                 comps=[dict(c, enabled=False) if ibex and c["type"] == "EnemyScript" else c
                        for c in animal_comps],
                 children=animal_children)
    points = []
    if kind != "Bear":  # a bear never walks a route, but keeps the (empty) container
        for i in range(3):
            a = 2 * math.pi * i / 3 + 0.5
            points.append(obj(f"Point{i}", layer=LAYER_ROUTE,
                              pos=(radius * math.cos(a), 0, radius * math.sin(a)),
                              comps=[mesh("sphere", [1, 1, 0], material="route_point")],
                              scale=[0.3, 0.3, 0.3]))
    route = obj("Route", children=points or None)
    root = obj(f"{kind}Target", comps=[comp("MinimapMarker", enabled=False,
                                            colour=[1, 0.6, 0.1], edgeArrow=True)],
               children=[animal, route])
    return file, {"object": root}


# ---------------------------------------------------------------------------------------------
# Allied and scripted tigers.


def tiger_model(colour=(0.95, 0.55, 0.15)):
    return obj("Model", pos=(0, 0.6, 0), scale=[0.8, 1.1, 2.0],
               comps=[comp("SkinnedMeshRenderer", material="tiger", colour=list(colour))])


def allied_tiger(name, pos, yaw=0):
    """An ally of levels 2 and 4: controller and marker off until the briefing; child 9 is the
    ally's follow ring, shown with its marker."""
    children = [tiger_model()]
    children += [obj(n) for n in ("Head", "Tail", "Paws", "Eyes", "Roar", "Dust", "Breath",
                                  "Shadow")]
    children.append(obj("FollowRing", active=False, scale=[2.5, 1, 2.5],
                        comps=[mesh("plane", [0.2, 0.8, 1], material="ally_ring")]))
    return obj(name, pos=pos, rot=(0, yaw, 0), layer=LAYER_ANIMALS, comps=[
        comp("AnimalController", enabled=False, playerDriven=False),
        comp("AnimalStats"),
        comp("Animator", controller="tiger"),
        comp("MinimapMarker", enabled=False, colour=[0.2, 0.6, 1]),
        comp("BoxCollider", isTrigger=True, size=[0.8, 1.2, 2.0], center=[0, 0.6, 0]),
        # The companion switch: its controller rests while the player is 40 or more away and
        # wakes within 15, so allies that start near the player are on before the briefing
        # too (they are not player-driven; the briefing's own step enables them again).
        comp("RigidBody"),
        comp("TigerNCp", player="/Player"),
    ], children=children)


def level3_tiger(pos):
    """The old tiger of level 3: marked at the briefing; child 3 is its guide light."""
    return obj("OldTiger", pos=pos, layer=LAYER_ANIMALS, comps=[
        comp("AnimalController", enabled=False, playerDriven=False),
        comp("Animator", controller="tiger"),
        comp("MinimapMarker", enabled=False, colour=[0.2, 0.6, 1]),
    ], children=[tiger_model((0.9, 0.9, 0.85)), obj("Head"), obj("Tail"),
                 obj("GuideLight", active=False,
                     comps=[mesh("sphere", [1, 1, 0.6], material="glow")])])


# The minimap colours of level 3's race: the rival, and the finish line it runs for.
RIVAL_COLOUR = [0.85, 0.35, 1]
FINISH_COLOUR = [1, 1, 1]


def race_rival():
    """Level 3's rival: a young tiger tagged "Tiger2" that runs for the finish line as soon as
    it is shown. At 4 units per second it crosses the line about 14 s after the briefing, so a
    cub that runs at once (5 units per second) wins and one that dawdles loses. It is on the
    map, with an arrow while out of view, so the cub sees how the race goes."""
    start_z, finish_z = -28.0, RACE_FINISH_Z + 6
    return obj("RivalTiger", tag="Tiger2", pos=(5, 0, start_z), layer=LAYER_ANIMALS, comps=[
        comp("NavAgent", speed=4.0, angularSpeed=360,
             destination=[LEVEL_CENTRES[2][0] + 5, 0, LEVEL_CENTRES[2][1] + finish_z],
             hasDestination=True),
        comp("Animator", controller="tiger"),
        comp("BoxCollider", isTrigger=True, size=[0.8, 1.2, 2.0], center=[0, 0.6, 0]),
        comp("MinimapMarker", colour=RIVAL_COLOUR, edgeArrow=True),
    ], children=[tiger_model((0.6, 0.35, 0.1))])


def level9_tiger(index, pos):
    """A young tiger of level 9: takes the play (input) when its turn comes. Child 0 holds its
    waiting pose (0), turn marker (4) and turn aura (5); child 1 is its bite."""
    rig = obj("Rig", children=[
        obj("WaitPose", active=False),
        obj("Ears"), obj("Whiskers"), obj("Claws"),
        obj("TurnMarker", active=False, comps=[mesh("plane", [0.2, 1, 0.3])]),
        obj("TurnAura", active=False, comps=[mesh("sphere", [1, 0.8, 0.2])]),
    ])
    bite = obj("Bite", tag="Player", pos=(0, 0.6, 1.2),
               comps=[comp("BoxCollider", enabled=False, isTrigger=True, size=[1, 1, 1])])
    return obj(f"YoungTiger{index}", pos=pos, layer=LAYER_ANIMALS, comps=[
        comp("AnimalController", enabled=False, playerDriven=True, hitCollider="./Bite"),
        comp("AnimalStats"),
        comp("Animator", controller="tiger"),
        comp("ControllerEventListener", enabled=False, eventName="Sprint"),
        comp("BoxCollider", isTrigger=True, size=[0.8, 1.2, 2.0], center=[0, 0.6, 0]),
    ], children=[rig, bite, tiger_model()])


# ---------------------------------------------------------------------------------------------
# The 15 levels. A level root is hidden until the level controller picks it; its children:
#   0 Intro, 1 Targets (the kill target is its child count), 2..6 where the level uses them.

LEVEL_CENTRES = [((i % 5) * 180.0 - 360.0, ((i // 5) * 180.0) - 180.0) for i in range(15)]
RACE_FINISH_Z = 30.0  # level 3's finish line, relative to the level's centre

# Per level: kinds of its targets, which targets start hidden (revealed later by the level
# controller), whether the target group starts shown (hidden unless `group_active`) and,
# with `at`, where each target stands (x, z from the level's centre; else in a row ahead).
LEVELS = {
    # Level 1's fox prowls a route past the cub's start (see `prowler_instance`).
    1: dict(targets=["Rabbit", "Fox"], group_active=True, prowler=1),
    # Level 2's rabbits graze in sight of the start: the first hops about 10 ahead of the
    # cub, the second waits further on, so the cub sees its prey from its first step.
    2: dict(targets=["Rabbit", "Rabbit"], at=[(-3.0, -21.0), (7.0, -12.0)]),
    3: dict(targets=["Fox", "Fox"]),
    4: dict(targets=["Deer", "Deer"]),
    5: dict(targets=["Pig", "Pig"]),
    6: dict(targets=["Sheep", "Sheep"]),
    7: dict(targets=["Fox", "Fox", "Fox"], group_active=True),
    8: dict(targets=["Rabbit", "Rabbit"], group_active=True),
    9: dict(targets=["Deer", "Ibex", "Ibex", "Ibex"], group_active=True),
    10: dict(targets=["Bear", "Deer", "Moose", "Deer", "Bear"], hidden=[1, 2, 3, 4]),
    11: dict(targets=["Pig", "Pig"]),
    12: dict(targets=["Crocodile", "Crocodile"], hidden=[1]),
    13: dict(targets=["Bear", "Bear"], group_active=True),
    14: dict(targets=["Moose", "Moose"], group_active=True),
    15: dict(targets=["Bear", "Crocodile", "Moose", "Pig", "Bear"], group_active=True,
             hidden=[1, 2, 3]),
}

OBJECTIVES = [
    "Your first hunt! Catch the rabbit marked on the map, and chase off the fox that prowls "
    "around your den.",
    "Two grown tigers of your family walk with you. Hunt the two rabbits by the stream.",
    "Follow the old white tiger to the meadow and catch the two foxes hiding there.",
    "Hunt beside your brothers: bring down the two deer, starting with the one on the map.",
    "You are grown now. Hunt the two wild pigs of the valley, starting with the marked one.",
    "Follow the markers along the ridge to the prey, or hunt the two sheep grazing there.",
    "Foxes raid the den. Hunt all three: each catch shows you where the next one hides.",
    "Winter is near. Gather 10 coins along the trail and find the power stone on the map.",
    "Catch the deer to feed the pack, then let the three young tigers take the ibex one by one.",
    "The forest is dark tonight. Hunt the five beasts before time runs out; each catch shows "
    "you the next.",
    "Hunt the two wild pigs and carry the prey back to the den.",
    "Gather 20 coins around the swamp and drive out the two crocodiles.",
    "Two bears roam your land. Track down the marked bear first, then its mate.",
    "Hunt a moose of the highlands, then follow the trail it opens to the hidden valley.",
    "The last hunt: bring down four of the five beasts of the pass and rule the forest.",
]

CUB_OBJECTIVES = [
    "You are a tiger cub, born under the pines. Today your mother lets you hunt alone "
    "for the first time.",
    "The cub grows fast. Two tigers of the family walk with you to the stream.",
    "The old white tiger knows every path of the forest. Race him to the foxes' meadow.",
    "Your brothers are ready to hunt beside you. The deer will never see you coming.",
    "You are grown now, and the family looks to you to feed it.",
]


def prowler_instance(kind, k):
    """A target whose route passes the player's start: it finds a cub that stands still and
    snaps at it every 8 s, slowly enough that an idle cub still sees the level timer run out."""
    radius = KINDS[kind][4]
    a = 0.5  # the angle of the prefab's first route point, which lies on the player's start
    start = (0.0, -30.0)  # the player's start, relative to the level root
    return {"prefab": f"../../prefabs/{KINDS[kind][0]}.json", "name": f"Target{k}",
            "position": [round(start[0] - radius * math.cos(a), 3), 0,
                         round(start[1] - radius * math.sin(a), 3)],
            "overrides": {f"{kind}:AnimationEvents": {"repeatPeriod": 8.0}}}


def target_instance(level, k, kind, hidden):
    if LEVELS[level].get("prowler") == k:
        return prowler_instance(kind, k)
    count = len(LEVELS[level]["targets"])
    x = -18.0 + 36.0 * k / (count - 1) if count > 1 else 0.0
    z = 12.0 + 9.0 * (k % 2)
    if "at" in LEVELS[level]:
        x, z = LEVELS[level]["at"][k]
    inst = {"prefab": f"../../prefabs/{KINDS[kind][0]}.json", "name": f"Target{k}",
            "position": [round(x, 3), 0, z]}
    if hidden:
        inst["active"] = False
    if level == 9 and kind != "Ibex":
        # In level 9 the animals keep the hunter the scene gives them: the player's prey is
        # bound to the player here (the ibex get their tigers from the level controller).
        inst["overrides"] = {f"{kind}:EnemyScript": {"Player": "/Player"}}
    return inst


def coin(name, pos):
    return obj(name, tag="Coin", layer=LAYER_COINS, pos=pos, rot=(90, 0, 0),
               scale=[0.6, 0.1, 0.6],
               comps=[mesh("sphere", [1, 0.85, 0.1], material="coin"),
                      comp("BoxCollider", isTrigger=True, size=[1, 1, 1])])


def goal(name, pos, active=None, tag="Complete"):
    return obj(name, tag=tag, layer=LAYER_ITEMS, pos=pos, active=active,
               comps=[mesh("box", [0.2, 0.9, 0.3], material="goal_glow"),
                      comp("MinimapMarker", colour=[0.2, 1, 0.3], edgeArrow=True),
                      comp("BoxCollider", isTrigger=True, size=[3, 2, 3])],
               scale=[3, 0.2, 3])


def prey(name, pos, active=None):
    """A prey item the player can pick up (tag "Ghost"): the Pick button shows in its reach."""
    return obj(name, tag="Ghost", layer=LAYER_ITEMS, pos=pos, active=active,
               comps=[mesh("capsule", [0.7, 0.5, 0.45], material="prey"),
                      comp("BoxCollider", isTrigger=True, size=[1.6, 1.5, 2])])


def plant(name, pos):
    """A healing plant (tag "Plant") with its minimap icon."""
    return obj(name, tag="Plant", layer=LAYER_ITEMS, pos=pos,
               comps=[mesh("sphere", [0.3, 0.8, 0.3], material="plant"),
                      comp("MinimapMarker", colour=[0.3, 0.9, 0.3]),
                      comp("BoxCollider", isTrigger=True, size=[1.6, 1.5, 1.6])])


def checkpoint(name, pos, tag, active, glow=True, children=None, nextcheck=None):
    """A checkpoint of a route: its trigger carries the route's tag, its own minimap marker is
    on only for the first; child 1 (a glow) is shown together with a later checkpoint.
    `nextcheck` names the next checkpoint of the route, for the designer."""
    kids = [prop("Post", (0, 1, 0), colour=(1, 0.8, 0.2), scale=[0.4, 2, 0.4])]
    if glow:
        kids.append(prop("Glow", (0, 0.1, 0), shape="plane", colour=(1, 1, 0.4), active=False,
                         scale=[3, 1, 3]))
    return obj(name, tag=tag, layer=LAYER_ITEMS, pos=pos, active=active,
               comps=[comp("MinimapMarker", enabled=active, colour=[1, 0.9, 0.2], edgeArrow=True),
                      comp("BoxCollider", isTrigger=True, size=[4, 3, 4]),
                      comp("Checkpoints", nextcheck=nextcheck)],
               children=kids + (children or []))


def group(name, active=None, children=None, comps=None, pos=None):
    return obj(name, active=active, children=children, comps=comps, pos=pos)


def closing_scene(name, what, extra=None, what_comps=None):
    """A closing cut-scene: its camera and a prop; hidden until the level's closing step."""
    return group(name, active=False, children=[
        obj("CutCamera", pos=(0, 6, -10), rot=(20, 0, 0), comps=[comp("Camera", farClip=500)]),
        figure(what, 0, 5, (0.9, 0.6, 0.2), comps=what_comps) if what in FIGURES
        else prop(what, (0, 0.5, 5), colour=(0.9, 0.6, 0.2), comps=what_comps),
    ] + (extra or []))


def den(z):
    """The further goal of levels 5 and 11: revealed with its marker and its trail (child 1)."""
    return group("Den", active=False,
                 comps=[comp("MinimapMarker", enabled=False, colour=[0.2, 1, 0.3],
                             edgeArrow=True)],
                 children=[goal("DenGoal", (0, 0, z)),
                           prop("DenTrail", (0, 0.05, z - 8), shape="plane",
                                colour=(1, 0.9, 0.2), active=False)])


def spare(name):
    return group(name, active=False)


def active_switch():
    """Lets a control show or hide this object (its own wiring in the scene)."""
    return comp("ActiveSwitch")


def switch_off(path):
    return [{"target": path, "component": "ActiveSwitch", "operation": "hide"}]


def on_player(operation):
    return {"target": "/Player", "component": "PlayerHandlerScript", "operation": operation}


def screen_button(name, label, anchor, offset, size, clicks, active=None):
    """A control that a level's scene shows with its group: a widget like the canvas's own."""
    return button(name, label, anchor, offset, size, clicks, active=active,
                  extra=[comp("CommonOnScreenControl")])


# The skins of the five animals, in animal-number order (TextureChangeScript.mat).
ANIMAL_SKINS = ["tiger_cub_amber", "tiger_cub_snow", "tiger_cub_gold", "tiger_cub_shadow",
                "tiger_cub_ember"]


def level_children(n):
    layout = LEVELS[n]
    hidden = set(layout.get("hidden", []))
    intro = group("Intro", active=n > 4, children=[
        # The briefing's view: from behind the cub's start and above it, over the cub (low in
        # the picture, clear of the dialog) across the level.
        obj("IntroCamera", pos=(0, 5, -38), rot=(12, 0, 0), comps=[comp("Camera", farClip=400)]),
        prop("Signpost", (3, 1, -26), colour=(0.45, 0.3, 0.15), scale=[0.3, 2, 0.3]),
    ])
    targets = [target_instance(n, k, kind, k in hidden) for k, kind in enumerate(layout["targets"])]
    target_comps = ([comp("MinimapMarker", enabled=False, colour=[1, 0.6, 0.1], edgeArrow=True)]
                    if n == 12 else None)
    tgroup = obj("Targets", active=bool(layout.get("group_active", False)), comps=target_comps,
                 children=targets)
    kids = [intro, tgroup]
    if n == 1:
        kids += [spare("Extras2"), spare("Extras3"),
                 # The mother rests, wakes after 2 s and walks (the waking animal).
                 closing_scene("CubReturns", "MotherTiger",
                               what_comps=[comp("Animator", controller="tiger"),
                                           comp("botanima")]),
                 group("DenPath", children=[goal("DenGoal", (0, 0, 55))])]
    elif n == 2:
        kids += [group("Allies", children=[allied_tiger("AllyTiger0", (-4, 0, -28)),
                                           allied_tiger("AllyTiger1", (4, 0, -28))]),
                 group("Clearing", children=[goal("ClearingGoal", (0, 0, 45))])]
    elif n == 3:
        kids += [group("Guide", children=[level3_tiger((-3, 0, -26))]),
                 spare("Extras3"), spare("Extras4"),
                 group("Meadow", children=[
                     group("MeadowPath", children=[
                         prop("Stones", (0, 0.1, 10), colour=(0.6, 0.6, 0.6)),
                         # Shown at the briefing: the path lights and the rival who races the
                         # cub to the finish line of /Race.
                         group("RaceRun", active=False, children=[
                             prop("PathLights", (0, 0.3, 14), shape="sphere",
                                  colour=(1, 1, 0.5)),
                             race_rival()])]),
                     goal("MeadowGoal", (0, 0, 55))])]
    elif n == 4:
        kids += [group("Allies", active=False, children=[
                     allied_tiger("BrotherTiger0", (-4, 0, -28)),
                     allied_tiger("BrotherTiger1", (4, 0, -28))]),
                 closing_scene("FeastScene", "DeerFeast"),
                 group("Meeting", children=[goal("MeetingGoal", (0, 0, 48))])]
    elif n == 5:
        kids += [group("PreyField", children=[prey("Carcass", (8, 0.5, 10))]),
                 closing_scene("ValleyView", "FamilyRock"), spare("Extras4"), spare("Extras5"),
                 den(30)]
    elif n == 6:
        route = [checkpoint(f"Check{i}", (-10 + 8 * i, 0, 5 + 10 * i), f"c{i + 1}", i == 0,
                            nextcheck=f"../Check{i + 1}" if i < 3 else "../RidgePrey")
                 for i in range(4)]
        ggost = obj("RidgePrey", tag="Ghost", layer=LAYER_ITEMS, pos=(14, 0.5, 48), active=False,
                    comps=[mesh("capsule", [0.7, 0.5, 0.45], material="prey"),
                           comp("MinimapMarker", enabled=False, colour=[1, 0.4, 0.3],
                                edgeArrow=True),
                           comp("BoxCollider", isTrigger=True, size=[1.6, 1.5, 2])],
                    children=[obj("Shadow"),
                              prop("Glow", (0, 0.1, 0), shape="plane", colour=(1, 0.5, 0.4),
                                   active=False, scale=[3, 1, 3])])
        kids += [group("RidgeRoute", children=route + [ggost, goal("RidgeGoal", (20, 0, 62))]),
                 spare("Extras3"),
                 spare("Extras4"), closing_scene("RidgeEnd", "RidgeTop")]
    elif n == 7:
        kids += [group("Trail", children=[
            checkpoint("Trail0", (-6, 0, 10), "Check1", True, glow=False, nextcheck="../Trail1"),
            checkpoint("Trail1", (4, 0, 25), "Check2", False, glow=False, nextcheck="../Trail2"),
            checkpoint("Trail2", (0, 0, 42), "Untagged", False, glow=False, children=[
                goal("TrailGoal", (0, 0, 4), active=False)])])]
    elif n == 8:
        coins = [coin(f"Coin{i}", (-20 + 4.5 * i, 0.8, 30 + 3 * (i % 3))) for i in range(10)]
        power = prop("PowerStone", (0, 0.6, 40), shape="sphere", colour=(0.3, 0.6, 1),
                     tag="power", layer=LAYER_ITEMS,
                     comps=[comp("MinimapMarker", enabled=False, colour=[0.3, 0.6, 1],
                                 edgeArrow=True),
                            comp("BoxCollider", isTrigger=True, size=[2, 2, 2])],
                     children=[prop("Shard", (0, 1, 0), shape="sphere", colour=(0.5, 0.8, 1)),
                               prop("Glow", (0, 0, 0), shape="sphere", colour=(0.7, 0.9, 1),
                                    active=False)])
        kids += [group("PowerTrail", active=False,
                       children=[power] + coins + [goal("TrailEndGoal", (0, 0, 55))])]
    elif n == 9:
        kids += [group("Herd", active=False,
                       comps=[comp("MinimapMarker", enabled=False, colour=[0.2, 1, 0.3],
                                   edgeArrow=True)],
                       children=[prop("Tracks", (0, 0.05, 20), shape="plane"),
                                 prop("HerdTrail", (0, 0.05, 26), shape="plane",
                                      colour=(1, 0.9, 0.2), active=False),
                                 prey("Prey0", (-5, 0.5, 30)), prey("Prey1", (5, 0.5, 34))]),
                 group("YoungTigers", children=[level9_tiger(i, (-6 + 6 * i, 0, -22))
                                                for i in range(3)]),
                 closing_scene("PackFeast", "IbexFeast", extra=[
                     # The feast without the young tigers (nine).
                     screen_button("WatchFeast", "Watch the feast", (1, 0), (-200, 90),
                                   (320, 80), [on_lc("nine")])]),
                 # Obj2: shown by the second prey pick and by the goal at the rock. The pack's
                 # call sends the three young tigers after the ibex (objok) and closes itself.
                 group("Gathering", active=False, children=[
                     prop("GatheringRock", (0, 1, 40), colour=(0.55, 0.5, 0.45),
                          scale=[4, 2, 4]),
                     goal("GatheringGoal", (0, 0, 36)),
                     group("PackCall", children=[
                         text("PackCallText", "The pack has gathered. Let the young tigers "
                              "hunt the ibex, one after the other.", (0.5, 0.5), (0, 120),
                              (1000, 120), font=34),
                         screen_button("PackCallButton", "Let them hunt", (0.5, 0.5), (0, -20),
                                       (360, 90), [on_player("objok")] +
                                       switch_off("/Levels/Level09/Gathering/PackCall"))],
                           comps=[active_switch()])])]
    elif n == 10:
        kids += [closing_scene("Dawn", "Sunrise"),
                 group("ForestEdge", children=[goal("ForestEdgeGoal", (0, 0, 60))])]
    elif n == 11:
        kids += [spare("Extras2"),
                 group("Carry", children=[prop("PreyMarker", (0, 1, 25), shape="sphere",
                                               colour=(1, 0.3, 0.3), active=False)]),
                 closing_scene("DenFeast", "Cubs", what_comps=[
                     # The level's single walker: walks, then stops to sniff (level11 drives it).
                     comp("Animator", controller="tiger"),
                     comp("AudioSource", enabled=False, clip="sniff", playOnActivate=True),
                     comp("AiWAlk", Gp="/Audio/GameplayMusic")], extra=[
                     # child 2 falls when the closing sequence starts; MotherCall is obj3
                     prop("Branch", (2, 6, 4), colour=(0.4, 0.3, 0.2), scale=[0.3, 0.3, 3]),
                     prop("MotherCall", (0, 1, 8), shape="sphere", colour=(1, 0.9, 0.6),
                          active=False)]),
                 spare("Extras5"), den(35)]
    elif n == 12:
        coins = [coin(f"Coin{i}", (-30 + 3 * i, 0.8, 35 + 4 * (i % 2))) for i in range(20)]
        bank = group("CrocBank", children=[
            prop("Bank", (-6, 0.2, 46), colour=(0.4, 0.35, 0.2), scale=[4, 0.4, 3]),
            figure("LurkingCroc", -6, 46, (0.25, 0.35, 0.2))])
        shallows = group("Shallows", children=[
            prop("Water", (6, 0.05, 46), shape="plane", colour=(0.2, 0.3, 0.4), scale=[5, 1, 4],
                 model="water",
                 comps=[comp("textureoffset", scrollSpeed=0.1)]),
            figure("LungingCroc", 6, 46, (0.25, 0.35, 0.2), active=False)])
        def actor(name, x, z, colour):
            return figure(name, x, z, colour, layer=LAYER_ANIMALS,
                          comps=[comp("Animator", controller="cutscene")])
        aftermath = group("Aftermath", children=[
            group("Fallen", children=[actor("DeadCroc", 0, 4, (0.25, 0.35, 0.2))]),
            group("Family", children=[actor("Tiger0", -2, 6, (0.95, 0.55, 0.15)),
                                      actor("Tiger1", 2, 6, (0.95, 0.55, 0.15))])])
        kids += [group("Swamp", children=[group("Coins", children=coins), bank, shallows,
                                          goal("SwampGoal", (0, 0, 50))]),
                 group("SwampClear", active=False, children=[
                     obj("CutCamera", pos=(0, 6, -10), rot=(20, 0, 0),
                         comps=[comp("Camera", farClip=500)]),
                     aftermath,
                     screen_button("SkipScene", "Skip", (1, 0), (-150, 90), (200, 80),
                                   [on_player("twelveCompleteEventCall")])])]
    elif n == 13:
        kids += [group("Glade", children=[
                     plant("Herbs", (10, 0.4, 20)),
                     # A second patch grows its herbs 15 to 19 s after the level appears.
                     group("HerbPatch", comps=[comp("AgainActiveScript")], children=[
                         dict(plant("LateHerbs", (-12, 0.4, 24)), active=False)]),
                     # Reaching the family den ends the level with the meeting (child 5).
                     obj("FamilyDen", tag="End", layer=LAYER_ITEMS, pos=(-20, 0, 50),
                         scale=[3, 0.2, 3],
                         comps=[mesh("box", [0.9, 0.5, 0.7], material="goal_glow"),
                                comp("MinimapMarker", colour=[1, 0.5, 0.7], edgeArrow=True),
                                comp("BoxCollider", isTrigger=True, size=[3, 2, 3])]),
                     goal("GladeGoal", (20, 0, 55))]),
                 spare("Extras3"), spare("Extras4"),
                 closing_scene("DenMeeting", "MotherAndCub")]
    elif n == 14:
        kids += [group("ValleyTrail", active=False,
                       comps=[comp("MinimapMarker", enabled=False, colour=[0.2, 1, 0.3],
                                   edgeArrow=True)],
                       children=[prop("Footprints", (0, 0.05, 30), shape="plane"),
                                 goal("ValleyGoal", (0, 0, 45), active=False)]),
                 closing_scene("HiddenValley", "Waterfall")]
    elif n == 15:
        kids += [group("Pass", children=[
                     prop("Boulders", (0, 1, 35), colour=(0.5, 0.5, 0.55), layer=LAYER_TREES,
                          scale=[6, 2, 2]),
                     obj("Ledge", tag="JumpStop", layer=LAYER_ITEMS, pos=(12, 0.5, 28),
                         scale=[4, 1, 2],
                         comps=[mesh("box", [0.55, 0.5, 0.45]),
                                comp("BoxCollider", isTrigger=True, size=[1, 2, 1])])]),
                 closing_scene("Crowning", "KingRock")]
    return kids


def level_file(n):
    cx, cz = LEVEL_CENTRES[n - 1]
    root = obj(f"Level{n:02d}", active=False, pos=(cx, 0, cz), children=level_children(n))
    return {"objects": [root]}


def player_start(n):
    cx, cz = LEVEL_CENTRES[n - 1]
    return obj(f"Pos{n:02d}", pos=(cx, 0, cz - 30), rot=(0, 0, 0))


# ---------------------------------------------------------------------------------------------
# The player's animal.


def player():
    rig = obj("Rig", children=[obj(n) for n in ("Spine", "Head", "Tail", "Paws", "Ears")] +
              [obj("CubGlow", comps=[mesh("sphere", [1, 0.9, 0.6], material="glow")])])
    # Each effect hides itself 2 s after the skill shows it.
    skills = [obj(f"Skill{s}Effect", active=False,
                  comps=[mesh("sphere", [0.4 + 0.15 * s, 0.3, 1 - 0.15 * s], material="skill"),
                         comp("DisabledParticals")])
              for s in range(5)]
    # The bite's reach: a sector from the cub's middle, 3.5 long (1.75 m at the cub's scale of
    # level 1) and 90 degrees wide. It stays shown; its collider is on for a bite's one step.
    bite = obj("Bite", tag="Player", pos=(0, 0.6, 0),
               comps=[comp("SphereCollider", enabled=False, isTrigger=True, radius=3.5, arc=90)])
    aura = obj("SkillAura", active=False,
               comps=[mesh("sphere", [1, 1, 1], material="skill_aura")], scale=[2.5, 2.5, 2.5])
    model = obj("Model", children=[
        obj("Shadow", comps=[mesh("plane", [0.1, 0.1, 0.1], material="shadow")]),
        obj("Body", pos=(0, 0.6, 0), scale=[0.8, 1.1, 2.0],
            comps=[mesh("capsule", [0.95, 0.55, 0.15], material="tiger"),
                   comp("TextureChangeScript", mat=ANIMAL_SKINS)]),
        # Carried in the jaw after a pick (GhostinJaw, PlantinJaw).
        obj("JawPrey", active=False, pos=(0, 0.7, 1.4),
            comps=[mesh("capsule", [0.7, 0.5, 0.45], material="prey")]),
        obj("JawPlant", active=False, pos=(0, 0.7, 1.3),
            comps=[mesh("sphere", [0.3, 0.8, 0.3], material="plant")]),
    ])
    # Placed, turned and scaled by the level start; it waits at the origin facing back.
    return obj("Player", tag="Animal", pos=(0, 0, 0), rot=(0, 180, 0), comps=[
        comp("AnimalController", playerDriven=True, hitCollider="./Bite", attackTime=0.3,
             lungeDistance=0.8, aimRange=5, aimArc=120, aimTags=PREY_TAGS,
             missSound="/Audio/BiteMiss"),
        comp("AnimalStats"),
        comp("Animator", controller="tiger"),
        comp("BoxCollider", isTrigger=True, size=[0.8, 1.2, 2.0], center=[0, 0.6, 0]),
        player_handler(),
    ], children=[rig] + skills + [bite, aura, model])


def player_handler():
    """The player's contacts, picks and completion events."""
    return comp(
        "PlayerHandlerScript",
        PickBtn="/Canvas/GameplayButtons/PickButton",
        GhostinJaw="/Player/Model/JawPrey",
        PlantinJaw="/Player/Model/JawPlant",
        Handler=LC,
        BlackImg="/Canvas/BlackImg",
        ggost="/Levels/Level06/RidgeRoute/RidgePrey",
        Obj2="/Levels/Level09/Gathering",
        chekpoints=[f"/Levels/Level07/Trail/Trail{i}" for i in range(3)],
        sound="/Audio/Checkpoint",
        level6checkpoints=[f"/Levels/Level06/RidgeRoute/Check{i}" for i in range(4)],
    )


# ---------------------------------------------------------------------------------------------
# The canvas.

BAR_W, BAR_H = 360, 26

# The play controls' rectangles (anchor, offset, size), shared with the tutorial's pictures of
# them.
CONTROL_RECTS = {
    "Joystick": ((0, 0), (220, 220), (300, 300)),
    "SprintButton": ((1, 0), (-140, 330), (120, 120)),
    "AttackButton": ((1, 0), (-140, 190), (150, 150)),
    "PauseButton": ((1, 1), (-60, -55), (80, 80)),
    "Skill0": ((1, 0), (-800, 80), (90, 90)),
}

# The tutorial's steps: the control each reveals (a picture at the control's own place, so the
# hand points where the real control will be) and its prompt.
TUTORIAL_STEPS = [
    ("Joystick", "joystick", "Drag the joystick to walk: the cub goes where you push it."),
    ("AttackButton", "attack", "Press Attack to bite. Hunt the animals marked on the map."),
    ("SprintButton", "sprint", "Hold Sprint (or Shift) to run faster while you move."),
    ("Skill0", "skill0", "Skills are special attacks. Press one to use it; it needs 20 seconds "
                         "to recharge."),
    ("PauseButton", "pause", "Press Pause to stop the game when you need a rest."),
]

# Where each step's hand stands beside its control (x, y in units of the control's half size
# plus a margin): clear of the other controls, the Pick control included.
HAND_SIDES = {
    "Joystick": (1, 0),
    "AttackButton": (-1, 0),
    "SprintButton": (0, 1),
    "Skill0": (0, 1),
    "PauseButton": (-1, 0),
}


def tutorial_ui():
    """The first-run tutorial prompts (TutorialScript), shown when the cut-scene ends."""
    pictures, hands = [], []
    for control, sprite, _ in TUTORIAL_STEPS:
        anchor, offset, size = CONTROL_RECTS[control]
        pictures.append(image(f"Tut{control}", anchor, offset, size, sprite=sprite, active=False))
        # The hand points at the control from the side where no other control stands.
        dx, dy = HAND_SIDES[control]
        # Above a control it keeps clear of the label the control shows over itself.
        hand_offset = (offset[0] + dx * (size[0] / 2 + 50), offset[1] + dy * (size[1] / 2 + 90))
        hands.append(image(f"Hand{control}", anchor, hand_offset, (90, 90), sprite="hand",
                           active=False))
    t = "/Canvas/TutorialUI/"
    script = comp("TutorialScript",
                  Btns=[t + "Controls/" + p["name"] for p in pictures],
                  Hands=[t + "Hands/" + h["name"] for h in hands],
                  DisplayObjectives=[prompt for _, _, prompt in TUTORIAL_STEPS],
                  Displaytext=t + "Prompt",
                  Loading=t + "Loading")
    on_tut = lambda op: {"target": "/Canvas/TutorialUI", "component": "TutorialScript",
                         "operation": op}
    return obj("TutorialUI", active=False, comps=[script], children=[
        group("Controls", children=pictures),
        group("Hands", children=hands),
        image("PromptPanel", (0.5, 0.5), (0, 300), (1100, 140), colour=(0.1, 0.1, 0.1)),
        text("Prompt", TUTORIAL_STEPS[0][2], (0.5, 0.5), (0, 300), (1060, 120), font=34),
        button("OkButton", "OK", (0.5, 0.5), (0, 150), (240, 90), [on_tut("OkbtnClicked")]),
        # Under the prompt's OK, clear of every control the steps reveal.
        button("SkipButton", "Skip tutorial", (0.5, 0.5), (0, 40), (320, 80),
               [on_tut("skipbtnclicked")]),
        obj("Loading", active=False, children=[
            image("Cover", (0.5, 0.5), (0, 0), (1920, 1080), colour=(0, 0, 0)),
            text("LoadingText", "Loading...", (0.5, 0.5), (0, 0), (600, 80), font=44)]),
    ])


def canvas():
    hud = obj("GameplayUI", children=[
        image("HealthBarFrame", (0, 1), (230, -50), (BAR_W + 8, BAR_H + 8), colour=(0.1, 0.1, 0.1)),
        image("HealthBar", (0, 1), (230, -50), (BAR_W, BAR_H), colour=(0.85, 0.1, 0.1)),
        text("HealthText", "100 / 100", (0, 1), (230, -50), (BAR_W, BAR_H), font=20),
        image("StaminaBarFrame", (0, 1), (230, -90), (BAR_W + 8, BAR_H + 8), colour=(0.1, 0.1, 0.1)),
        image("StaminaBar", (0, 1), (230, -90), (BAR_W, BAR_H), colour=(0.1, 0.7, 0.2)),
        text("StaminaText", "100 / 100", (0, 1), (230, -90), (BAR_W, BAR_H), font=20),
        image("ExperienceBarFrame", (0, 1), (230, -130), (BAR_W + 8, 18), colour=(0.1, 0.1, 0.1)),
        image("ExperienceBar", (0, 1), (230, -130), (BAR_W, 12), colour=(0.2, 0.5, 1), fill=0),
        text("ExperienceText", "0 / 1000", (0, 1), (230, -155), (BAR_W, 24), font=18),
        image("CashIcon", (1, 1), (-330, -50), (40, 40), colour=(1, 0.85, 0.1), sprite="coin"),
        text("CashText", "0", (1, 1), (-220, -50), (160, 40)),
        image("DiamondIcon", (1, 1), (-330, -100), (40, 40), colour=(0.4, 0.9, 1),
              sprite="diamond"),
        text("DiamondText", "0", (1, 1), (-220, -100), (160, 40)),
        image("KillIcon", (0.5, 1), (-90, -50), (40, 40), colour=(1, 1, 1), sprite="paw"),
        text("TargetCount", "0 / 0", (0.5, 1), (10, -50), (140, 40)),
        image("TimerIcon", (0.5, 1), (-90, -100), (40, 40), colour=(1, 1, 1), sprite="clock"),
        text("TimeText", "02:30", (0.5, 1), (10, -100), (140, 40)),
        obj("Minimap", comps=[comp("Image", **rect((1, 1), (-160, -300), (240, 240)),
                                   colour=[0.2, 0.3, 0.2], fillAmount=1, sprite="minimap"),
                              comp("Minimap", centre="/Player", range=MINIMAP_RANGE)]),
    ])
    control = comp("CommonOnScreenControl")
    skill_buttons = []
    for s in range(5):
        lock = image(f"Lock{s}", (0.5, 0.5), (0, 0), (90, 90), sprite="lock")
        offset = (-800 + 110 * s, 80)
        # A press uses the skill and starts the button's 20 s cool-down (its image refills).
        own = f"/Canvas/GameplayButtons/SkillButtons/Skill{s}"
        skill_buttons.append(button(
            f"Skill{s}", f"Skill {s + 1}", (1, 0), offset, (90, 90),
            [on_lc("SkillBtnClicked", s),
             {"target": own, "component": "EnabledSkillAgainScript", "operation": "DisabledBtn"}],
            children=[lock] if s > 0 else None,
            extra=[comp("Image", **rect((1, 0), offset, (90, 90)), colour=[1, 1, 1],
                        sprite=f"skill{s}", fillAmount=1),
                   comp("EnabledSkillAgainScript"), control]))
    # Skill 0 is always available; its overlay exists so every skill has one.
    skill_buttons[0]["children"] = [image("Lock0", (0.5, 0.5), (0, 0), (90, 90), sprite="lock",
                                          active=False)]
    buttons = obj("GameplayButtons", children=[
        obj("Joystick", comps=[comp("Joystick", animal="/Player", knobSprite="knob"),
                               comp("Image", **rect(*CONTROL_RECTS["Joystick"]),
                                    colour=[1, 1, 1], sprite="joystick"), control]),
        obj("SprintButton", comps=[comp("Image", **rect(*CONTROL_RECTS["SprintButton"]),
                                        colour=[1, 1, 1], sprite="sprint"),
                                   comp("ControllerEvent", eventName="Sprint"), control]),
        button("AttackButton", "Attack", *CONTROL_RECTS["AttackButton"],
               [{"target": "/Player", "component": "AnimalController", "operation": "attack"}],
               extra=[control]),
        button("PauseButton", "||", *CONTROL_RECTS["PauseButton"], [on_lc("PauseBtnClicked")],
               extra=[control]),
        obj("SkillButtons", children=skill_buttons),
        # A play control: hidden with the others during closing scenes and dialogs. The cub
        # stops for a moment to pick (delay).
        button("PickButton", "Pick", (1, 0), (-320, 330), (130, 130),
               [on_player("PickBtnClicked"), on_player("delay")], active=False,
               extra=[control]),
    ])
    black_text = obj("BlackScreenText", active=False, children=[
        image("Cover", (0.5, 0.5), (0, 0), (1920, 1080), colour=(0, 0, 0)),
        typed(text("ScreenText", "", (0.5, 0.5), (0, 40), (1400, 300), font=40),
              "../SkipButton", 0.05),
        button("SkipButton", "Skip", (1, 0), (-150, 90), (200, 80), [on_lc("skip")],
               active=False),
    ])
    briefing = obj("ObjectiveDialog", active=False, children=[
        image("Panel", (0.5, 0.5), (0, 0), (1000, 560), colour=(0.1, 0.15, 0.1)),
        text("Title", "Objective", (0.5, 0.5), (0, 200), (800, 80), font=48),
        typed(text("ObjectiveText", "", (0.5, 0.5), (0, 20), (880, 260), font=32),
              "../OkButton", 0.05),
        button("OkButton", "OK", (0.5, 0.5), (0, -200), (260, 90),
               [on_lc("ObjectiveOkBtnClicked")], active=False),
    ])
    # The pause dialog reminds the player of the level's objective (PauseObjectiveText).
    pause = obj("PauseDialog", active=False, children=[
        image("Panel", (0.5, 0.5), (0, 0), (900, 660), colour=(0.1, 0.1, 0.15)),
        text("Title", "Paused", (0.5, 0.5), (0, 290), (600, 80), font=52),
        back_button("ResumeButton", "Resume", (0.5, 0.5), (0, 30), (360, 90),
               [on_lc("ResumeBtnClicked")]),
        button("RestartButton", "Restart", (0.5, 0.5), (0, -85), (360, 90),
               [on_lc("RestartBtnClicked")]),
        button("HomeButton", "Home", (0.5, 0.5), (0, -200), (360, 90), [on_lc("HomeBtnClicked")]),
        button("MoreGamesButton", "More games", (1, 0), (-200, 90), (300, 80), [on_lc("CP")]),
        text("ObjectiveLabel", "Objective", (0.5, 0.5), (0, 225), (600, 40), font=28,
             colour=[1, 0.85, 0.3]),
        text("ObjectiveText", "", (0.5, 0.5), (0, 150), (820, 110), font=28),
    ])
    # The end dialogs are modal: while one is up the pause control cannot be pressed, so the
    # pause dialog never opens over it.
    modal = [comp("ClickBlocker", blocked=["/Canvas/GameplayButtons/PauseButton"])]
    complete = obj("CompleteDialog", active=False, comps=modal, children=[
        image("Panel", (0.5, 0.5), (0, 0), (1000, 760), colour=(0.1, 0.2, 0.1)),
        text("Title", "Level Complete", (0.5, 0.5), (0, 300), (800, 90), font=56),
        text("CoinsLabel", "Coins", (0.5, 0.5), (-180, 170), (300, 60)),
        text("CoinsRewardText", "0", (0.5, 0.5), (180, 170), (300, 60)),
        text("StaminaLabel", "Stamina", (0.5, 0.5), (-180, 100), (300, 60)),
        text("StaminaRewardText", "0", (0.5, 0.5), (180, 100), (300, 60)),
        text("KillsLabel", "Kills", (0.5, 0.5), (-180, 30), (300, 60)),
        text("KilsRewardText", "0", (0.5, 0.5), (180, 30), (300, 60)),
        text("TotalLabel", "Total", (0.5, 0.5), (-180, -50), (300, 60), font=34),
        text("TotalRewardText", "0", (0.5, 0.5), (180, -50), (300, 60), font=34),
        button("VideoButton", "Double it (video)", (0.5, 0.5), (0, -160), (460, 90),
               [on_lc("VideoButtonClicked")]),
        button("HomeButton", "Home", (0.5, 0.5), (-300, -290), (260, 90),
               [on_lc("HomeBtnClicked")]),
        button("RestartButton", "Restart", (0.5, 0.5), (0, -290), (260, 90),
               [on_lc("RestartBtnClicked")]),
        button("NextButton", "Next", (0.5, 0.5), (300, -290), (260, 90),
               [on_lc("NextBtnClicked")], active=False),
    ])
    fail = obj("FailDialog", active=False, comps=modal, children=[
        image("Panel", (0.5, 0.5), (0, 0), (900, 560), colour=(0.25, 0.08, 0.08)),
        text("Title", "Level Failed", (0.5, 0.5), (0, 180), (800, 90), font=56),
        button("RestartButton", "Restart", (0.5, 0.5), (-180, -120), (300, 90),
               [on_lc("RestartBtnClicked")]),
        button("HomeButton", "Home", (0.5, 0.5), (180, -120), (300, 90),
               [on_lc("HomeBtnClicked")]),
        # Why the level was lost, in one line (FailReasonText).
        text("Reason", "", (0.5, 0.5), (0, 60), (840, 70), font=36, colour=[1, 0.85, 0.7]),
    ])
    tutorial = tutorial_ui()
    skill_dialog = obj("SkillDialog", active=False, children=[
        image("Panel", (0.5, 0.5), (0, 0), (900, 500), colour=(0.1, 0.1, 0.2)),
        text("Message", "Unlock this skill with diamonds in the skill shop.", (0.5, 0.5),
             (0, 80), (800, 160), font=32),
    ])
    # Level 3's race is announced when it starts, for a few seconds (raceAnnouncement).
    race_announcement = obj("RaceAnnouncement", active=False, comps=[
        comp("Image", **rect((0.5, 1), (0, -230), (1100, 100)), colour=[0.05, 0.05, 0.05],
             alpha=0.65)], children=[
        text("Line", "It's a race! Reach the finish line before the rival tiger.", (0.5, 0.5),
             (0, 0), (1060, 80), font=40, colour=[1, 0.85, 0.3])])
    return obj("Canvas", children=[
        hud, buttons, tutorial, race_announcement,
        obj("DamageEffect", active=False, comps=[
            comp("Image", **rect((0.5, 0.5), (0, 0), (1920, 1080)), colour=[0.8, 0, 0],
                 fillAmount=1, sprite="damage_vignette"),
            comp("AudioSource", clip="hurt", clipLength=0.3, playOnActivate=True)]),
        # A kill's coins, flown from the animal to the cash icon (HitReaction.burst); they wait
        # on the icon.
        obj("KillBurst", active=False, children=[
            image(f"Coin{i}", (0, 0), KILL_BURST_TO[:2], (44, 44), colour=(1, 0.85, 0.1),
                  sprite="coin")
            for i in range(8)]),
        black_text,
        image("BlackScreen", (0.5, 0.5), (0, 0), (1920, 1080), colour=(0, 0, 0), active=False),
        # The lost race's claw marks lie under the dialogs, so the fail dialog stays readable.
        image("FailSplash", (0.5, 0.5), (0, 0), (1920, 1080), colour=(0.5, 0, 0), active=False,
              sprite="race_lost"),
        briefing, pause, complete, fail, skill_dialog,
        text("NotEnoughText", "Not enough diamonds", (0.5, 0.5), (0, 250), (700, 70),
             font=36, active=False, colour=[1, 0.3, 0.3]),
        # The player handler's fade image, over everything.
        image("BlackImg", (0.5, 0.5), (0, 0), (1920, 1080), colour=(0, 0, 0), active=False),
    ])


def sounds():
    def src(name, clip, loop=False, length=1.5, play=False):
        # Heard as they are, wherever the camera is: the music, the stings, the interface.
        return obj(name, comps=[comp("AudioSource", clip=clip, loop=loop, clipLength=length,
                                     playOnActivate=play, flat=True)])
    return obj("Audio", children=[
        src("GameplayMusic", "forest_ambience", loop=True, length=120, play=True),
        src("BearAttack", "bear_attack"), src("DeerAttack", "deer_attack"),
        src("FoxAttack", "fox_attack"), src("PigAttack", "pig_attack"),
        src("Complete", "level_complete", length=3), src("Fail", "level_fail", length=3),
        src("Angry", "angry_growl", length=2),
        src("PigDie", "pig_die"), src("FoxDie", "fox_die"), src("DeerDie", "deer_die"),
        src("BearDie", "bear_die"), src("Coin", "coin", length=0.5),
        src("Checkpoint", "checkpoint_chime", length=1),
        src("BiteHit", "bite", length=0.35), src("BiteMiss", "bite_whoosh", length=0.3),
    ])


def level_controller():
    a = "/Audio/"
    ui = "/Canvas/GameplayUI/"
    cd = "/Canvas/CompleteDialog/"
    fields = {
        "Player": "/Player",
        "Testing": False,
        "testLevel": 1,
        "testMode": 1,
        "GameplayUI": "/Canvas/GameplayUI",
        "TutorialUI": "/Canvas/TutorialUI",
        "GameplayButtons": "/Canvas/GameplayButtons",
        "skillunlocked": [f"/Canvas/GameplayButtons/SkillButtons/Skill{s}/Lock{s}"
                          for s in range(5)],
        "Objectives": OBJECTIVES,
        "CubObjectives": CUB_OBJECTIVES,
        "screenText": "/Canvas/BlackScreenText/ScreenText",
        "ObjectiveText": "/Canvas/ObjectiveDialog/ObjectiveText",
        "blackscreenText": "/Canvas/BlackScreenText",
        "blackscreen": "/Canvas/BlackScreen",
        "race": "/Race",
        "raceAnnouncement": "/Canvas/RaceAnnouncement",
        "ObjectiveDialog": "/Canvas/ObjectiveDialog",
        "CashText": ui + "CashText",
        "DiamondText": ui + "DiamondText",
        "ExpereinceBar": ui + "ExperienceBar",
        "ExpereienceText": ui + "ExperienceText",
        "HealthBar": ui + "HealthBar",
        "StaminaBar": ui + "StaminaBar",
        "HealthText": ui + "HealthText",
        "StaminaText": ui + "StaminaText",
        "TargetCount": ui + "TargetCount",
        "timeText": ui + "TimeText",
        "DamageEffect": "/Canvas/DamageEffect",
        "BearAttackSound": a + "BearAttack",
        "DeerAttackSound": a + "DeerAttack",
        "FoxAttackSound": a + "FoxAttack",
        "PigAttackSound": a + "PigAttack",
        "LevelsObject": "/Levels",
        "PlayerPos": [f"/PlayerPositions/Pos{n:02d}" for n in range(1, 16)],
        "ManinCamera": "/Main Camera",
        "GPSound": a + "GameplayMusic",
        "Cave": "/World/Cave",
        "light": "/World/Sun",
        "SprintBTN": "/Canvas/GameplayButtons/SprintButton",
        "Tigers9": [f"/Levels/Level09/YoungTigers/YoungTiger{i}" for i in range(3)],
        "ibex": [f"/Levels/Level09/Targets/Target{i}/Ibex" for i in range(1, 4)],
        "cam1": "/Main Camera/Cam1",
        "cam2": "/Main Camera/Cam2",
        "tigers": [f"/Levels/Level02/Allies/AllyTiger{i}" for i in range(2)],
        "level3tiger": "/Levels/Level03/Guide/OldTiger",
        "Tiger4": [f"/Levels/Level04/Allies/BrotherTiger{i}" for i in range(2)],
        "PauseDialog": "/Canvas/PauseDialog",
        "CompleteDialog": "/Canvas/CompleteDialog",
        "FailDialog": "/Canvas/FailDialog",
        "FailReasonText": "/Canvas/FailDialog/Reason",
        "PauseObjectiveText": "/Canvas/PauseDialog/ObjectiveText",
        "NextBtn": cd + "NextButton",
        "CoinsRewardText": cd + "CoinsRewardText",
        "StaminaRewardText": cd + "StaminaRewardText",
        "KilsRewardText": cd + "KilsRewardText",
        "TotalRewardText": cd + "TotalRewardText",
        "CompleteSound": a + "Complete",
        "FailSound": a + "Fail",
        "NotEnoughText": "/Canvas/NotEnoughText",
        "Can": "/Canvas",
        "skilldialoge": "/Canvas/SkillDialog",
        "InsGhost": "/InsGhost",
        "AngrySound": a + "Angry",
        "PigDieSound": a + "PigDie",
        "FoxDieSound": a + "FoxDie",
        "DeerDieSound": a + "DeerDie",
        "BearDieSound": a + "BearDie",
        "magicbuttons": "/Canvas/GameplayButtons/SkillButtons",
        "cutscenetuto": "/TutorialCutscene",
        "tigertuto": "/TutorialCutscene/TutorialTiger",
        "obj3": "/Levels/Level11/DenFeast/MotherCall",
        "FailSplash": "/Canvas/FailSplash",
        "CoinSound": a + "Coin",
        "timeRemaining": 150.0,
    }
    return obj("Level Controller", comps=[comp("GameplayHandlerScript", **fields)])


def world():
    trees = []
    for i in range(40):
        x = (i * 97) % 900 - 450
        z = (i * 61) % 500 - 250
        trees.append(obj(f"Tree{i}", layer=LAYER_TREES, pos=(x, 4, z), scale=[1.2, 8, 1.2],
                         comps=[mesh("capsule", [0.15, 0.4, 0.15], material="pine")]))
    # WaterHandlerScript raises the Water event after every frame.
    return obj("World", comps=[comp("WaterHandlerScript")], children=[
        obj("Terrain", pos=(0, 0, 0), scale=[1000, 1, 600],
            comps=[mesh("plane", [0.3, 0.45, 0.25], material="forest_floor")]),
        obj("Sun", rot=(50, -30, 0), comps=[comp("Light")]),
        prop("Cave", (LEVEL_CENTRES[5][0] + 10, 3, LEVEL_CENTRES[5][1] + 20),
             colour=(0.35, 0.33, 0.3), scale=[12, 6, 8], layer=LAYER_TREES),
        obj("Forest", children=trees),
    ])


def race():
    """Level 3's race, shown by the opening's skip: the start line, the finish line (EndScript:
    the first of the cub and the rival to cross it decides the race) and the countdown, whose
    sounds play 5 to 8 s after the race appears, just before the briefing."""
    def beep(name, clip):
        return obj(name, comps=[comp("AudioSource", clip=clip, clipLength=0.6)])
    countdown = [comp("AnimationEvents", onceOperation=op, onceTime=5.0 + i)
                 for i, op in enumerate(["Three", "Two", "One", "sStart"])]
    return obj("Race", active=False, pos=(LEVEL_CENTRES[2][0], 0, LEVEL_CENTRES[2][1]), children=[
        prop("StartLine", (0, 0.05, -24), shape="plane", colour=(1, 1, 1), scale=[8, 1, 1]),
        obj("FinishLine", pos=(0, 0.05, RACE_FINISH_Z), comps=[
            mesh("plane", [1, 0.2, 0.2]),
            comp("BoxCollider", isTrigger=True, size=[24, 3, 2], center=[0, 1, 0]),
            comp("MinimapMarker", colour=FINISH_COLOUR, edgeArrow=True),
            comp("EndScript", Game=LC)]),
        obj("Countdown", comps=[comp("jhdja", three="./Three", two="./Two", one="./One",
                                     start="./Go")] + countdown,
            children=[beep("Three", "count_three"), beep("Two", "count_two"),
                      beep("One", "count_one"), beep("Go", "count_go")]),
    ])


def scene(free_camera=False):
    objects = [
        level_controller(),
        world(),
        # A free-fly camera for developers (`--free-camera` writes it shown).
        obj("FreeCamera", active=free_camera, pos=(0, 20, -40), rot=(20, 0, 0),
            comps=[comp("Camera", farClip=1000, fieldOfView=60), comp("CameraMove")]),
        # Cam1 and Cam2 are the two lens set-ups of the orbiting view: children of the main
        # camera, so whichever is shown looks along the orbit with its own lens and range.
        # It looks at a point above the cub's back from close behind and just above, so the
        # cub fills the lower middle of the view and the ground ahead shows up to the trees.
        obj("Main Camera", pos=(0, 4, -6), comps=[
            comp("Camera", farClip=1000, fieldOfView=60),
            comp("OrbitCamera", target="/Player", distance=4.5, verticalAxis=12, height=1.2,
                 obstacleLayer=LAYER_TREES)],
            children=[
            obj("Cam1", active=False, comps=[comp("Camera", farClip=600, fieldOfView=55)]),
            obj("Cam2", active=False, comps=[comp("Camera", farClip=300, fieldOfView=65)])]),
        player(),
        obj("PlayerPositions", children=[player_start(n) for n in range(1, 16)]),
        obj("Levels", children=[{"include": f"levels/level{n:02d}.json"} for n in range(1, 16)]),
        race(),
        obj("TutorialCutscene", active=False, children=[
            obj("CutCamera", pos=(0, 3, -6), rot=(10, 0, 0), comps=[comp("Camera", farClip=200)]),
            obj("TutorialTiger", pos=(0, 0, 0), comps=[comp("Animator", controller="tiger"),
                                                        comp("AIWA")],
                children=[tiger_model()]),
        ]),
        obj("InsGhost", tag="Ghost", active=False, layer=LAYER_ITEMS, comps=[
            mesh("capsule", [0.7, 0.5, 0.45], material="prey"),
            comp("BoxCollider", isTrigger=True, size=[1.2, 1, 1.6])]),
        sounds(),
        canvas(),
    ]
    return {"objects": objects}


def main():
    free_camera = "--free-camera" in sys.argv[1:]
    for kind in KINDS:
        file, data = animal_prefab(kind)
        write(SCENES / "prefabs" / f"{file}.json", data)
    for n in range(1, 16):
        write(SCENES / "tiger_scene" / "levels" / f"level{n:02d}.json", level_file(n))
    write(SCENES / "tiger_scene" / "tiger_scene.json", ui_looks.finish(scene(free_camera)))


if __name__ == "__main__":
    main()
