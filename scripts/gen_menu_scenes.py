#!/usr/bin/env python3
"""Writes the loading scene "Loading" and the menu scene "MainMenu".

This script is the source of truth for
  scenes/loading.json
  scenes/main_menu.json
Change it and run `python3 scripts/gen_menu_scenes.py` from the repository root; do not edit
the generated JSON by hand. docs/menu-scenes.md describes the layout.

The menu is built one screen per function (`main_panel`, `settings_panel`, `level_selection`,
...); `menu_screens` lists them in the order they lie under `/Canvas/MainMenuItems`. A new
screen is a new function and an entry there; controls open and close screens through the
`ActiveSwitch` each screen carries (`open(path)`, `close(path)`).
"""

import pathlib

import ui_looks
from scene_gen import comp, mesh_renderer, obj, rect, write

ROOT = pathlib.Path(__file__).resolve().parent.parent
SCENES = ROOT / "scenes"

LEVELS = 15
FLAGS = 4  # flag images of the player's name bar
SKILLS = 5
ANIMALS = 5
ANIMAL_PRICES = [0, 0, 1000, 2500, 5000]  # cash; animals 1 and 2 are free
SKILL_PRICES = [0, 50, 100, 150, 200]     # diamonds; skill 0 is never sold
ANIMAL_SPACING = 8.0  # the animals stand in a row along x, the first at the origin
STAND = 0.2  # the height of the menu animal's stand
SHOWN_YAW = 215  # the animals turn a shoulder to the camera in front of them
INTRO_SECONDS = 32  # the intro texts' length; the intro clip ends with them

MENU = "/MenuManager"
ITEMS = "/Canvas/MainMenuItems"


# ---------------------------------------------------------------------------------------------
# Objects and widgets. Rectangles are in reference pixels of a 1920 x 1080 screen: `anchor` is
# the point of the parent (0..1, origin bottom-left) that the widget hangs from and `offset`
# moves the widget's centre from it.


def text(name, value, anchor, offset, size, font=32, active=None, extra=None, colour=None,
         alignment=None):
    fields = dict(rect(anchor, offset, size), text=value, fontSize=font)
    if alignment is not None:
        fields["alignment"] = alignment
    if colour is not None:
        fields["colour"] = list(colour)
    return obj(name, active=active, comps=[comp("Text", **fields)] + (extra or []))


def image(name, anchor, offset, size, colour=(1, 1, 1), fill=1, sprite=None, active=None,
          extra=None, children=None):
    fields = dict(rect(anchor, offset, size), colour=list(colour), fillAmount=fill)
    if sprite:
        fields["sprite"] = sprite
    return obj(name, active=active, comps=[comp("Image", **fields)] + (extra or []),
               children=children)


def button(name, label, anchor, offset, size, clicks, active=None, extra=None, children=None,
           back=False):
    fields = dict(rect(anchor, offset, size), label=label, onClick=clicks)
    if back:  # pressed by Esc or the east button: the control that closes or leaves a screen
        fields["back"] = True
    return obj(name, active=active, comps=[comp("Button", **fields)] + (extra or []),
               children=children)


def back_button(name, label, anchor, offset, size, clicks, **kw):
    return button(name, label, anchor, offset, size, clicks, back=True, **kw)


def panel(name, children, active=False, colour=(0.08, 0.12, 0.08)):
    """A screen: a backdrop image, the screen's own objects, and the switch that opens it."""
    return obj(name, active=active, comps=[comp("ActiveSwitch")],
               children=[image("Backdrop", (0.5, 0.5), (0, 0), (1920, 1080), colour=colour)]
               + children)


def on_menu(operation, argument=None):
    c = {"target": MENU, "component": "MainMenuScript", "operation": operation}
    if argument is not None:
        c["argument"] = argument
    return c


def on_levels(operation, argument=None):
    c = {"target": MENU, "component": "LevelSelectionScript", "operation": operation}
    if argument is not None:
        c["argument"] = argument
    return c


def open_(path):
    return {"target": path, "component": "ActiveSwitch", "operation": "show"}


def close(path):
    return {"target": path, "component": "ActiveSwitch", "operation": "hide"}


def go(from_path, to_path):
    """A control's wiring from one screen to another."""
    return [close(from_path), open_(to_path)]


def back_to_main(from_path):
    """Back controls: close the screen, show the main panel again, and maybe an interstitial."""
    return [close(from_path), on_menu("Main"), on_menu("AdCall")]


def camera():
    return obj("Main Camera", pos=(0, 1.6, -6), comps=[comp("Camera", farClip=200)])


# ---------------------------------------------------------------------------------------------
# The loading scene. `LoadingScript` sits on `LoadingScreen`; its bar is child 0 of child 0.


