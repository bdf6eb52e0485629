#!/usr/bin/env python3
"""Synthesises the game's short sound effects as 16-bit mono 22050 Hz WAV files.

    tools/gen_sounds.py [OUTPUT_DIR]      (default: assets/audio next to this tool)

Every sound is built from a few primitives (pitch sweeps, filtered noise, envelopes) with a random
seed fixed by each sound's name, so running the tool again writes byte-identical files.
"""

import math
import random
import struct
import sys
import wave
import zlib
from pathlib import Path

RATE = 22050
MAX_SECONDS = 0.5


def frames(seconds):
    return int(seconds * RATE)


def envelope(n, attack, decay_rate):
    """Linear attack over `attack` seconds, then exponential decay (`decay_rate` per second)."""
    a = max(1, frames(attack))
    out = []
    for i in range(n):
        t = i / RATE
        level = i / a if i < a else math.exp(-decay_rate * (t - attack))
        out.append(level)
    return out


def sweep(seconds, f0, f1, shape="sine", vibrato=0.0, vibrato_rate=0.0):
    """A tone gliding exponentially from f0 to f1 Hz."""
    n = frames(seconds)
    out, phase = [], 0.0
    for i in range(n):
        k = i / max(1, n - 1)
        f = f0 * (f1 / f0) ** k
        if vibrato:
            f *= 1.0 + vibrato * math.sin(2 * math.pi * vibrato_rate * i / RATE)
        phase += 2 * math.pi * f / RATE
        if shape == "square":
            v = 1.0 if math.sin(phase) >= 0 else -1.0
        elif shape == "triangle":
            v = 2.0 / math.pi * math.asin(math.sin(phase))
        else:
            v = math.sin(phase)
        out.append(v)
    return out


def noise(seconds, rng, cutoff):
    """White noise through a one-pole low-pass at `cutoff` Hz."""
    n = frames(seconds)
    alpha = 1.0 - math.exp(-2 * math.pi * cutoff / RATE)
    out, y = [], 0.0
    for _ in range(n):
        y += alpha * (rng.uniform(-1.0, 1.0) - y)
        out.append(y)
    peak = max(1e-9, max(abs(v) for v in out))
    return [v / peak for v in out]


def highpass(samples, cutoff):
    alpha = math.exp(-2 * math.pi * cutoff / RATE)
    out, prev_x, y = [], 0.0, 0.0
    for x in samples:
        y = alpha * (y + x - prev_x)
        prev_x = x
        out.append(y)
    return out


def shaped(samples, attack, decay_rate, gain=1.0):
    env = envelope(len(samples), attack, decay_rate)
    return [s * e * gain for s, e in zip(samples, env)]


def mix(*parts, offsets=None):
    offsets = offsets or [0.0] * len(parts)
    n = max(frames(o) + len(p) for p, o in zip(parts, offsets))
    out = [0.0] * n
    for p, o in zip(parts, offsets):
        start = frames(o)
        for i, v in enumerate(p):
            out[start + i] += v
    return out


def arpeggio(notes, step, shape="square", decay=18.0, gain=0.5):
    parts = [shaped(sweep(step * 2.2, f, f, shape), 0.003, decay, gain) for f in notes]
    return mix(*parts, offsets=[i * step for i in range(len(notes))])


def footstep(rng, surface):
    if surface == "Grass":
        body = shaped(noise(0.12, rng, rng.uniform(1800, 2600)), 0.01, 35, 0.6)
        return highpass(body, 300)
    if surface == "Wood":
        thump = shaped(sweep(0.09, rng.uniform(180, 220), 90), 0.002, 45, 0.7)
        knock = shaped(noise(0.05, rng, 3000), 0.001, 80, 0.3)
        return mix(thump, knock)
    ring = shaped(sweep(0.22, rng.uniform(820, 980), 760, "triangle"), 0.001, 22, 0.35)
    clank = shaped(noise(0.05, rng, 6000), 0.001, 90, 0.4)
    return mix(highpass(clank, 800), ring)


