#!/usr/bin/env python3
"""Writes the game's sound clips as 16-bit mono WAV files under assets/sounds/.

Every clip is synthesised (noise, tones and envelopes) with a fixed seed, so the output is
the same on every run. A clip's file name is the `clip` an AudioSource names.

Run from the repository root:  python3 scripts/gen_sounds.py
"""
import math
import os
import random
import struct
import wave

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "sounds")
RATE = 22050


def env(t, dur, attack=0.02, release=0.2):
    if t < attack:
        return t / attack
    if t > dur - release:
        return max(0.0, (dur - t) / release)
    return 1.0


def growl(dur, pitch, rough, seed):
    rnd = random.Random(seed)
    out, lp = [], 0.0
    for i in range(int(dur * RATE)):
        t = i / RATE
        f = pitch * (1 + 0.25 * math.sin(2 * math.pi * 3 * t))
        saw = 2 * ((t * f) % 1) - 1
        lp += 0.08 * (rnd.uniform(-1, 1) - lp)
        am = 0.6 + 0.4 * math.sin(2 * math.pi * 23 * t)
        out.append((saw * (1 - rough) + lp * rough * 4) * am * env(t, dur, 0.05, 0.4) * 0.6)
    return out


def bite(dur, seed):
    rnd = random.Random(seed)
    out = []
    for i in range(int(dur * RATE)):
        t = i / RATE
        snap = math.exp(-t * 30) * rnd.uniform(-1, 1)
        thud = math.exp(-t * 12) * math.sin(2 * math.pi * 90 * t)
        out.append((snap * 0.7 + thud * 0.6) * 0.8)
    return out


def whoosh(dur, seed):
    """Air swept past: noise through a filter that opens and closes."""
    rnd = random.Random(seed)
    out, lp, bp = [], 0.0, 0.0
    for i in range(int(dur * RATE)):
        t = i / RATE
        k = 0.04 + 0.5 * math.sin(math.pi * t / dur) ** 2
        lp += k * (rnd.uniform(-1, 1) - lp)
        bp += 0.5 * (lp - bp)
        out.append((lp - bp) * math.sin(math.pi * t / dur) ** 1.5 * 1.6)
    return out


def yelp(dur, seed):
    """A short hurt cry: a falling tone with a rough edge."""
    rnd = random.Random(seed)
    out = []
    for i in range(int(dur * RATE)):
        t = i / RATE
        f = 700 - 350 * t / dur
        out.append((math.sin(2 * math.pi * f * t) + 0.3 * math.sin(4 * math.pi * f * t) +
                    0.2 * rnd.uniform(-1, 1)) * env(t, dur, 0.01, 0.12) * 0.5)
    return out


def squeal(dur, seed):
    rnd = random.Random(seed)
    out = []
    for i in range(int(dur * RATE)):
        t = i / RATE
        f = 1400 + 600 * math.sin(2 * math.pi * 6 * t) - 500 * t / dur
        out.append((math.sin(2 * math.pi * f * t) + 0.15 * rnd.uniform(-1, 1)) * env(t, dur, 0.01, 0.15) * 0.45)
    return out


def sniff(dur, seed):
    """Three short breaths of filtered noise."""
    rnd = random.Random(seed)
    out, lp = [], 0.0
    for i in range(int(dur * RATE)):
        t = i / RATE
        lp += 0.3 * (rnd.uniform(-1, 1) - lp)
        k = (t % (dur / 3)) / (dur / 3)
        out.append(lp * math.sin(math.pi * min(1.0, k * 2.5)) * (1 if k < 0.4 else 0) * 0.5)
    return out


def tones(notes, step, decay=4.0, shape=1.0):
    """Plucked notes (Hz, 0 = rest), each `step` seconds apart, ringing on."""
    n = int((len(notes) * step + 1.0) * RATE)
    out = [0.0] * n
    for k, f in enumerate(notes):
        if not f:
            continue
        start = int(k * step * RATE)
        for i in range(int(1.2 * RATE)):
            if start + i >= n:
                break
            t = i / RATE
            v = math.sin(2 * math.pi * f * t) + shape * 0.3 * math.sin(4 * math.pi * f * t)
            out[start + i] += v * math.exp(-t * decay) * 0.3
    return out