def loading_scene():
    screen = obj("LoadingScreen", comps=[comp("LoadingScript", LoadingText="./LoadingText")],
                 children=[
                     image("BarFrame", (0.5, 0), (0, 160), (1208, 44), colour=(0.1, 0.1, 0.1),
                           children=[image("Bar", (0.5, 0.5), (0, 0), (1200, 36),
                                           colour=(0.95, 0.6, 0.1), fill=0, sprite="bar")]),
                     text("LoadingText", "", (0.5, 0), (0, 230), (1200, 60), font=36),
                     text("Title", "White Vellicor", (0.5, 0.5), (0, 200), (1400, 160), font=96),
                 ])
    canvas = obj("Canvas", layer=5, children=[
        image("Background", (0.5, 0.5), (0, 0), (1920, 1080), colour=(0.05, 0.1, 0.05),
              sprite="loading_backdrop"),
        screen,
    ])
    return {"objects": [camera(), canvas]}


# ---------------------------------------------------------------------------------------------
# The menu scene: the menu object, the animal model, the music and the canvas.


def menu_manager():
    top = ITEMS + "/TopBar/"
    settings = ITEMS + "/SettingsPanel/"
    menu = comp(
        "MainMenuScript",
        SoundOn=settings + "SoundOnButton/Selected",
        SoundOff=settings + "SoundOffButton/Selected",
        LowQ=settings + "LowButton/Selected",
        MedQ=settings + "MediumButton/Selected",
        HighQ=settings + "HighButton/Selected",
        MainenuSound="/MenuMusic",
        NoAd=ITEMS + "/MainPanel/NoAdsButton",
        cashText=[top + "CashText", ITEMS + "/UpgradePanel/CashText",
                  ITEMS + "/AnimalShop/CashText"],
        Diamondtext=[top + "DiamondText", ITEMS + "/BankPanel/DiamondText",
                     ITEMS + "/SkillShop/DiamondText"],
        GiftDialog=ITEMS + "/GiftDialog",
        GifBtn=top + "GiftButton",
        chestTimer=top + "GiftButton/ChestTimer",
        TimeInMintues=1440.0,
        NameText=top + "NameText",
        Flag=[top + f"Flags/Flag{i}" for i in range(FLAGS)],
        Loading="/Canvas/LoadingPanel",
        MainMenuItems=ITEMS,
        skipbtn="/Canvas/Intro/SkipButton",
        DisplayText="/Canvas/Intro/DisplayText",
        Player="/MenuTiger",
        AliExpressLinks=[ITEMS + f"/Promotions/Promo{i}" for i in range(3)],
        Mainmenu=ITEMS + "/MainPanel",
        LinkNotice=ITEMS + "/LinkNotice",
    )
    levels_root = ITEMS + "/LevelSelection/Levels/"
    levels = comp(
        "LevelSelectionScript",
        Levels=[levels_root + f"Level{n:02d}" for n in range(1, LEVELS + 1)],
        locks=[levels_root + f"Level{n:02d}/Lock" for n in range(1, LEVELS + 1)],
        Loading="/Canvas/LoadingPanel",
        Unlocked=[ITEMS + "/LevelSelection/UnlockAllButton"],
    )
    # The intro clip opens with the intro texts; its end (AnimEnd) is on /Canvas/Intro.
    return obj("MenuManager", comps=[
        menu, levels, animal_shop_script(),
        comp("Animator", controller="menu_intro"),
        comp("AnimationEvents", onceOperation="DisplayText1", onceTime=0.0),
    ])


def menu_tiger():
    """The animal standing in the menu: child s + 1 is skill s's effect, child 7 the shared one."""
    effects = [obj(f"Skill{s}Effect", active=False, comps=[
        mesh_renderer(shape="sphere", colour=[0.4, 0.7, 1.0], material="skill_glow"),
        comp("DisabledParticals")])
        for s in range(SKILLS)]
    return obj("MenuTiger", pos=(0, 0, 0), rot=(0, SHOWN_YAW, 0), comps=[
        comp("Animator", controller="tiger")], children=[
        obj("Rig"),
        *effects,
        obj("Stand", pos=(0, STAND / 2, 0), scale=[1.8, STAND, 2.8],
            comps=[mesh_renderer(shape="box", colour=[0.3, 0.25, 0.2])]),
        obj("SkillAura", active=False, comps=[
            mesh_renderer(shape="sphere", colour=[1.0, 0.9, 0.4], material="skill_aura")]),
        obj("Model", pos=(0, STAND, 0), children=[
            obj("Head"),
            cub_body(ANIMAL_NAMES[0], ANIMAL_COLOURS[0])]),
    ])


def cub_body(name, colour):
    """An animal of the shop as the level draws it: its skin's model in the cub's box (the
    primitive, in the animal's colour, where the model is missing)."""
    return obj("Body", pos=(0, 0.6, 0), scale=[0.8, 1.1, 2.0], comps=[mesh_renderer(
        shape="capsule", colour=list(colour),
        material=f"tiger_cub_{name.lower()}")])


