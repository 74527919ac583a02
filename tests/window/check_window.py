#!/usr/bin/env python3
"""What a person sees in the window, checked under Xvfb with Mesa's software renderer.

    check_window.py VELLICOR SCENES_DIR TEST_SCENES_DIR CHECK

CHECK is one of:
  level    a level at its start and after 10 s of play is not blank, has sky at the top and
           ground at the bottom, the player's cub in front of the camera covers pixels of its
           skin, and two runs with the same seed give identical pictures
  animals  the gallery scene: each animal in front of the camera covers pixels of its colour;
           a model file that is missing is reported once, with where it was looked for
  keys     real key presses (xdotool) move the player's animal; held Shift+W runs at least
           1.6 times as fast as W alone
  notices  a profile that cannot be saved and a menu scene that cannot be loaded are told on
           the screen, over the game, and the run exits 1 saying why
  terminal the terminal stays quiet: the game's log lines and the sound library's device
           probe go to the log file

Exits 77 (skipped) only when Xvfb cannot start at all.
"""
import os
import shutil
import sqlite3
import struct
import subprocess
import sys
import tempfile
import time
import zlib

SKIP = 77
W, H = 640, 360


def read_png(path):
    """Decodes an 8-bit RGB PNG (what the window writes) into (width, height, rows)."""
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    at, idat, width, height = 8, b"", 0, 0
    while at < len(data):
        n, tag = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + n]
        if tag == b"IHDR":
            width, height, depth, ctype = struct.unpack(">IIBB", body[:10])
            assert depth == 8 and ctype == 2, "expected 8-bit RGB"
        elif tag == b"IDAT":
            idat += body
        at += 12 + n
    raw = zlib.decompress(idat)
    stride = width * 3
    rows, prev = [], bytearray(stride)
    for y in range(height):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            a = line[x - 3] if x >= 3 else 0
            b = prev[x]
            c = prev[x - 3] if x >= 3 else 0
            if f == 1:
                line[x] = (line[x] + a) & 255
            elif f == 2:
                line[x] = (line[x] + b) & 255
            elif f == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        prev = line
    return width, height, rows


def band_mean(img, y0, y1, x0=0, x1=None):
    width, height, rows = img
    x1 = 1.0 if x1 is None else x1
    s, n = [0, 0, 0], 0
    for y in range(int(y0 * height), int(y1 * height)):
        r = rows[y]
        for x in range(int(x0 * width), int(x1 * width), 2):
            for k in range(3):
                s[k] += r[x * 3 + k]
            n += 1
    return [v / n for v in s]


def spread(img):
    width, height, rows = img
    vals = [sum(rows[y][x * 3:x * 3 + 3]) for y in range(0, height, 7) for x in range(0, width, 7)]
    mean = sum(vals) / len(vals)
    return (sum((v - mean) ** 2 for v in vals) / len(vals)) ** 0.5


def count_near(img, box, colour, tolerance):
    """Pixels in box (fractions x0, y0, x1, y1) within `tolerance` of an RGB colour."""
    width, height, rows = img
    x0, y0, x1, y1 = box
    n = 0
    for y in range(int(y0 * height), int(y1 * height)):
        r = rows[y]
        for x in range(int(x0 * width), int(x1 * width)):
            p = r[x * 3:x * 3 + 3]
            if all(abs(p[k] - colour[k]) <= tolerance for k in range(3)):
                n += 1
    return n


