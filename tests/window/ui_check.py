#!/usr/bin/env python3
"""The game's UI as a person sees and uses it, under Xvfb with Mesa's software renderer.

    ui_check.py VELLICOR SCENES_DIR CHECK [OUT_DIR]

CHECK is one of:
  screens  the loading scene, the menu and a level's HUD at 1280 x 720 and 800 x 600, and the
           HUD at UI scale 200 %: every text and control lies on screen, and every shown
           text's box holds glyphs (its pixels differ from the box's background); at 200 %
           the controls are larger
  clicks   real mouse clicks and keys (xdotool): from the menu through the animal shop and the
           level selection into level 1, the opening text skipped and the briefing confirmed;
           then real play: W walks the cub, a mouse drag on the on-screen joystick turns and
           walks it, Esc opens the pause dialog and Esc again resumes. The scene, the controls
           and the cub's place are read from the window's status file
  game     the whole first game by hand: the menu, the name panel put off, the animal shop and
           the skill shop, the level selection, the first run's tutorial, level 1 played by
           keys (W/A/D to walk and turn, Space to bite) to its complete dialog, and Home back
           to the menu
  shots    writes the README's pictures (menu, shop, level) into OUT_DIR by the same clicks
  scales   at UI scales 200 % and 75 %, at 1280 x 720 and 800 x 600: the menu, the settings
           panel, the animal shop, the level selection and level 1's briefing and HUD, reached
           by clicks, each with every text and control on screen; the pictures go to OUT_DIR
           (menu-200-1280x720.png, ...) for a person to look at

Exits 77 (skipped) only when Xvfb cannot start at all.
"""
import math
import os
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_window as cw  # noqa: E402  (the PNG reader and the Xvfb display)

FIELD_TEXTS = {}
STICKS = {}  # the joystick's box by path, from the last status read


def read_status(path):
    """(scene, {path: (x, y, w, h)} of controls, {path: box} of texts and of input fields),
    or None; the joystick's box lands in STICKS. An input field's text follows its path after a tab; it is kept in FIELD_TEXTS."""
    try:
        lines = open(path).read().splitlines()
    except OSError:
        return None
    if len(lines) < 2 or not lines[1].startswith("scene "):
        return None
    buttons, texts = {}, {}
    FIELD_TEXTS.clear()
    STICKS.clear()
    for line in lines[2:]:
        line, _, typed = line.partition("\t")
        parts = line.split(" ", 5)
        if len(parts) == 6:
            box = tuple(float(v) for v in parts[1:5])
            kinds = {"button": buttons, "stick": STICKS}
            kinds.get(parts[0], texts)[parts[5]] = box
            if parts[0] == "field":
                FIELD_TEXTS[parts[5]] = typed
    return lines[1][len("scene "):], buttons, texts


def read_world(path):
    """The cub's place, heading and what the minimap marks and the cub sees, or None:
    {"me": (x, z), "heading": deg, "markers": [(kind, x, z)], "things": [(kind, x, z, marked)]}."""
    try:
        lines = open(path).read().splitlines()
    except OSError:
        return None
    words = lines[0].split() if lines else []
    if len(words) < 8 or words[5] == "none":
        return None
    world = {"me": (float(words[5]), float(words[7])), "heading": None, "markers": [],
             "things": []}
    for line in lines[2:]:
        w = line.split()
        if w[0] == "heading":  # the animal the joystick steers: where it faces, and is
            world["heading"] = float(w[1])
            world["me"] = (float(w[2]), float(w[3]))
        elif w[0] == "marker":
            world["markers"].append((w[1], float(w[2]), float(w[3])))
        elif w[0] == "thing":
            world["things"].append((w[1], float(w[2]), float(w[3]), w[4] == "marked"))
    return world if world["heading"] is not None else None


