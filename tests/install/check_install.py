#!/usr/bin/env python3
"""An installed copy, as `cmake --install BUILD --prefix DIR --strip` makes it.

    check_install.py BUILD_DIR

The program is stripped (no symbol table, no debug information, a fraction of the build's
size), the UI font is beside the data, and the installed program plays from its own data
folder after the build tree is out of its reach (the prefix moved elsewhere).
"""
import os
import shutil
import subprocess
import sys
import tempfile


def sections(path):
    out = subprocess.run(["readelf", "-S", "-W", path], capture_output=True, text=True, check=True).stdout
    return {word for line in out.splitlines() for word in line.split() if word.startswith(".")}


def main():
    build = sys.argv[1]
    home = tempfile.mkdtemp(prefix="vellicor-install-")
    try:
        prefix = os.path.join(home, "first")
        subprocess.run(["cmake", "--install", build, "--prefix", prefix, "--strip"],
                       capture_output=True, text=True, check=True)
        # Moved: the installed copy must find everything from its own place.
        moved = os.path.join(home, "moved")
        os.rename(prefix, moved)
        exe = os.path.join(moved, "bin", "vellicor")
        built = os.path.getsize(os.path.join(build, "vellicor"))
        size = os.path.getsize(exe)
        found = sections(exe)
        assert ".symtab" not in found and ".debug_info" not in found, f"not stripped: {sorted(found)}"
        assert size < built // 2, f"the installed program is {size} bytes, the build's {built}"
        print(f"stripped: {size} bytes (the build's {built})")
        font = os.path.join(moved, "share", "vellicor", "fonts", "DejaVuSans.ttf")
        assert os.path.isfile(font) and os.path.getsize(font) > 100000, f"no UI font at {font}"
        print(f"UI font: {font}")
        r = subprocess.run([exe, "play", "--level", "1", "--seconds", "2", "--profile",
                            os.path.join(home, "p.db")], capture_output=True, text=True, timeout=120,
                           env=dict(os.environ, XDG_DATA_HOME=home))
        assert r.returncode == 0, f"the installed program exited {r.returncode}\n{r.stdout}\n{r.stderr}"
        print("the moved copy plays:", r.stdout.splitlines()[-1])
    except (AssertionError, subprocess.CalledProcessError) as e:
        print(f"FAIL: {e}\n{getattr(e, 'stderr', '') or ''}")
        return 1
    finally:
        shutil.rmtree(home, ignore_errors=True)
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