class Display:
    """One Xvfb server for the whole check."""

    def __init__(self):
        self.proc = None
        xvfb = shutil.which("Xvfb")
        if xvfb is None:
            return
        # Xvfb picks a free display itself and writes its number to the pipe.
        read, write = os.pipe()
        self.proc = subprocess.Popen([xvfb, "-displayfd", str(write), "-screen", "0", "1280x720x24",
                                      "-nolisten", "tcp"], pass_fds=(write,),
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        number = b""
        deadline = time.time() + 20
        while time.time() < deadline and not number.endswith(b"\n"):
            chunk = os.read(read, 16)
            if not chunk:
                break
            number += chunk
        os.close(read)
        if not number.strip().isdigit():
            self.proc.kill()
            self.proc = None
            return
        self.display = ":" + number.strip().decode()

    def env(self, home):
        e = dict(os.environ)
        e.update(DISPLAY=self.display, XDG_CONFIG_HOME=os.path.join(home, "config"),
                 XDG_DATA_HOME=os.path.join(home, "data"), XDG_STATE_HOME=os.path.join(home, "state"),
                 LIBGL_ALWAYS_SOFTWARE="1")
        return e

    def close(self):
        if self.proc:
            self.proc.terminate()
            self.proc.wait()


def run_window(exe, display, home, args, timeout=240):
    cmd = [exe, "window", "--width", str(W), "--height", str(H), "--log-level", "warning"] + args
    r = subprocess.run(cmd, env=display.env(home), cwd=home, capture_output=True, text=True, timeout=timeout)
    if r.returncode != 0:
        sys.exit(f"FAIL: {' '.join(cmd)} exited {r.returncode}\n{r.stdout}\n{r.stderr}")
    return r


def check_level(exe, scenes, display, home):
    shots = {}
    # "start" waits past the opening text and the briefing, which the UI draws over the world.
    for name, frames, profile in (("start", 240, "a.db"), ("play", 600, "b.db"), ("again", 240, "c.db")):
        path = os.path.join(home, name + ".png")
        run_window(exe, display, home, ["--profile", os.path.join(home, profile), "--scenes", scenes,
                                        "--level", "2", "--frames", str(frames), "--screenshot", path])
        shots[name] = path
    for name in ("start", "play"):
        img = read_png(shots[name])
        assert img[0] == W and img[1] == H, f"{name}: picture is {img[0]}x{img[1]}"
        s = spread(img)
        assert s > 12, f"{name}: the picture is nearly uniform (spread {s:.1f}): blank?"
        sky = band_mean(img, 0.0, 0.12)
        ground = band_mean(img, 0.85, 1.0)
        assert sky[2] > sky[0] + 20 and sky[2] > 150, f"{name}: top band {sky} is not sky"
        assert ground[1] > ground[2] + 15, f"{name}: bottom band {ground} is not ground"
        print(f"{name}: spread {s:.1f}, sky {[round(v) for v in sky]}, ground {[round(v) for v in ground]}")
    # The orbit camera keeps the cub (amber skin, drawn from its model) in the lower middle
    # of the view; none of that orange is in the sky.
    img = read_png(shots["play"])
    cub = count_near(img, CUB_BOX, CUB_COLOUR, 45)
    assert cub >= 60, f"play: only {cub} pixels of the cub's orange {CUB_COLOUR} where it stands"
    sky = count_near(img, (0.3, 0.0, 0.7, 0.25), CUB_COLOUR, 45)
    assert sky < 5, f"play: the cub's orange in the sky ({sky} pixels)"
    print(f"play: the cub covers {cub} pixels of its orange")
    a, b = open(shots["start"], "rb").read(), open(shots["again"], "rb").read()
    assert read_png(shots["start"])[2] == read_png(shots["again"])[2], "two runs with the same seed differ"
    print("two runs with the same seed: identical pictures", len(a) == len(b))


# The player's cub in level 2 (skin "tiger_cub_amber"): where it stands in the picture, its colour.
CUB_BOX = (0.44, 0.52, 0.56, 0.72)
CUB_COLOUR = (240, 135, 35)

# The gallery scene's animals in front of the camera: (name, box of the picture, colour).
GALLERY = [
    ("fox", (0.46, 0.45, 0.54, 0.6), (225, 107, 31)),
    ("pig", (0.82, 0.42, 0.95, 0.6), (235, 158, 158)),
    ("sheep", (0.70, 0.42, 0.82, 0.6), (240, 238, 230)),
    ("bear", (0.05, 0.38, 0.2, 0.6), (92, 56, 31)),
]


def check_animals(exe, test_scenes, display, home):
    path = os.path.join(home, "gallery.png")
    r = run_window(exe, display, home, ["--profile", os.path.join(home, "g.db"), "--scenes", test_scenes,
                                        "--scene", "Gallery", "--frames", "20", "--screenshot", path])
    # The gallery's "Missing" box (under the ground: drawn, never seen) names a model that has no
    # file: one warning says which and where.
    said = [line for line in (r.stdout + r.stderr).splitlines() if "no_such_model" in line]
    assert len(said) == 1, f"the missing model was reported {len(said)} times: {said}"
    assert os.path.join("models", "no_such_model.glb") in said[0], f"no place in: {said[0]}"
    print(f"missing model: {said[0]}")
    img = read_png(path)
    for name, box, colour in GALLERY:
        n = count_near(img, box, colour, 45)
        assert n >= 40, f"{name}: only {n} pixels of its colour {colour} where it stands"
        print(f"{name}: {n} pixels of its colour")
    # The same boxes elsewhere hold none of the fox's orange: the test sees the animals.
    empty = count_near(img, (0.3, 0.05, 0.7, 0.2), GALLERY[0][2], 45)
    assert empty < 5, f"fox colour in the sky: {empty} pixels"


def check_keys(exe, scenes, display, home):
    if shutil.which("xdotool") is None:
        sys.exit("FAIL: xdotool is not installed (scripts/install-deps installs it)")
    status = os.path.join(home, "status.txt")
    env = display.env(home)
    proc = subprocess.Popen([exe, "window", "--width", str(W), "--height", str(H), "--log-level", "warning",
                             "--profile", os.path.join(home, "k.db"), "--scenes", scenes, "--level", "5",
                             "--status-file", status, "--seconds", "60"],
                            env=env, cwd=home, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)

    def position():
        for _ in range(100):
            try:
                words = open(status).read().split()
                return float(words[5]), float(words[7]), float(words[3])
            except (OSError, IndexError, ValueError):
                time.sleep(0.1)
        return None

    def xdo(*args):
        subprocess.run(["xdotool", *args], env=env, check=False, capture_output=True, timeout=20)

    try:
        deadline = time.time() + 60
        while not os.path.exists(status) and time.time() < deadline and proc.poll() is None:
            time.sleep(0.2)
        assert os.path.exists(status), "the window never wrote its status file"
        xdo("search", "--sync", "--name", "White Vellicor", "windowfocus", "--sync")
        # Confirm the briefing with Enter the way a player does, until the level runs.
        start = None
        for _ in range(40):
            xdo("search", "--name", "White Vellicor", "windowfocus")
            xdo("key", "Return")
            time.sleep(0.5)
            p0 = position()
            xdo("keydown", "w")
            time.sleep(0.8)
            xdo("keyup", "w")
            p1 = position()
            if p0 and p1 and abs(p1[0] - p0[0]) + abs(p1[1] - p0[1]) > 0.5:
                start = (p0, p1)
                break
        assert start is not None, "holding W never moved the animal"
        (x0, z0, _), (x1, z1, _) = start
        print(f"W held: the animal moved from ({x0:.2f}, {z0:.2f}) to ({x1:.2f}, {z1:.2f})")
        # The animal faces north at the start of a level: forward is +z.
        assert z1 > z0, "W moved the animal backwards"
        p0 = position()
        xdo("keydown", "s")
        time.sleep(0.8)
        xdo("keyup", "s")
        p1 = position()
        assert p1[1] < p0[1] - 0.3, f"S did not move the animal back ({p0} -> {p1})"
        print(f"S held: back from z {p0[1]:.2f} to {p1[1]:.2f}")
        # Sprint: W alone, then Shift with it, each measured once the animal is up to speed,
        # over the same span of game time.
        def speed_over(seconds):
            a = position()
            time.sleep(seconds)
            b = position()
            span = b[2] - a[2]
            assert span > 0.5, f"the game ran only {span:.2f} s in {seconds} s"
            return ((b[0] - a[0]) ** 2 + (b[1] - a[1]) ** 2) ** 0.5 / span
        xdo("keydown", "w")
        time.sleep(0.6)
        walk = speed_over(1.5)
        xdo("keydown", "shift")
        time.sleep(0.6)
        sprint = speed_over(1.5)
        xdo("keyup", "shift")
        xdo("keyup", "w")
        print(f"W held: {walk:.2f} units/s; Shift+W held: {sprint:.2f} units/s ({sprint / walk:.2f}x)")
        assert walk > 3, f"W alone ran at only {walk:.2f} units/s"
        assert sprint >= 1.6 * walk, f"Shift+W ran {sprint / walk:.2f}x as fast as W alone, not 1.6x"
    finally:
        proc.terminate()
        try:
            proc.wait(timeout=20)
        except subprocess.TimeoutExpired:
            proc.kill()


def check_bite(exe, scenes, display, home):
    """Space bites as the Attack key: the cub, standing still with nothing near, lunges a short
    step forward (read from --status-file)."""
    if shutil.which("xdotool") is None:
        sys.exit("FAIL: xdotool is not installed (scripts/install-deps installs it)")
    status = os.path.join(home, "status.txt")
    env = display.env(home)
    proc = subprocess.Popen([exe, "window", "--width", str(W), "--height", str(H), "--log-level", "warning",
                             "--profile", os.path.join(home, "b.db"), "--scenes", scenes,
                             "--level", "5", "--status-file", status, "--seconds", "60"],
                            env=env, cwd=home, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)

    def z():
        for _ in range(100):
            try:
                return float(open(status).read().split()[7])
            except (OSError, IndexError, ValueError):
                time.sleep(0.1)
        return None

    def xdo(*args):
        subprocess.run(["xdotool", *args], env=env, check=False, capture_output=True, timeout=20)

    try:
        deadline = time.time() + 60
        while not os.path.exists(status) and time.time() < deadline and proc.poll() is None:
            time.sleep(0.2)
        assert os.path.exists(status), "the window never wrote its status file"
        lunged = None
        for _ in range(40):
            xdo("search", "--name", "White Vellicor", "windowfocus")
            xdo("key", "Return")  # the briefing, until the level runs
            time.sleep(0.5)
            z0 = z()
            xdo("keydown", "space")
            time.sleep(0.1)
            xdo("keyup", "space")
            time.sleep(0.6)
            z1 = z()
            if z0 is not None and z1 is not None and z1 - z0 > 0.3:
                lunged = (z0, z1)
                break
        assert lunged is not None, "Space never made the animal lunge"
        print(f"Space: the animal lunged from z {lunged[0]:.2f} to {lunged[1]:.2f}")
        # A lunge is short: a step of the animal's size, not a walk.
        assert lunged[1] - lunged[0] < 1.5, f"the lunge went {lunged[1] - lunged[0]:.2f} m"
    finally:
        proc.terminate()
        try:
            proc.wait(timeout=20)
        except subprocess.TimeoutExpired:
            proc.kill()


def run_check(prefix, body):
    """Runs body(display, home) on a fresh Xvfb display and home folder; returns the exit code."""
    display = Display()
    if display.proc is None:
        print("SKIPPED: Xvfb cannot start here (install xvfb: scripts/install-deps)")
        return SKIP
    home = tempfile.mkdtemp(prefix=prefix)
    try:
        body(display, home)
    except AssertionError as e:
        print(f"FAIL: {e}")
        return 1
    finally:
        display.close()
        shutil.rmtree(home, ignore_errors=True)
    print("ok")
    return 0


# The colour of the renderer's built-in text (the notices and the frame-time overlay).
NOTICE_COLOUR = (255, 255, 217)


def run_failing_window(exe, display, home, args, frames, name):
    """Runs the window for `frames` steps, which must exit 1; returns (stderr, status, picture)."""
    shot, status = os.path.join(home, name + ".png"), os.path.join(home, name + ".status")
    cmd = [exe, "window", "--width", str(W), "--height", str(H), "--log-level", "warning",
           "--frames", str(frames), "--screenshot", shot, "--status-file", status] + args
    r = subprocess.run(cmd, env=display.env(home), cwd=home, capture_output=True, text=True, timeout=240)
    assert r.returncode == 1, f"{name}: exited {r.returncode}, not 1\n{r.stdout}\n{r.stderr}"
    notices = [line[len("notice "):] for line in open(status).read().splitlines()
               if line.startswith("notice ")]
    img = read_png(shot)
    text = count_near(img, (0.0, 0.0, 1.0, 0.3), NOTICE_COLOUR, 30)
    assert text >= 300, f"{name}: only {text} pixels of notice text at the top of the window"
    print(f"{name}: {text} pixels of notice text; notices {notices}")
    return r.stderr, notices


def check_notices(exe, scenes, display, home):
    # The menu scene is broken: the loading screen says which file and why, instead of waiting
    # for ever.
    broken = os.path.join(home, "scenes")
    shutil.copytree(scenes, broken)
    with open(os.path.join(broken, "main_menu.json"), "w") as f:
        f.write('{"roots": [')
    err, notices = run_failing_window(exe, display, home, ["--profile", os.path.join(home, "m.db"),
                                                           "--scenes", broken], 700, "broken-menu")
    said = f"scene \"MainMenu\" cannot be loaded: {os.path.join(broken, 'main_menu.json')}: JSON syntax error"
    assert said in err, f"stderr does not say {said!r}:\n{err}"
    assert any(said in n for n in notices), f"no notice says {said!r}: {notices}"

    # Another program holds the profile's write lock all along: no commit of the run gets in.
    profile = os.path.join(home, "locked.db")
    subprocess.run([exe, "play", "--level", "1", "--seconds", "0.1", "--profile", profile],
                   env=display.env(home), capture_output=True, timeout=60, check=True)
    other = sqlite3.connect(profile, isolation_level=None)
    other.execute("BEGIN IMMEDIATE")
    try:
        err, notices = run_failing_window(exe, display, home, ["--profile", profile, "--level", "2"],
                                          60, "unsaved")
    finally:
        other.execute("ROLLBACK")
        other.close()
    assert f"saving failed: the progress of this run is not in {profile}" in err, err
    assert any(n.startswith("Saving failed: your progress is not being stored in " + profile)
               for n in notices), f"no saving notice: {notices}"


def check_terminal(exe, scenes, display, home):
    """The window keeps the terminal for problems: the game's own lines and the sound
    library's device probe go to the log file."""
    cmd = [exe, "window", "--width", str(W), "--height", str(H), "--level", "2", "--frames", "900",
           "--scenes", scenes, "--profile", os.path.join(home, "terminal.db")]
    r = subprocess.run(cmd, env=display.env(home), cwd=home, capture_output=True, text=True,
                       timeout=240)
    assert r.returncode == 0, f"{' '.join(cmd)} exited {r.returncode}\n{r.stderr}"
    said = [line for line in (r.stdout + r.stderr).splitlines() if line.strip()]
    assert not said, f"the window wrote to the terminal: {said[:5]}"
    log = os.path.join(home, "state", "vellicor", "window.log")
    assert os.path.exists(log), "no log file at $XDG_STATE_HOME/vellicor/window.log"
    lines = open(log).read().splitlines()
    assert "Objective" in lines, f"the game's lines are not in the log file: {lines[:10]}"
    print(f"terminal quiet; {len(lines)} lines in {log}")


def main():
    exe, scenes, test_scenes, check = sys.argv[1:5]
    checks = {"level": lambda d, h: check_level(exe, scenes, d, h),
              "terminal": lambda d, h: check_terminal(exe, scenes, d, h),
              "animals": lambda d, h: check_animals(exe, test_scenes, d, h),
              "keys": lambda d, h: check_keys(exe, scenes, d, h),
              "bite": lambda d, h: check_bite(exe, scenes, d, h),
              "notices": lambda d, h: check_notices(exe, scenes, d, h)}
    if check not in checks:
        sys.exit(f"unknown check {check}")
    return run_check("vellicor-window-", checks[check])


if __name__ == "__main__":
    sys.exit(main())