def intro():
    """The intro: its clip types the intro texts and ends in AnimEnd; Skip ends it at once."""
    return obj("Intro", comps=[
        comp("Animator", controller="menu_intro"),
        comp("AnimationEvents", onceOperation="AnimEnd", onceTime=float(INTRO_SECONDS)),
        # The clip's end also closes the intro, its shade and its last line, as Skip does.
        comp("AnimationEvents", onceOperation="hide", onceTime=float(INTRO_SECONDS)),
        comp("AnimationEnd"),
        comp("ActiveSwitch"),
    ], children=[
        image("Shade", (0.5, 0), (0, 140), (1920, 200), colour=(0, 0, 0)),
        text("DisplayText", "", (0.5, 0), (0, 140), (1600, 120), font=44,
             extra=[comp("TextTyper", letterPause=0.05)]),
        button("SkipButton", "Skip", (1, 0), (-150, 80), (220, 80),
               [close("/Canvas/Intro"), on_menu("MainStart")]),
        # The clip's first event starts the menu music through a typer's MusicPlay (a typer with
        # nothing to type). With "Sound" 1 the mixer keeps it silent and MainStart stops it.
        text("IntroMusic", "", (0.5, 0), (0, 0), (0, 0), extra=[
            comp("TextTyper", MusicBg="/MenuMusic"),
            comp("AnimationEvents", onceOperation="MusicPlay", onceTime=0.0)]),
    ])


def top_bar():
    gift = ITEMS + "/GiftDialog"
    open_gift = [open_(gift), open_(gift + "/ClosedChest"), close(gift + "/Reward")]
    flags = [image(f"Flag{i}", (0.5, 0.5), (0, 0), (72, 48), sprite=f"flag{i}", active=False)
             for i in range(FLAGS)]
    return obj("TopBar", children=[
        image("NameBar", (0, 1), (260, -60), (460, 80), colour=(0.1, 0.1, 0.1)),
        obj("Flags", comps=[comp("Image", **rect((0, 1), (80, -60), (72, 48)),
                                 colour=[1, 1, 1], fillAmount=1)], children=flags),
        text("NameText", "abc", (0, 1), (290, -60), (340, 60), font=34),
        button("ProfileButton", "Profile", (0, 1), (590, -60), (160, 60),
               [open_(ITEMS + "/NamePanel")]),
        image("CashIcon", (1, 1), (-520, -60), (48, 48), colour=(1, 0.85, 0.1), sprite="coin"),
        text("CashText", " 0", (1, 1), (-400, -60), (180, 60)),
        image("DiamondIcon", (1, 1), (-260, -60), (48, 48), colour=(0.4, 0.9, 1),
              sprite="diamond"),
        text("DiamondText", " 0", (1, 1), (-140, -60), (180, 60)),
        button("GiftButton", "Gift", (0, 0.5), (110, 160), (150, 150), open_gift, children=[
            image("ReadyBadge", (1, 1), (-10, -10), (40, 40), colour=(1, 0.2, 0.2),
                  sprite="badge"),
            button("OpenNow", "Open", (0.5, 0), (0, -30), (140, 50), open_gift),
            text("ChestTimer", "Ready", (0.5, 0), (0, -90), (200, 50), font=28),
        ]),
    ])


def main_panel():
    main = ITEMS + "/MainPanel"
    skills = [button(f"Skill{s}", f"Skill {s + 1}", (0.5, 0), (-440 + 220 * s, 210), (180, 80),
                     [on_menu("SkillBtnClicked", s)]) for s in range(SKILLS)]
    return obj("MainPanel", comps=[comp("ActiveSwitch")], children=[
        text("Title", "White Vellicor", (0.5, 1), (0, -190), (1200, 140), font=88),
        button("PlayButton", "Play", (0.5, 0.5), (0, 120), (420, 130),
               [on_menu("PlayBtnClicked")] + go(main, ITEMS + "/AnimalShop")),
        button("UpgradesButton", "Upgrades", (0.5, 0.5), (-230, -40), (320, 100),
               go(main, ITEMS + "/UpgradePanel")),
        button("BankButton", "Bank", (0.5, 0.5), (230, -40), (320, 100),
               go(main, ITEMS + "/BankPanel")),
        button("SettingsButton", "Settings", (0, 0), (130, 80), (200, 90),
               go(main, ITEMS + "/SettingsPanel")),
        button("NoAdsButton", "No Ads", (0, 0), (360, 80), (200, 90), [on_menu("NoAds")]),
        button("MoreGamesButton", "More Games", (1, 0), (-700, 80), (220, 90),
               [on_menu("MoreAppsBtn")]),
        button("RateUsButton", "Rate Us", (1, 0), (-460, 80), (200, 90), [on_menu("RateUsBtn")]),
        button("PrivacyButton", "Privacy", (1, 0), (-240, 80), (200, 90), [on_menu("privacy")]),
        button("ExitButton", "Exit", (1, 1), (-100, -170), (160, 80), [on_menu("Exit")]),
        button("DealsButton", "Deals", (0, 0.5), (110, -130), (150, 90),
               [on_menu("aliExpressLinkOpen")]),
        obj("SkillPreview", children=skills),
    ])


def choice(name, label, offset, clicks):
    """A settings control with its `Selected` indicator."""
    return button(name, label, (0.5, 0.5), offset, (260, 90), clicks, children=[
        image("Selected", (0.5, 0), (0, -12), (200, 10), colour=(1, 0.85, 0.1), active=False)])