def glyph_coverage(img, box):
    """Share of the box's pixels that stand out from its most common colour."""
    width, height, rows = img
    x0, y0 = max(0, int(box[0])), max(0, int(box[1]))
    x1, y1 = min(width, int(box[0] + box[2])), min(height, int(box[1] + box[3]))
    counts, pixels = {}, []
    for y in range(y0, y1):
        r = rows[y]
        for x in range(x0, x1):
            p = sum(r[x * 3:x * 3 + 3]) // 3
            pixels.append(p)
            counts[p // 8] = counts.get(p // 8, 0) + 1
    if not pixels:
        return 0.0
    background = max(counts, key=counts.get) * 8 + 4
    return sum(1 for p in pixels if abs(p - background) > 60) / len(pixels)


SCREENS = [  # (name, window arguments)
    ("loading", ["--frames", "150"]),
    ("menu", ["--scene", "MainMenu", "--frames", "240"]),
    ("level", ["--level", "2", "--frames", "700"]),
]


def assert_on_screen(name, w, h, buttons, texts):
    for path, (x, y, bw, bh) in list(buttons.items()) + list(texts.items()):
        assert x >= -1 and y >= -1 and x + bw <= w + 1 and y + bh <= h + 1, \
            f"{name} at {w}x{h}: {path} ({x}, {y}, {bw}x{bh}) leaves the screen"


def check_screens(exe, scenes, display, home):
    controls = {}
    # The level once more at UI scale 200 % (its own settings.toml): on screen, drawn, and its
    # controls larger than at 100 %.
    runs = [(w, h, name, args, None) for w, h in ((1280, 720), (800, 600)) for name, args in SCREENS]
    runs.append((1280, 720, "level", SCREENS[2][1], 2.0))
    for w, h, name, args, ui_scale in runs:
        tag = f"{name}-{w}" + (f"-{int(ui_scale * 100)}" if ui_scale else "")
        run_home = os.path.join(home, tag) if ui_scale else home
        if ui_scale:
            os.makedirs(os.path.join(run_home, "config", "vellicor"))
            with open(os.path.join(run_home, "config", "vellicor", "settings.toml"), "w") as f:
                f.write(f"[display]\nui_scale = {ui_scale}\n")
        shot = os.path.join(home, f"{tag}.png")
        status = os.path.join(home, f"{tag}.txt")
        cmd = [exe, "window", "--width", str(w), "--height", str(h), "--log-level", "error",
               "--profile", os.path.join(home, f"{tag}.db"), "--scenes", scenes,
               "--status-file", status, "--screenshot", shot] + args
        r = subprocess.run(cmd, env=display.env(run_home), cwd=home, capture_output=True,
                           text=True, timeout=420)  # a loaded machine renders slowly
        assert r.returncode == 0, f"{' '.join(cmd)} exited {r.returncode}\n{r.stderr}"
        img = cw.read_png(shot)
        assert (img[0], img[1]) == (w, h), f"{tag}: picture is {img[0]}x{img[1]}"
        state = read_status(status)
        assert state, f"{tag}: no status"
        _, buttons, texts = state
        assert texts, f"{tag} at {w}x{h}: no text shown"
        assert_on_screen(tag, w, h, buttons, texts)
        for path, box in texts.items():
            if path in FIELD_TEXTS and not FIELD_TEXTS[path]:
                continue  # an empty field shows its placeholder, dimmed
            c = glyph_coverage(img, box)
            assert c >= 0.01, f"{tag} at {w}x{h}: the box of {path} shows no glyphs ({c:.3f})"
        controls[tag] = buttons
        print(f"{tag} at {w}x{h}: {len(texts)} texts drawn, {len(buttons)} controls on screen")
    attack = "/Canvas/GameplayButtons/AttackButton"
    normal, large = controls["level-1280"].get(attack), controls["level-1280-200"].get(attack)
    assert normal and large and large[2] > normal[2] * 1.2, \
        f"at UI scale 200 % the attack control is {large}, at 100 % {normal}"


class Player:
    """Drives a running window by real input and reads its status file."""

    def __init__(self, exe, scenes, display, home, w=960, h=540):
        self.status = os.path.join(home, "status.txt")
        self.shot = os.path.join(home, "shot.png")
        self.env = display.env(home)
        self.proc = subprocess.Popen(
            [exe, "window", "--width", str(w), "--height", str(h), "--log-level", "warning",
             "--profile", os.path.join(home, "player.db"), "--scenes", scenes,
             "--status-file", self.status, "--screenshot", self.shot, "--seconds", "300"],
            env=self.env, cwd=home, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.xdo("search", "--sync", "--name", "White Vellicor", "windowfocus", "--sync")

    def xdo(self, *args):
        subprocess.run(["xdotool", *args], env=self.env, check=False, capture_output=True,
                       timeout=30)

    def wait(self, what, test, seconds=90):
        deadline = time.time() + seconds
        while time.time() < deadline:
            assert self.proc.poll() is None, f"the window closed while waiting for {what}"
            state = read_status(self.status)
            if state:
                found = test(*state)
                if found:
                    return found
            time.sleep(0.2)
        state = read_status(self.status)
        raise AssertionError(f"no {what} within {seconds} s; the window shows {state}")

    def control(self, suffix, seconds=90):
        def find(scene, buttons, texts):
            for path, box in buttons.items():
                if path.endswith(suffix):
                    return box
            return None
        return self.wait(f"control {suffix}", find, seconds)

    def click(self, suffix, seconds=90):
        x, y, w, h = self.control(suffix, seconds)
        self.xdo("mousemove", str(int(x + w / 2)), str(int(y + h / 2)))
        time.sleep(0.15)
        self.xdo("click", "1")
        print(f"clicked {suffix}")
        time.sleep(0.4)

    def field(self, suffix, seconds=90):
        """Clicks an input field (its box is reported as a text line's when it shows text)."""
        def find(scene, buttons, texts):
            for path, box in texts.items():
                if path.endswith(suffix):
                    return box
            return None
        x, y, w, h = self.wait(f"field {suffix}", find, seconds)
        self.xdo("mousemove", str(int(x + w / 2)), str(int(y + h / 2)))
        time.sleep(0.15)
        self.xdo("click", "1")
        time.sleep(0.4)

    def picture(self, to):
        """F12, then waits for the window to write the picture; copies it to `to`."""
        before = os.path.getmtime(self.shot) if os.path.exists(self.shot) else 0
        self.xdo("key", "F12")
        deadline = time.time() + 30
        while time.time() < deadline:
            if os.path.exists(self.shot) and os.path.getmtime(self.shot) != before:
                time.sleep(0.2)
                shutil.copyfile(self.shot, to)
                print(f"picture: {to}")
                return
            time.sleep(0.1)
        raise AssertionError("F12 wrote no picture")

    def world(self):
        return read_world(self.status)

    def shows(self, suffix):
        """The box of a shown control whose path ends with `suffix`, or None (no waiting)."""
        state = read_status(self.status)
        if state:
            for path, box in state[1].items():
                if path.endswith(suffix):
                    return box
        return None

    def press_at(self, box):
        self.xdo("mousemove", str(int(box[0] + box[2] / 2)), str(int(box[1] + box[3] / 2)))
        time.sleep(0.15)
        self.xdo("click", "1")
        time.sleep(0.4)

    def hold(self, keys):
        """Holds exactly `keys` down (xdotool key names), letting the others go."""
        held = getattr(self, "held", set())
        for k in sorted(held - set(keys)):
            self.xdo("keyup", k)
        for k in sorted(set(keys) - held):
            self.xdo("keydown", k)
        self.held = set(keys)

    def scene(self, name, seconds=90):
        self.wait(f"scene {name}", lambda scene, b, t: scene == name, seconds)

    def close(self):
        self.hold(())
        self.proc.terminate()
        try:
            self.proc.wait(timeout=20)
        except subprocess.TimeoutExpired:
            self.proc.kill()


def play_into_level(p, shots=None):
    """From the loading scene into a running level 1; with `shots` (a folder), pictures of the
    menu, the animal shop and the level on the way."""
    def shot(name, ready):
        if shots:
            p.control(ready)
            time.sleep(1.5)  # let the camera and the texts settle
            p.picture(os.path.join(shots, name))
    p.scene("MainMenu")
    p.click("/Intro/SkipButton")
    # A fresh profile asks for the player's name and flag: typed, picked, confirmed.
    p.field("/NamePanel/NameField")
    p.xdo("type", "--delay", "60", "Zoe")
    p.wait("the typed name in its field",
           lambda scene, b, t: FIELD_TEXTS.get("/Canvas/MainMenuItems/NamePanel/NameField") == "Zoe")
    p.click("/NamePanel/Flags/Flag1")
    p.click("/NamePanel/OkButton")
    shot("ui-menu.png", "/MainPanel/PlayButton")
    p.click("/MainPanel/PlayButton")
    shot("ui-shop.png", "/AnimalShop/SelectButton")
    p.click("/AnimalShop/SelectButton")
    p.click("/Levels/Level01")
    p.scene("Tiger Scene")
    p.click("/BlackScreenText/SkipButton")
    # The briefing's OK, confirmed with the keyboard as a player may: Enter presses a dialog's
    # only control.
    p.control("/ObjectiveDialog/OkButton")
    p.xdo("key", "Return")
    p.control("/GameplayButtons/AttackButton")
    print("level 1 runs: the attack control is on screen")
    if shots:
        p.xdo("keydown", "w")
        time.sleep(2)
        p.xdo("keyup", "w")
        p.xdo("key", "1")  # the first skill: its control shows the cool-down's sweep
        time.sleep(3)
    shot("ui-level.png", "/GameplayButtons/AttackButton")


def moved(a, b):
    return math.hypot(a[0] - b[0], a[1] - b[1])


def real_play(p):
    """Keys, the on-screen joystick and Esc in a running level."""
    start = p.wait("the cub", lambda *_: p.world())["me"]
    p.hold(["w"])
    p.wait("the cub walking on W", lambda *_: moved(p.world()["me"], start) > 1.5, 30)
    p.hold(())
    print("W walks the cub")
    # A drag on the joystick, up and to the right: the cub turns and walks.
    x, y, w, h = p.wait("the joystick", lambda s, b, t: STICKS.get(
        "/Canvas/GameplayButtons/Joystick"), 30)
    cx, cy = int(x + w / 2), int(y + h / 2)
    before = p.world()
    p.xdo("mousemove", str(cx), str(cy))
    time.sleep(0.15)
    p.xdo("mousedown", "1")
    time.sleep(0.15)
    p.xdo("mousemove", str(int(cx + w * 0.25)), str(int(cy - h * 0.35)))
    try:
        p.wait("the cub turning and walking on the joystick", lambda *_: (
            moved(p.world()["me"], before["me"]) > 1.5
            and abs((p.world()["heading"] - before["heading"] + 180) % 360 - 180) > 5), 30)
    finally:
        p.xdo("mouseup", "1")
    print("the joystick drag turns and walks the cub")
    p.xdo("key", "Escape")
    p.control("/PauseDialog/ResumeButton", 30)
    p.xdo("key", "Escape")  # Esc presses the dialog's back control: Resume
    p.wait("the pause dialog closing", lambda s, b, t: not any(
        path.endswith("/PauseDialog/ResumeButton") for path in b), 30)
    p.control("/GameplayButtons/AttackButton", 30)
    print("Esc pauses and resumes")


def check_clicks(exe, scenes, display, home):
    p = Player(exe, scenes, display, home)
    try:
        play_into_level(p)
        real_play(p)
    finally:
        p.close()


def wrap(deg):
    return (deg + 180) % 360 - 180


def aim(world):
    """Where a player heads: the prey the minimap marks, else a wild animal in sight (the fox
    at the den), else a goal; (x, z, is_animal) or None."""
    me = world["me"]

    def nearest(points):
        return min(points, key=lambda q: moved(q, me)) if points else None
    prey = nearest([(x, z) for kind, x, z in world["markers"] if kind == "prey"])
    if prey:
        return prey + (True,)
    animal = nearest([(x, z) for kind, x, z, _ in world["things"] if kind == "animal"])
    if animal:
        return animal + (True,)
    goal = nearest([(x, z) for kind, x, z in world["markers"] if kind == "goal"]
                   + [(x, z) for kind, x, z, _ in world["things"] if kind == "goal"])
    return goal + (False,) if goal else None


def hunt(p, seconds):
    """Plays the running level by keys until its complete dialog shows: turns towards the aim
    with A/D, walks with W (sprints with Shift to catch up), bites with Space when close."""
    deadline = time.time() + seconds
    last_bite = 0
    while time.time() < deadline:
        assert p.proc.poll() is None, "the window closed during play"
        if p.shows("/CompleteDialog/HomeButton"):
            p.hold(())
            return
        assert not p.shows("/FailDialog/HomeButton"), "level 1 failed"
        world = p.world()
        target = aim(world) if world else None
        if not target:
            p.hold(["w", "d"])  # nothing in sight: walk on, looking around
            time.sleep(0.1)
            continue
        tx, tz, animal = target
        (mx, mz), heading = world["me"], world["heading"]
        dist = moved((tx, tz), (mx, mz))
        error = wrap(math.degrees(math.atan2(tx - mx, tz - mz)) - heading)
        keys = []
        if error > 6:
            keys.append("d")
        elif error < -6:
            keys.append("a")
        # Close by, turn first: walking on would circle the prey.
        if abs(error) < (25 if dist < 4 else 70) and not (animal and dist < 0.6):
            keys.append("w")
            if animal and dist > 2.5 and abs(error) < 30:
                keys.append("shift")  # sprint to catch up
        p.hold(keys)
        if animal and dist < 1.6 and abs(error) < 40 and time.time() - last_bite > 0.4:
            p.xdo("key", "space")
            last_bite = time.time()
        time.sleep(0.08)
    raise AssertionError(f"level 1 not complete within {seconds} s; the cub sees {p.world()}")


def check_game(exe, scenes, display, home):
    p = Player(exe, scenes, display, home)
    started = time.time()
    try:
        p.scene("MainMenu")
        p.click("/Intro/SkipButton")
        p.click("/NamePanel/LaterButton")  # a stored name would skip the first run's tutorial
        p.click("/MainPanel/PlayButton")
        p.click("/AnimalPicks/Animal2")  # look at another animal, and the skill shop
        p.click("/AnimalShop/SkillsButton")
        p.click("/SkillShop/Skills/Skill1")
        p.click("/SkillShop/BackButton")
        p.click("/AnimalPicks/Animal1")
        p.click("/AnimalShop/SelectButton")
        p.click("/Levels/Level01")
        p.scene("Tiger Scene")
        # The first run's tutorial: each prompt confirmed, then the level loads again.
        for step in range(5):
            p.click("/TutorialUI/OkButton", 120)
            print(f"tutorial prompt {step + 1} confirmed")
        p.click("/BlackScreenText/SkipButton", 120)
        p.control("/ObjectiveDialog/OkButton", 60)
        p.xdo("key", "Return")
        p.control("/GameplayButtons/AttackButton", 30)
        print("level 1 runs")
        hunt(p, 240)
        print(f"level 1 complete after {time.time() - started:.0f} s")
        p.click("/CompleteDialog/HomeButton")
        p.scene("MainMenu", 60)
        # Still nameless, the player is asked for a name again: put off once more.
        deadline = time.time() + 60
        while not p.shows("/MainPanel/PlayButton"):
            assert time.time() < deadline, f"no main menu; the window shows {read_status(p.status)}"
            for control in ("/Intro/SkipButton", "/NamePanel/LaterButton"):
                box = p.shows(control)
                if box:
                    p.press_at(box)
            time.sleep(0.2)
        print(f"back in the menu after {time.time() - started:.0f} s")
    finally:
        p.close()


def take_shots(exe, scenes, display, home, out):
    os.makedirs(out, exist_ok=True)
    p = Player(exe, scenes, display, home, 1280, 720)
    try:
        play_into_level(p, out)
    finally:
        p.close()


def scale_tour(p, w, h, scale, out):
    """The menu's screens and a level at one UI scale: a picture of each, all on screen."""
    def shot(name, ready):
        p.control(ready)
        time.sleep(1.5)  # let the camera and the texts settle
        to = os.path.join(out, f"{name}-{scale}-{w}x{h}.png")
        p.picture(to)
        _, buttons, texts = read_status(p.status)
        assert_on_screen(f"{name} at {scale} %", w, h, buttons, texts)
    p.scene("MainMenu")
    p.click("/Intro/SkipButton")
    p.field("/NamePanel/NameField")  # a name skips the first run's tutorial
    p.xdo("type", "--delay", "60", "Zoe")
    p.click("/NamePanel/Flags/Flag1")
    shot("name", "/NamePanel/OkButton")
    p.click("/NamePanel/OkButton")
    shot("menu", "/MainPanel/PlayButton")
    p.click("/MainPanel/SettingsButton")
    shot("settings", "/SettingsPanel/ControlsButton")
    p.click("/SettingsPanel/BackButton")
    p.click("/MainPanel/PlayButton")
    shot("shop", "/AnimalShop/SelectButton")
    p.click("/AnimalShop/SelectButton")
    shot("levels", "/Levels/Level01")
    p.click("/Levels/Level01")
    p.scene("Tiger Scene")
    p.click("/BlackScreenText/SkipButton")
    shot("briefing", "/ObjectiveDialog/OkButton")
    p.xdo("key", "Return")
    p.xdo("keydown", "w")
    time.sleep(2)
    p.xdo("keyup", "w")
    shot("hud", "/GameplayButtons/AttackButton")


def take_scale_shots(exe, scenes, display, home, out):
    os.makedirs(out, exist_ok=True)
    for w, h in ((1280, 720), (800, 600)):
        for scale in (200, 75):
            run = os.path.join(home, f"{w}x{h}-{scale}")
            config = os.path.join(run, "config", "vellicor")
            os.makedirs(config)
            with open(os.path.join(config, "settings.toml"), "w") as f:
                f.write(f"[display]\nui_scale = {scale / 100}\n")
            p = Player(exe, scenes, display, run, w, h)
            try:
                scale_tour(p, w, h, scale, out)
            finally:
                p.close()
            print(f"UI scale {scale} % at {w}x{h}: every screen on screen")


def main():
    exe, scenes, check = sys.argv[1:4]
    exe, scenes = os.path.abspath(exe), os.path.abspath(scenes)  # the window runs elsewhere
    if check in ("clicks", "game", "shots", "scales") and shutil.which("xdotool") is None:
        sys.exit("FAIL: xdotool is not installed (scripts/install-deps installs it)")
    checks = {"screens": check_screens, "clicks": check_clicks, "game": check_game,
              "shots": lambda *a: take_shots(*a, os.path.abspath(sys.argv[4])),
              "scales": lambda *a: take_scale_shots(*a, os.path.abspath(sys.argv[4]))}
    if check not in checks:
        sys.exit(f"unknown check {check}")
    return cw.run_check("vellicor-ui-", lambda d, h: checks[check](exe, scenes, d, h))


if __name__ == "__main__":
    sys.exit(main())
