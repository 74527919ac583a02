#!/usr/bin/env python3
"""Takes the README's pictures of the world under Xvfb (Mesa's software renderer).

    scripts/world_pictures.py [VELLICOR] [OUT_DIR]

VELLICOR defaults to build/vellicor, OUT_DIR to docs/images. Every picture is a fixed-frame
run of the window (one game step per frame, a seeded game), so the same build takes the same
pictures:

  level.png    level 2 at 10 s: the cub with its family, a rabbit ahead in the woods
  hunt.png     level 2 played by the bot: the cub closes in on a rabbit
  fight.png    level 1: the fox that prowls the den runs at the idle cub
  bite.png     level 2 played by the bot: the cub's bite lands, the rabbit falls, coins pop up
  kill.png     the same half a second later: the rabbit lies, its coins fly to the cash icon
  animals.png  the test gallery: every wild animal kind and the five cubs by skin
  menu.png     the menu scene behind its screens: the player's animal on its stand
"""
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(ROOT, "tests", "window"))
import check_window as cw  # noqa: E402  (the tests' Xvfb and PNG helpers)

GALLERY = os.path.join(ROOT, "tests", "window", "scenes")

# name: (window arguments beyond the size and profile, scenes folder)
PICTURES = {
    "level.png": (["--level", "2", "--frames", "600"], None),
    "hunt.png": (["--level", "2", "--autoplay", "--frames", "500"], None),
    "fight.png": (["--level", "1", "--frames", "1200"], None),
    "bite.png": (["--level", "2", "--autoplay", "--frames", "524"], None),
    "kill.png": (["--level", "2", "--autoplay", "--frames", "560"], None),
    "animals.png": (["--scene", "Gallery", "--frames", "20"], GALLERY),
    "menu.png": (["--scene", "MainMenu", "--frames", "120"], None),
}


def main():
    exe = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "vellicor"))
    out = os.path.abspath(sys.argv[2] if len(sys.argv) > 2 else os.path.join(ROOT, "docs", "images"))
    only = set(sys.argv[3:])
    display = cw.Display()
    if display.proc is None:
        sys.exit("world_pictures: Xvfb cannot start (scripts/install-deps installs it)")
    os.makedirs(out, exist_ok=True)
    home = tempfile.mkdtemp(prefix="vellicor-pictures-")
    try:
        for name, (args, scenes) in PICTURES.items():
            if only and name not in only:
                continue
            path = os.path.join(out, name)
            cmd = [exe, "window", "--width", "1280", "--height", "720", "--log-level", "warning",
                   "--profile", os.path.join(home, name + ".db"),
                   "--scenes", scenes or os.path.join(ROOT, "scenes"), "--screenshot", path] + args
            r = subprocess.run(cmd, env=display.env(home), cwd=home, capture_output=True, text=True)
            if r.returncode != 0:
                sys.exit(f"world_pictures: {' '.join(cmd)} exited {r.returncode}\n{r.stderr}")
            print(f"{path}: {' '.join(args)}")
    finally:
        display.close()
        shutil.rmtree(home, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