def on_settings(path, operation, argument=None):
    c = {"target": path, "component": "SettingsMenu", "operation": operation}
    if argument is not None:
        c["argument"] = argument
    return c


def stepper(here, name, label, y, operation, bar=False):
    """A row with a value stepped by - and + (and a bar for a volume); SettingsMenu fills the
    value's text (`<name>/Value`) and bar (`<name>/Frame/Bar`)."""
    value_x = 360 if bar else -20
    children = [
        text("Label", label, (0.5, 0.5), (-560, y), (380, 80), alignment="left"),
        button("Less", "-", (0.5, 0.5), (-260, y), (90, 80), [on_settings(here, operation, -1)]),
        button("More", "+", (0.5, 0.5), (220, y), (90, 80),
               [on_settings(here, operation, 1)]),
        text("Value", "", (0.5, 0.5), (value_x, y), (180, 70)),
    ]
    if bar:
        children.append(image("Frame", (0.5, 0.5), (-20, y), (340, 34), colour=(0.05, 0.05, 0.05),
                              children=[obj("Bar", comps=[comp(
                                  "Image", **rect((0.5, 0.5), (0, 0), (332, 26)),
                                  colour=[1, 0.85, 0.1], fillAmount=1,
                                  fillMethod="horizontal")])]))
    return obj(name, children=children)


def toggle(here, name, label, offset, operation, width=400):
    """A switch whose button shows its state after its label ("Fullscreen: Off")."""
    return button(name, label, (0.5, 0.5), offset, (width, 80), [on_settings(here, operation)])


def settings_panel():
    """The game's quality and sound controls, the player's volumes, display and UI settings;
    Controls opens the mouse and key settings."""
    here = ITEMS + "/SettingsPanel"
    return panel("SettingsPanel", [
        text("Title", "Settings", (0.5, 1), (0, -150), (800, 100), font=64),
        text("QualityLabel", "Graphics", (0.5, 0.5), (-560, 250), (380, 80), alignment="left"),
        choice("LowButton", "Low", (-220, 250), [on_menu("SelectQuality", 1)]),
        choice("MediumButton", "Medium", (60, 250), [on_menu("SelectQuality", 2)]),
        choice("HighButton", "High", (340, 250), [on_menu("SelectQuality", 3)]),
        text("SoundLabel", "Sound", (0.5, 0.5), (-560, 140), (380, 80), alignment="left"),
        choice("SoundOnButton", "On", (-220, 140), [on_menu("SelectSound", 0)]),
        choice("SoundOffButton", "Off", (60, 140), [on_menu("SelectSound", 1)]),
        # The UI scale's row stays on screen and clear of Back and Controls at 200 %, so a
        # player can always step it back down.
        stepper(here, "UiScale", "UI scale", 30, "UiScale"),
        stepper(here, "Music", "Music volume", -80, "MusicVolume", bar=True),
        stepper(here, "Effects", "Effects volume", -190, "EffectsVolume", bar=True),
        toggle(here, "FullscreenButton", "Fullscreen", (-460, -310), "Fullscreen", 380),
        toggle(here, "VsyncButton", "Vsync", (-40, -310), "Vsync", 380),
        toggle(here, "ContrastButton", "High contrast text", (420, -310), "HighContrast", 460),
        button("ControlsButton", "Controls", (1, 0), (-200, 80), (300, 90),
               go(here, ITEMS + "/ControlsPanel")),
        back_button("BackButton", "Back", (0, 0), (130, 80), (200, 90), back_to_main(here)),
    ]) | {"components": [comp("ActiveSwitch"), comp(
        "SettingsMenu", musicText=here + "/Music/Value", musicBar=here + "/Music/Frame/Bar",
        effectsText=here + "/Effects/Value", effectsBar=here + "/Effects/Frame/Bar",
        uiScaleText=here + "/UiScale/Value")]}


# The actions a player can move to other keys, with the names the panel gives them.
REBINDABLE = [("Forward", "Move up"), ("Back", "Move down"), ("Left", "Move left"),
              ("Right", "Move right"), ("Sprint", "Sprint"), ("Attack", "Attack"),
              ("Pick", "Pick up"), ("Pause", "Pause"), ("Confirm", "Confirm")] + [
              (f"Skill{s + 1}", f"Skill {s + 1}") for s in range(SKILLS)]