def ambience(dur, seed):
    """Wind through trees with an occasional bird; loops cleanly (fades at both ends blend)."""
    rnd = random.Random(seed)
    out, lp, lp2 = [], 0.0, 0.0
    n = int(dur * RATE)
    for i in range(n):
        t = i / RATE
        lp += 0.02 * (rnd.uniform(-1, 1) - lp)
        lp2 += 0.002 * (lp - lp2)
        v = lp * (0.5 + 0.5 * math.sin(2 * math.pi * t / dur * 3)) * 2.0
        for b0 in (1.3, 4.1, 6.7):
            if b0 < t < b0 + 0.25:
                tt = t - b0
                v += 0.12 * math.sin(2 * math.pi * (2600 + 900 * math.sin(tt * 40)) * tt) * math.sin(math.pi * tt / 0.25)
        out.append(v)
    return out


def music(seed):
    """A slow menu loop: a minor arpeggio over a drone, 8 s."""
    a, c, d, e, g = 220.0, 261.6, 293.7, 329.6, 392.0
    bar = [a, c, e, a * 2, g, e, d, c]
    notes = bar + [f * 0.89 for f in bar] + bar + [d, e, g, a * 2, g, e, d, 0]
    out = tones(notes, 0.25, decay=2.5)
    out = out[: int(8.0 * RATE)]
    for i in range(len(out)):
        t = i / RATE
        out[i] += 0.08 * math.sin(2 * math.pi * 110 * t) * (0.7 + 0.3 * math.sin(2 * math.pi * t / 8))
    return out


def beep(freq, dur):
    """A clean tone with a soft edge at both ends."""
    return [math.sin(2 * math.pi * freq * i / RATE) * env(i / RATE, dur, 0.01, 0.08) * 0.5
            for i in range(int(dur * RATE))]


def write(name, samples):
    peak = max(1e-6, max(abs(s) for s in samples))
    gain = min(1.0, 0.9 / peak)
    with wave.open(os.path.join(OUT, name + ".wav"), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(max(-1, min(1, s * gain)) * 32767)) for s in samples))


def main():
    os.makedirs(OUT, exist_ok=True)
    clips = {
        "angry_growl": growl(1.6, 70, 0.5, 1),
        "bear_attack": growl(1.2, 55, 0.7, 2),
        "pig_attack": growl(0.8, 160, 0.6, 3),
        "fox_attack": growl(0.7, 260, 0.4, 4),
        "deer_attack": growl(0.7, 180, 0.3, 5),
        "bite": bite(0.35, 6),
        "bite_whoosh": whoosh(0.3, 15),
        "hurt": yelp(0.28, 16),
        "bear_die": growl(1.4, 45, 0.8, 7),
        "pig_die": squeal(0.9, 8),
        "fox_die": squeal(0.6, 9),
        "deer_die": squeal(0.8, 10),
        "rabbit_squeal": squeal(0.5, 11),
        "sniff": sniff(0.8, 14),
        "coin": tones([988, 1319], 0.07, decay=9),
        "checkpoint_chime": tones([660, 880, 1320], 0.1, decay=6),
        "level_complete": tones([523, 659, 784, 1047, 0, 1047], 0.16, decay=3),
        "level_fail": tones([392, 370, 349, 262], 0.3, decay=2.5),
        "forest_ambience": ambience(8.0, 12),
        "menu_music": music(13),
        # The race countdown: three short beeps, then a higher, longer one to start.
        "count_three": beep(660, 0.25),
        "count_two": beep(660, 0.25),
        "count_one": beep(660, 0.25),
        "count_go": beep(990, 0.6),
    }
    for name, samples in clips.items():
        write(name, samples)
    print("wrote", len(clips), "sounds to", os.path.normpath(OUT))


if __name__ == "__main__":
    main()
