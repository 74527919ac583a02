#!/usr/bin/env python3
"""The settings panel as a person uses it, under Xvfb with real clicks and keys (xdotool).

    settings_check.py VELLICOR SCENES_DIR [PICTURE.png]

From the menu into the settings panel: its texts are drawn; "+" of the music volume shows
90 % and writes settings.toml at once; the controls panel's "Move up" control takes the next
key pressed (I) and writes it to input.toml; its "Turn-in-place steering" control writes
turn_in_place = true. With PICTURE, writes a picture of the settings
panel there. Exits 77 (skipped) only when Xvfb cannot start at all.
"""
import os
import shutil
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_window as cw  # noqa: E402
import ui_check as ui  # noqa: E402

PANEL = "/Canvas/MainMenuItems/SettingsPanel"


def file_has(path, start, seconds=20):
    """Whether the file gets a line that starts with `start` within `seconds`."""
    deadline = time.time() + seconds
    while time.time() < deadline:
        if os.path.exists(path) and any(l.startswith(start) for l in open(path).read().splitlines()):
            return True
        time.sleep(0.2)
    return False


def check(p, home, picture):
    config = os.path.join(home, "config", "vellicor")
    p.scene("MainMenu")
    p.click("/Intro/SkipButton")
    p.click("/NamePanel/LaterButton")
    p.click("/MainPanel/SettingsButton")
    p.control(PANEL + "/ControlsButton")
    time.sleep(1)
    shot = os.path.join(home, "settings.png")
    p.picture(shot)
    img = cw.read_png(shot)
    _, _, texts = ui.read_status(p.status)
    panel_texts = {k: v for k, v in texts.items() if k.startswith(PANEL)}
    for name in ("Title", "Music/Label", "Music/Value", "UiScale/Value"):
        assert PANEL + "/" + name in panel_texts, f"{name} is not shown: {sorted(panel_texts)}"
    for path, box in panel_texts.items():
        c = ui.glyph_coverage(img, box)
        assert c >= 0.01, f"the box of {path} shows no glyphs ({c:.3f})"
    print(f"settings panel: {len(panel_texts)} texts drawn")
    if picture:
        shutil.copyfile(shot, picture)

    p.click(PANEL + "/Music/More")
    assert file_has(os.path.join(config, "settings.toml"),
                    "music_volume = 0.9 "), \
        "settings.toml does not hold the new music volume"
    print("music volume: settings.toml written")

    p.click(PANEL + "/ControlsButton")
    p.click("/ControlsPanel/Keys/ForwardKey")
    time.sleep(1)  # the control shows "press a key"
    p.xdo("key", "i")
    keys = os.path.join(config, "input.toml")
    assert file_has(keys, 'Forward = ["I", "Up"]'), \
        "input.toml does not hold the new key:\n" + open(keys).read() + "\n" + str(ui.read_status(p.status))
    print("Move up rebound to I: input.toml written")

    # The older steering, for those who prefer it: a click turns it on and settings.toml keeps it.
    p.click("/ControlsPanel/SteeringButton")
    assert file_has(os.path.join(config, "settings.toml"), "turn_in_place = true "), \
        "settings.toml does not hold the turn-in-place steering"
    print("turn-in-place steering: settings.toml written")


def main():
    exe, scenes = (os.path.abspath(a) for a in sys.argv[1:3])
    picture = os.path.abspath(sys.argv[3]) if len(sys.argv) > 3 else None
    if shutil.which("xdotool") is None:
        sys.exit("FAIL: xdotool is not installed (scripts/install-deps installs it)")

    def body(display, home):
        p = ui.Player(exe, scenes, display, home, 1280, 720)
        try:
            check(p, home, picture)
        finally:
            p.close()
    return cw.run_check("vellicor-settings-", body)


if __name__ == "__main__":
    sys.exit(main())
