#!/usr/bin/env python3
"""The game's UI as a person sees and uses it, under Xvfb with Mesa's software renderer.

    ui_check.py VELLICOR SCENES_DIR CHECK [OUT_DIR]

CHECK is one of:
  screens  the loading scene, the menu and a level's HUD at 1280 x 720 and 800 x 600: every
           text and control lies on screen, and every shown text's box holds glyphs (its
           pixels differ from the box's background)
  clicks   real mouse clicks and keys (xdotool): from the menu through the animal shop and the
           level selection into level 1, the opening text skipped and the briefing confirmed;
           the scene and the controls are read from the window's status file
  shots    writes the README's pictures (menu, shop, level) into OUT_DIR by the same clicks

Exits 77 (skipped) only when Xvfb cannot start at all.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_window as cw  # noqa: E402  (the PNG reader and the Xvfb display)

SKIP = 77
FIELD_TEXTS = {}


def read_status(path):
    """(scene, {path: (x, y, w, h)} of controls, {path: box} of texts and of input fields),
    or None. An input field's text follows its path after a tab; it is kept in FIELD_TEXTS."""
    try:
        lines = open(path).read().splitlines()
    except OSError:
        return None
    if len(lines) < 2 or not lines[1].startswith("scene "):
        return None
    buttons, texts = {}, {}
    FIELD_TEXTS.clear()
    for line in lines[2:]:
        line, _, typed = line.partition("\t")
        parts = line.split(" ", 5)
        if len(parts) == 6:
            box = tuple(float(v) for v in parts[1:5])
            (buttons if parts[0] == "button" else texts)[parts[5]] = box
            if parts[0] == "field":
                FIELD_TEXTS[parts[5]] = typed
    return lines[1][len("scene "):], buttons, texts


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


def check_screens(exe, scenes, display, home):
    for w, h in ((1280, 720), (800, 600)):
        for name, args in SCREENS:
            shot = os.path.join(home, f"{name}-{w}.png")
            status = os.path.join(home, f"{name}-{w}.txt")
            cmd = [exe, "window", "--width", str(w), "--height", str(h), "--log-level", "error",
                   "--profile", os.path.join(home, f"{name}-{w}.db"), "--scenes", scenes,
                   "--status-file", status, "--screenshot", shot] + args
            r = subprocess.run(cmd, env=display.env(home), cwd=home, capture_output=True,
                               text=True, timeout=240)
            assert r.returncode == 0, f"{' '.join(cmd)} exited {r.returncode}\n{r.stderr}"
            img = cw.read_png(shot)
            assert (img[0], img[1]) == (w, h), f"{name}: picture is {img[0]}x{img[1]}"
            state = read_status(status)
            assert state, f"{name}: no status"
            _, buttons, texts = state
            assert texts, f"{name} at {w}x{h}: no text shown"
            for path, (x, y, bw, bh) in list(buttons.items()) + list(texts.items()):
                assert x >= -1 and y >= -1 and x + bw <= w + 1 and y + bh <= h + 1, \
                    f"{name} at {w}x{h}: {path} ({x}, {y}, {bw}x{bh}) leaves the screen"
            for path, box in texts.items():
                if path in FIELD_TEXTS and not FIELD_TEXTS[path]:
                    continue  # an empty field shows its placeholder, dimmed
                c = glyph_coverage(img, box)
                assert c >= 0.01, f"{name} at {w}x{h}: the box of {path} shows no glyphs ({c:.3f})"
            print(f"{name} at {w}x{h}: {len(texts)} texts drawn, {len(buttons)} controls on screen")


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

    def scene(self, name, seconds=90):
        self.wait(f"scene {name}", lambda scene, b, t: scene == name, seconds)

    def close(self):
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
    shot("ui-level.png", "/GameplayButtons/AttackButton")


def check_clicks(exe, scenes, display, home):
    p = Player(exe, scenes, display, home)
    try:
        play_into_level(p)
    finally:
        p.close()


def main():
    exe, scenes, check = sys.argv[1:4]
    if check in ("clicks", "shots") and shutil.which("xdotool") is None:
        sys.exit("FAIL: xdotool is not installed (scripts/install-deps installs it)")
    display = cw.Display()
    if display.proc is None:
        print("SKIPPED: Xvfb cannot start here (install xvfb: scripts/install-deps)")
        return SKIP
    home = tempfile.mkdtemp(prefix="vellicor-ui-")
    try:
        if check == "screens":
            check_screens(exe, scenes, display, home)
        elif check == "clicks":
            check_clicks(exe, scenes, display, home)
        elif check == "shots":
            out = os.path.abspath(sys.argv[4])
            os.makedirs(out, exist_ok=True)
            p = Player(exe, scenes, display, home, 1280, 720)
            try:
                play_into_level(p, out)
            finally:
                p.close()
        else:
            sys.exit(f"unknown check {check}")
    except AssertionError as e:
        print(f"FAIL: {e}")
        return 1
    finally:
        display.close()
        shutil.rmtree(home, ignore_errors=True)
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