def sounds():
    """Name → (seed, builder(rng) → samples)."""
    table = {
        "Jump": lambda r: shaped(sweep(0.22, 260, 620, "square"), 0.005, 9, 0.35),
        "DoubleJump": lambda r: mix(shaped(sweep(0.16, 380, 820, "square"), 0.004, 12, 0.3),
                                    shaped(sweep(0.16, 560, 1200, "square"), 0.004, 12, 0.25), offsets=[0, 0.07]),
        "Land": lambda r: mix(shaped(sweep(0.14, 140, 55), 0.002, 28, 0.8),
                              shaped(noise(0.1, r, 900), 0.002, 40, 0.4)),
        "Spin": lambda r: shaped([a * (0.6 + 0.4 * math.sin(2 * math.pi * 18 * i / RATE))
                                  for i, a in enumerate(noise(0.32, r, 2400))], 0.03, 7, 0.5),
        "Stomp": lambda r: mix(shaped(sweep(0.3, 110, 38), 0.002, 11, 0.9),
                               shaped(noise(0.2, r, 700), 0.002, 22, 0.6)),
        "Hurt": lambda r: shaped(sweep(0.3, 520, 180, "square", vibrato=0.08, vibrato_rate=30), 0.003, 8, 0.35),
        "Coin": lambda r: mix(shaped(sweep(0.08, 988, 988, "square"), 0.002, 10, 0.3),
                              shaped(sweep(0.3, 1319, 1319, "square"), 0.002, 10, 0.3), offsets=[0, 0.07]),
        "Star": lambda r: arpeggio([523, 659, 784, 1047, 1319], 0.06, "triangle", 10, 0.45),
        "Spring": lambda r: shaped(sweep(0.4, 180, 900, "triangle", vibrato=0.15, vibrato_rate=22), 0.002, 6, 0.5),
        "Checkpoint": lambda r: arpeggio([659, 988, 1319], 0.09, "triangle", 9, 0.45),
        "Portal": lambda r: mix(shaped(sweep(0.45, 200, 1400, vibrato=0.2, vibrato_rate=9), 0.08, 4, 0.35),
                                shaped(sweep(0.45, 300, 2100, vibrato=0.2, vibrato_rate=7), 0.08, 4, 0.2)),
        "PickUp": lambda r: shaped(sweep(0.15, 330, 660, "triangle"), 0.004, 14, 0.5),
        "Throw": lambda r: mix(shaped(highpass(noise(0.25, r, 4000), 600), 0.05, 14, 0.5),
                               shaped(sweep(0.2, 500, 250, "triangle"), 0.01, 14, 0.25)),
        "LedgeGrab": lambda r: mix(shaped(noise(0.06, r, 2500), 0.001, 60, 0.5),
                                   shaped(sweep(0.1, 240, 200), 0.002, 30, 0.5)),
        "AirDive": lambda r: shaped(highpass(noise(0.35, r, 5000), 900), 0.06, 8, 0.5),
        "Backflip": lambda r: mix(shaped(sweep(0.3, 300, 900, "triangle"), 0.005, 7, 0.35),
                                  shaped(highpass(noise(0.3, r, 3000), 500), 0.05, 9, 0.3)),
        "UIClick": lambda r: shaped(sweep(0.04, 1800, 1200, "square"), 0.001, 90, 0.3),
    }
    for surface in ("Grass", "Wood", "Metal"):
        for k in (1, 2, 3):
            table[f"Footstep{surface}{k}"] = (lambda s: lambda r: footstep(r, s))(surface)
    return table


def write_wav(path, samples):
    samples = samples[: frames(MAX_SECONDS) - 1]
    # Short fade at the end so a cut never clicks.
    tail = min(len(samples), frames(0.01))
    for i in range(tail):
        samples[len(samples) - tail + i] *= 1.0 - (i + 1) / tail
    peak = max(1e-9, max(abs(v) for v in samples))
    scale = 0.89 / peak if peak > 0.89 else 1.0
    data = b"".join(struct.pack("<h", int(round(max(-1.0, min(1.0, v * scale)) * 32767))) for v in samples)
    with wave.open(str(path), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(data)


def main():
    out = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent / "assets" / "audio"
    out.mkdir(parents=True, exist_ok=True)
    for name, build in sorted(sounds().items()):
        rng = random.Random(zlib.crc32(name.encode()))
        write_wav(out / f"{name}.wav", build(rng))
        print(f"{out / name}.wav")


if __name__ == "__main__":
    main()
