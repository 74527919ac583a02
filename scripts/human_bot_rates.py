#!/usr/bin/env python3
"""How often the handicapped bot (`vellicor autoplay --human`) wins each level.

Plays every level of the range alone from a fresh profile, once per seed, and prints per level
the seeds won (within the bot's restarts) and the seeds won at the first try:

    scripts/human_bot_rates.py [--vellicor build/vellicor] [--levels 1-5] [--seeds 10]

Exits 1 when a run could not be started or printed no result for its level.
"""

import argparse
import re
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor


def play(vellicor, level, seed):
    """(won, tries) of one run of `level` alone with `seed`; None when it gave no result."""
    run = subprocess.run(
        [vellicor, "autoplay", "--human", "--levels", str(level), "--seed", str(seed)],
        capture_output=True, text=True, timeout=600, check=False)
    tries = 0
    for line in run.stdout.splitlines():
        m = re.match(rf"level {level}: (complete|failed)", line)
        if not m:
            continue
        tries += 1
        if m.group(1) == "complete":
            return True, tries
    if tries == 0:
        return None
    return False, tries


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--vellicor", default="build/vellicor")
    ap.add_argument("--levels", default="1-5", help="A-B")
    ap.add_argument("--seeds", type=int, default=10, help="seeds 1..N")
    ap.add_argument("--jobs", type=int, default=6)
    args = ap.parse_args()
    first, _, last = args.levels.partition("-")
    levels = range(int(first), int(last or first) + 1)
    seeds = range(1, args.seeds + 1)

    with ThreadPoolExecutor(max_workers=args.jobs) as pool:
        runs = {(l, s): pool.submit(play, args.vellicor, l, s) for l in levels for s in seeds}
        results = {k: f.result() for k, f in runs.items()}

    broken = False
    print(f"handicapped bot, {len(seeds)} seeds per level, each level alone from a fresh profile")
    print("level  won    first try  lost (seeds)")
    for l in levels:
        got = [results[(l, s)] for s in seeds]
        if any(r is None for r in got):
            broken = True
        won = sum(1 for r in got if r and r[0])
        first_try = sum(1 for r in got if r and r[0] and r[1] == 1)
        lost = [str(s) for s, r in zip(seeds, got) if not (r and r[0])]
        print(f"{l:<6} {won:>2}/{len(seeds):<3} {first_try:>2}/{len(seeds):<7} "
              f"{' '.join(lost) or '-'}")
    total = sum(1 for r in results.values() if r and r[0])
    print(f"all    {total}/{len(results)}")
    return 1 if broken else 0


if __name__ == "__main__":
    sys.exit(main())