def controls_panel():
    """Mouse sensitivity, inverted look and the keys: a key's control waits for the next key
    pressed and makes it the action's key (written to input.toml)."""
    here = ITEMS + "/ControlsPanel"
    keys = [button(f"{action}Key", label, (0.5, 0.5),
                   (-660 + 440 * (i % 4), 40 - 100 * (i // 4)), (400, 80),
                   [on_settings(here, "Rebind", action)])
            for i, (action, label) in enumerate(REBINDABLE)]
    return panel("ControlsPanel", [
        text("Title", "Controls", (0.5, 1), (0, -150), (800, 100), font=64),
        stepper(here, "Sensitivity", "Mouse sensitivity", 250, "MouseSensitivity"),
        toggle(here, "InvertButton", "Inverted look", (560, 250), "InvertLook", 420),
        text("KeysHint", "Keys: press a control, then the new key (Esc keeps the old one)",
             (0.5, 0.5), (0, 140), (1500, 60), font=30),
        obj("Keys", children=keys),
        toggle(here, "SteeringButton", "Turn-in-place steering", (0, -370), "TurnSteering", 640),
        back_button("BackButton", "Back", (0, 0), (130, 80), (200, 90),
               go(here, ITEMS + "/SettingsPanel")),
    ]) | {"components": [comp("ActiveSwitch"), comp(
        "SettingsMenu", sensitivityText=here + "/Sensitivity/Value")]}


def upgrade_panel():
    here = ITEMS + "/UpgradePanel"
    rows = [("Health", "HealthAttributeBtnClicked", "+20 health"),
            ("Defence", "DefenceAttributeBtnClicked", "+5 defence"),
            ("Attack", "AttackAttributeBtnClicked", "+5 attack")]
    controls = []
    for i, (name, operation, gain) in enumerate(rows):
        controls.append(button(f"{name}Button", f"{name}: {gain}", (0.5, 0.5),
                               (0, 160 - 150 * i), (560, 110), [on_menu(operation)]))
    return panel("UpgradePanel", [
        text("Title", "Upgrades", (0.5, 1), (0, -200), (800, 100), font=64),
        text("Prices", "Each upgrade costs 20 more than the one before, from 100.",
             (0.5, 1), (0, -290), (1200, 60), font=28),
        *controls,
        text("CashText", " 0", (1, 1), (-140, -160), (200, 60)),
        back_button("BackButton", "Back", (0, 0), (130, 80), (200, 90), back_to_main(here)),
    ])


def bank_panel():
    """The balance packs: AddCash and AddDiamond with their amounts."""
    here = ITEMS + "/BankPanel"
    return panel("BankPanel", [
        text("Title", "Bank", (0.5, 1), (0, -200), (800, 100), font=64),
        button("CashPack", "1000 cash", (0.5, 0.5), (-260, 60), (420, 140),
               [on_menu("AddCash", 1000)]),
        button("DiamondPack", "50 diamonds", (0.5, 0.5), (260, 60), (420, 140),
               [on_menu("AddDiamond", 50)]),
        text("DiamondText", " 0", (1, 1), (-140, -160), (200, 60)),
        back_button("BackButton", "Back", (0, 0), (130, 80), (200, 90), back_to_main(here)),
    ])


def level_control(n):
    """Level n's control: its button (with the newest level's animation) and its lock sign.
    The lock, while shown, keeps the button from being pressed."""
    col, row = (n - 1) % 5, (n - 1) // 5
    path = ITEMS + f"/LevelSelection/Levels/Level{n:02d}"
    lock = image("Lock", (0.5, 0.5), (0, 0), (180, 180), sprite="lock", extra=[comp("ClickBlocker", blocked=[path])])
    return button(f"Level{n:02d}", f"Level {n}", (0.5, 0.5), (-560 + 280 * col, 220 - 230 * row),
                  (200, 200), [on_levels("LevelButtonClicked", n)],
                  extra=[comp("Animator", controller="level_pulse", enabled=False)],
                  children=[lock])


def level_selection():
    here = ITEMS + "/LevelSelection"
    return panel("LevelSelection", [
        text("Title", "Choose your hunt", (0.5, 1), (0, -170), (1000, 100), font=60),
        obj("Levels", children=[level_control(n) for n in range(1, LEVELS + 1)]),
        button("UnlockAllButton", "Unlock all levels", (1, 0), (-230, 80), (380, 90),
               [on_levels("UnlockAllLevels")]),
        back_button("BackButton", "Back", (0, 0), (130, 80), (200, 90),
               go(here, ITEMS + "/AnimalShop")),
    ])


def gift_dialog():
    here = ITEMS + "/GiftDialog"
    return obj("GiftDialog", active=False, comps=[comp("ActiveSwitch")], children=[
        image("Panel", (0.5, 0.5), (0, 0), (900, 640), colour=(0.15, 0.1, 0.05)),
        text("Title", "Gift Chest", (0.5, 0.5), (0, 240), (700, 90), font=56),
        obj("ClosedChest", comps=[comp("ActiveSwitch")], children=[
            image("Chest", (0.5, 0.5), (0, 40), (260, 220), colour=(0.6, 0.4, 0.1),
                  sprite="chest_closed"),
            button("OpenButton", "Open", (0.5, 0.5), (0, -160), (300, 100),
                   [on_menu("GiftBtnClicked")]),
        ]),
        obj("Reward", active=False, comps=[comp("ActiveSwitch")], children=[
            text("RewardText", "+0", (0.5, 0.5), (0, 60), (500, 120), font=80,
                 colour=(1, 0.85, 0.1)),
            text("Caption", "cash from the chest", (0.5, 0.5), (0, -40), (600, 60)),
        ]),
        back_button("CloseButton", "Close", (0.5, 0.5), (0, -260), (260, 90), [close(here)]),
    ])


def promotions():
    """Three promotion objects; the Deals control shows one of them at random."""
    offers = ["Plush white tigers for your family", "Big-cat posters for your den",
              "Wildlife picture books"]
    promos = []
    for i, offer in enumerate(offers):
        here = ITEMS + f"/Promotions/Promo{i}"
        promos.append(obj(f"Promo{i}", active=False, comps=[comp("ActiveSwitch")], children=[
            image("Panel", (0.5, 0.5), (0, 0), (800, 400), colour=(0.1, 0.1, 0.2),
                  sprite=f"promo{i}"),
            text("Offer", offer, (0.5, 0.5), (0, 40), (700, 120), font=36),
            back_button("CloseButton", "Close", (0.5, 0.5), (0, -130), (240, 80), [close(here)]),
        ]))
    return obj("Promotions", children=promos)


# ---------------------------------------------------------------------------------------------
# The animal shop (CarSelectionScript on the menu object), the skill shop (SkillSelection on its
# screen) and the name and flag panel (EnterNameAndFlagScript). The shop's camera flies between
# the animals' camera points, which sit at the top of the hierarchy.

ANIMAL_NAMES = ["Amber", "Snow", "Gold", "Shadow", "Ember"]
ANIMAL_COLOURS = [(0.95, 0.55, 0.15), (0.95, 0.95, 0.95), (0.95, 0.8, 0.3), (0.2, 0.2, 0.2),
                  (0.85, 0.3, 0.1)]


def shop_animals():
    """Animals 2 to 5 of the shop; animal 1 is the menu's own animal at the origin."""
    animals = []
    for n in range(2, ANIMALS + 1):
        animals.append(obj(f"Animal{n}", pos=((n - 1) * ANIMAL_SPACING, 0, 0), rot=(0, SHOWN_YAW, 0),
                           comps=[comp("Animator", controller="tiger")], children=[
            obj("Model", children=[cub_body(ANIMAL_NAMES[n - 1], ANIMAL_COLOURS[n - 1])])]))
    return obj("Animals", children=animals)


def cam_points():
    """Where the camera looks at animal n from: in front of it, like the menu's own camera."""
    return [obj(f"CamPoint{n}", pos=((n - 1) * ANIMAL_SPACING, 1.6, -6))
            for n in range(1, ANIMALS + 1)]


def animal_shop_script():
    shop = ITEMS + "/AnimalShop/"
    skills = ITEMS + "/SkillShop/"
    return comp(
        "CarSelectionScript",
        cashText=[ITEMS + "/TopBar/CashText", shop + "CashText"],
        Diamondtext=[ITEMS + "/TopBar/DiamondText", skills + "DiamondText"],
        BuyButton=shop + "BuyButton",
        Locked=shop + "Locked",
        VehiclePriceText=shop + "PriceText",
        BuyDialog=shop + "BuyDialog",
        NotEnoughCashDialog=shop + "NotEnoughCashDialog",
        VideoButton=shop + "VideoButton",
        VideoBtnShop=skills + "VideoButton",
        WolfPrices=ANIMAL_PRICES,
        Wolf=["/MenuTiger"] + [f"/Animals/Animal{n}" for n in range(2, ANIMALS + 1)],
        Cam="/Main Camera",
        CamPoints=[f"/CamPoint{n}" for n in range(1, ANIMALS + 1)],
        SelectBTN=shop + "SelectButton",
        Unlocked=[shop + "UnlockAnimalsButton"],
        UnlockedSkill=shop + "UnlockSkillsButton",
        UnlockedEverythingBtn=shop + "UnlockEverythingButton",
        RightButton=shop + "RightButton",
        AnimalNames=ANIMAL_NAMES,
        AnimalNameText=shop + "AnimalName",
        BuyDialogText=shop + "BuyDialog/Question",
        # Its skill operations work on the skill shop screen's objects.
        **skill_shop_fields(),
    )


def skill_shop_fields():
    skills = ITEMS + "/SkillShop/"
    return dict(
        buyskillbtn=skills + "BuySkillButton",
        skillpricettext=skills + "SkillPriceText",
        skillprice=SKILL_PRICES,
        skilllocked=[skills + f"Skills/Skill{s}/Lock" for s in range(SKILLS)],
        NotEnoughText=skills + "NotEnoughText",
        Can=ITEMS + "/SkillShop",
    )


def on_shop(operation, argument=None):
    c = {"target": MENU, "component": "CarSelectionScript", "operation": operation}
    if argument is not None:
        c["argument"] = argument
    return c


def animal_shop():
    """Browse with the arrows (the camera flies), buy with cash, select; Select leads on to the
    level selection, Skills to the skill shop."""
    here = ITEMS + "/AnimalShop"
    # Each pick shows the animal's portrait above its name.
    picks = [button(f"Animal{n}", ANIMAL_NAMES[n - 1], (0.5, 0), (-400 + 200 * (n - 1), 100),
                    (180, 150), [on_shop("PlayerTextureBtnClicked", n)],
                    extra=[comp("Image", **rect((0.5, 0), (-400 + 200 * (n - 1), 100), (180, 150)),
                                colour=[1, 1, 1], fillAmount=1, sprite=f"portrait{n}")])
             for n in range(1, ANIMALS + 1)]
    buy_dialog = obj("BuyDialog", active=False, children=[
        image("Panel", (0.5, 0.5), (0, 0), (800, 420), colour=(0.1, 0.1, 0.1)),
        text("Question", "Buy this animal?", (0.5, 0.5), (0, 100), (700, 90), font=44),
        button("YesButton", "Yes", (0.5, 0.5), (-160, -90), (240, 90),
               [on_shop("YesButtonClickedBuyDialog")]),
        button("NoButton", "No", (0.5, 0.5), (160, -90), (240, 90),
               [on_shop("NoButtonClickedBuyDialog")]),
    ])
    not_enough = obj("NotEnoughCashDialog", active=False, children=[
        image("Panel", (0.5, 0.5), (0, 0), (800, 420), colour=(0.25, 0.08, 0.08)),
        text("Message", "Not enough cash", (0.5, 0.5), (0, 80), (700, 90), font=44),
        button("OkButton", "OK", (0.5, 0.5), (0, -100), (240, 90),
               [on_shop("OkButtonNotEnoughCash")]),
    ])
    # The screen shows the 3D animal through it: no full-screen backdrop.
    return obj("AnimalShop", active=False, comps=[comp("ActiveSwitch")], children=[
        text("Title", "Choose your animal", (0.5, 1), (0, -170), (1000, 100), font=60),
        image("CashIcon", (1, 1), (-300, -160), (48, 48), colour=(1, 0.85, 0.1), sprite="coin"),
        text("CashText", "0", (1, 1), (-160, -160), (200, 60)),
        button("LeftButton", "<", (0, 0.5), (330, 60), (120, 160), [on_shop("LeftButtonClicked")]),
        button("RightButton", ">", (1, 0.5), (-120, 0), (120, 160),
               [on_shop("RightButtonClicked")], active=False),
        # Under the animal's stand: its name, and for a locked one the lock and the price.
        text("AnimalName", ANIMAL_NAMES[0], (0.5, 0), (0, 250), (360, 70), font=48),
        image("Locked", (0.5, 0), (-250, 250), (70, 70), sprite="lock", active=False),
        text("PriceText", "", (0.5, 0), (290, 250), (220, 70), font=44, colour=(1, 0.85, 0.1)),
        button("BuyButton", "Buy", (1, 0), (-230, 80), (320, 100), [on_shop("BuyButtonClicked")],
               active=False),
        button("SelectButton", "Select", (1, 0), (-230, 80), (320, 100),
               [on_shop("SelectButtonClicked")] + go(here, ITEMS + "/LevelSelection")),
        obj("AnimalPicks", children=picks),
        button("SkillsButton", "Skills", (1, 0), (-230, 320), (300, 90),
               go(here, ITEMS + "/SkillShop")),
        button("VideoButton", "+500 cash (video)", (1, 0), (-230, 200), (380, 90),
               [on_shop("VideoButtonClicked")]),
        button("UnlockAnimalsButton", "Unlock all animals", (0, 0), (250, 320), (420, 80),
               [on_shop("UnlockAllWolfs")]),
        button("UnlockSkillsButton", "Unlock all skills", (0, 0), (250, 220), (420, 80),
               [on_shop("UnlockAllPowers")]),
        button("UnlockEverythingButton", "Unlock everything", (0, 0), (250, 120), (420, 80),
               [on_shop("UnlockEverything")]),
        back_button("BackButton", "Back", (0, 1), (130, -170), (200, 90),
               [on_shop("BackBtnClicked"), close(here), on_menu("Main"), on_shop("AdCall")]),
        buy_dialog, not_enough,
    ])


def skill_shop():
    """Pick a skill, see its price, buy it with diamonds (SkillSelection)."""
    here = ITEMS + "/SkillShop"
    on_skills = lambda op, arg=None: dict(
        {"target": here, "component": "SkillSelection", "operation": op},
        **({"argument": arg} if arg is not None else {}))
    names = ["Bite", "Pounce", "Roar", "Claw storm", "Leap"]
    skills = [button(f"Skill{s}", names[s], (0.5, 0.5), (-560 + 280 * s, 80), (220, 220),
                     [on_skills("checkskillstatus", s)], children=[
                         image("Lock", (0.5, 0.5), (0, 0), (120, 120), sprite="lock",
                               active=s > 0)],
                     extra=[comp("Image", **rect((0.5, 0.5), (-560 + 280 * s, 80), (220, 220)),
                                 colour=[1, 1, 1], fillAmount=1, sprite=f"skill{s}")])
              for s in range(SKILLS)]
    fields = skill_shop_fields()
    return panel("SkillShop", [
        text("Title", "Skills", (0.5, 1), (0, -170), (800, 100), font=60),
        image("DiamondIcon", (1, 1), (-300, -160), (48, 48), colour=(0.4, 0.9, 1),
              sprite="diamond"),
        text("DiamondText", "0", (1, 1), (-160, -160), (200, 60)),
        obj("Skills", children=skills),
        text("SkillPriceText", "", (0.5, 0.5), (0, -120), (400, 70), font=44,
             colour=(0.4, 0.9, 1)),
        button("BuySkillButton", "Buy skill", (0.5, 0.5), (0, -230), (320, 100),
               [on_skills("buyskillbtnclicked")], active=False),
        button("VideoButton", "+500 cash (video)", (1, 0), (-230, 200), (380, 90),
               [on_shop("VideoButtonClicked")]),
        back_button("BackButton", "Back", (0, 1), (130, -80), (200, 90), go(here, ITEMS + "/AnimalShop")),
        # Copied onto this screen at each press short of diamonds; each copy removes itself.
        text("NotEnoughText", "Not enough diamonds", (0.5, 0.5), (0, 300), (700, 70), font=40,
             active=False, colour=(1, 0.3, 0.3), extra=[comp("DestroyScript")]),
    ], colour=(0.08, 0.08, 0.14)) | {"components": [
        comp("ActiveSwitch"),
        comp("SkillSelection", Diamondtext=here + "/DiamondText",
             **{k: v for k, v in fields.items()}),
    ]}


def name_panel():
    """The player's name and flag. Shown with the menu while no name is stored; the profile
    control of the top bar opens it again."""
    here = ITEMS + "/NamePanel"
    on_panel = lambda op, arg=None: dict(
        {"target": here, "component": "EnterNameAndFlagScript", "operation": op},
        **({"argument": arg} if arg is not None else {}))
    flags = [button(f"Flag{i}", "", (0.5, 0.5), (-270 + 180 * i, -20), (140, 100),
                    [on_panel("EnterNamesFlags", i)], children=[
                        image("Mark", (0.5, 0), (0, -12), (120, 10), colour=(1, 0.85, 0.1),
                              active=False)],
                    extra=[comp("Image", **rect((0.5, 0.5), (-270 + 180 * i, -20), (140, 100)),
                                colour=[1, 1, 1], fillAmount=1, sprite=f"flag{i}")])
             for i in range(FLAGS)]
    panel_obj = obj("NamePanel", comps=[
        comp("ActiveSwitch"),
        comp("EnterNameAndFlagScript",
             Flags=[here + f"/Flags/Flag{i}/Mark" for i in range(FLAGS)],
             InputField=here + "/NameField", OKBtn=here + "/OkButton", Handler=MENU),
    ], children=[
        image("Panel", (0.5, 0.5), (0, 0), (1000, 640), colour=(0.1, 0.12, 0.1)),
        text("Title", "Your name and flag", (0.5, 0.5), (0, 250), (900, 90), font=52),
        obj("NameField", comps=[comp("InputField", **rect((0.5, 0.5), (0, 130), (600, 80)),
                                     placeholder="Type your name", characterLimit=16)]),
        obj("Flags", children=flags),
        button("OkButton", "OK", (0.5, 0.5), (-150, -220), (240, 90),
               [on_panel("OkBtnClicked"), close(here)]),
        button("LaterButton", "Later", (0.5, 0.5), (150, -220), (240, 90), [close(here)]),
    ])
    return panel_obj


def menu_screens():
    """The screens under MainMenuItems, in order; later ones lie over earlier ones."""
    return [top_bar(), main_panel(), settings_panel(), controls_panel(), upgrade_panel(),
            bank_panel(),
            animal_shop(), skill_shop(), level_selection(), gift_dialog(), promotions(),
            name_panel(), link_notice()]


def link_notice():
    """Shown for a moment when a link control opens nothing; it hides itself."""
    return image("LinkNotice", (0.5, 0.5), (0, 258), (1000, 80), colour=(0.1, 0.1, 0.1),
                 active=False, extra=[comp("DisabledParticals")], children=[
                     text("Message", "This link cannot be opened on this device.", (0.5, 0.5),
                          (0, 0), (960, 70), font=40, colour=(1, 0.85, 0.4))])


def menu_canvas():
    loading = obj("LoadingPanel", active=False, children=[
        image("Cover", (0.5, 0.5), (0, 0), (1920, 1080), colour=(0, 0, 0)),
        text("LoadingText", "Loading...", (0.5, 0.5), (0, 0), (800, 100), font=56),
    ])
    return obj("Canvas", layer=5, children=[
        intro(),
        obj("MainMenuItems", active=False, children=menu_screens()),
        loading,
    ])


def menu_scene():
    music = obj("MenuMusic", comps=[comp("AudioSource", clip="menu_music", loop=True,
                                         music=True, clipLength=120.0)])
    return {"objects": [camera(), menu_manager(), menu_tiger(), shop_animals(), *cam_points(),
                        music, menu_canvas()]}


def main():
    write(SCENES / "loading.json", ui_looks.finish(loading_scene()))
    write(SCENES / "main_menu.json", ui_looks.finish(menu_scene()))


if __name__ == "__main__":
    main()
