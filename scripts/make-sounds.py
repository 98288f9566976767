#!/usr/bin/env python3
"""Synthesises every sound of the game into assets/sounds/ (16-bit PCM mono WAV, 22050 Hz).

Python 3 standard library only; the same run always writes the same files (seeded noise).
Music loops are eight bars of melody, bass, chords and drums per course theme, written so
that the last note's tail wraps onto the start and the loop plays on without a seam.
Effects are short shaped sounds, each of its own kind (a spring for the jump, air for the
dash, glass for the glass panels, wood for the wheel, brass for the jingles).

    python3 scripts/make-sounds.py            # writes assets/sounds/*.wav
    python3 scripts/make-sounds.py --out DIR  # somewhere else
"""
import argparse
import math
import os
import random
import struct
import wave

RATE = 22050
TAU = 2.0 * math.pi


# ---- building blocks -------------------------------------------------------------------

def midi(name):
    """'C5', 'F#4', 'Bb3' → MIDI note number."""
    steps = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}
    n = steps[name[0]]
    rest = name[1:]
    while rest and rest[0] in "#b":
        n += 1 if rest[0] == "#" else -1
        rest = rest[1:]
    return n + 12 * (int(rest) + 1)


def freq(note):
    return 440.0 * 2.0 ** ((note - 69) / 12.0)


def envelope(n, attack, decay, sustain, release):
    """Gain per sample of an ADSR over n samples (times in seconds; release ends the sound)."""
    a, d, r = int(attack * RATE), int(decay * RATE), int(release * RATE)
    out = []
    for i in range(n):
        if i < a:
            g = i / max(a, 1)
        elif i < a + d:
            g = 1.0 - (1.0 - sustain) * (i - a) / max(d, 1)
        else:
            g = sustain
        left = n - i
        if left < r:
            g *= left / r
        out.append(g)
    return out


def tone(f, seconds, shape="sine", env=(0.005, 0.1, 0.7, 0.05), vibrato=0.0, glide_to=None, harmonics=None):
    """One note: an oscillator of the given shape through an envelope."""
    n = max(1, int(seconds * RATE))
    gains = envelope(n, *env)
    out = [0.0] * n
    phase = 0.0
    for i in range(n):
        t = i / RATE
        fi = f if glide_to is None else f * (glide_to / f) ** (i / n)
        if vibrato:
            fi *= 1.0 + vibrato * math.sin(TAU * 5.5 * t)
        phase += fi / RATE
        p = phase % 1.0
        if shape == "sine":
            v = math.sin(TAU * p)
        elif shape == "triangle":
            v = 4.0 * abs(p - 0.5) - 1.0
        elif shape == "square":
            v = 0.6 if p < 0.5 else -0.6
        elif shape == "saw":
            v = 2.0 * p - 1.0
        else:
            raise ValueError(shape)
        if harmonics:
            v += sum(w * math.sin(TAU * p * k) for k, w in harmonics)
        out[i] = v * gains[i]
    return out


def lowpass(samples, cutoff):
    """One-pole low-pass (cutoff in Hz; a list gives a cutoff per sample)."""
    out, y = [], 0.0
    for i, x in enumerate(samples):
        c = cutoff[i] if isinstance(cutoff, list) else cutoff
        a = 1.0 - math.exp(-TAU * c / RATE)
        y += a * (x - y)
        out.append(y)
    return out


def highpass(samples, cutoff):
    low = lowpass(samples, cutoff)
    return [x - l for x, l in zip(samples, low)]


def noise(seconds, rng):
    return [rng.uniform(-1.0, 1.0) for _ in range(int(seconds * RATE))]


def shaped(samples, gains):
    return [s * g for s, g in zip(samples, gains)]


def decay(n, seconds):
    """Exponential fall to about -60 dB after the given seconds."""
    k = 6.9 / max(seconds * RATE, 1)
    return [math.exp(-k * i) for i in range(n)]


def mix_into(buf, samples, start, gain=1.0, wrap=False):
    """Adds samples into buf from start; with wrap the tail continues at the buffer's start."""
    n = len(buf)
    for i, s in enumerate(samples):
        j = start + i
        if j >= n:
            if not wrap:
                break
            j %= n
        buf[j] += s * gain


def normalise(buf, peak=0.89):
    top = max(1e-9, max(abs(x) for x in buf))
    return [x * peak / top for x in buf]


def write_wav(path, samples):
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(round(max(-1.0, min(1.0, s)) * 32767))) for s in samples))


# ---- drums -----------------------------------------------------------------------------

def kick(rng):
    n = int(0.35 * RATE)
    out, phase = [], 0.0
    for i in range(n):
        f = 45.0 + 95.0 * math.exp(-i / (0.03 * RATE))
        phase += f / RATE
        out.append(math.sin(TAU * phase) * math.exp(-i / (0.09 * RATE)))
    return out


def snare(rng):
    n = int(0.22 * RATE)
    body = tone(185.0, 0.22, "triangle", (0.001, 0.05, 0.0, 0.01))
    hiss = highpass(noise(0.22, rng), 1500.0)
    env = decay(n, 0.18)
    return [0.5 * b + 0.7 * h * e for b, h, e in zip(body, hiss, env)]


def hihat(rng, open_=False):
    length = 0.25 if open_ else 0.05
    hiss = highpass(noise(length, rng), 6000.0)
    return shaped(hiss, decay(len(hiss), length))


def tom(rng, f=110.0):
    n = int(0.3 * RATE)
    out, phase = [], 0.0
    for i in range(n):
        phase += f * (1.0 + 0.6 * math.exp(-i / (0.04 * RATE))) / RATE
        out.append(math.sin(TAU * phase) * math.exp(-i / (0.1 * RATE)))
    return out


def shaker(rng):
    hiss = highpass(noise(0.08, rng), 4000.0)
    n = len(hiss)
    return [h * math.sin(math.pi * i / n) ** 2 for i, h in enumerate(hiss)]


# ---- music -----------------------------------------------------------------------------

def parse_line(text):
    """'E5:1 G5:.5 R:1' → [(note or None, beats)]."""
    out = []
    for item in text.split():
        name, beats = item.split(":")
        out.append((None if name == "R" else midi(name), float(beats)))
    return out


def chord_notes(name):
    """'Am' → MIDI notes of the triad around the fourth octave; '7' adds the minor seventh."""
    root = name[0] + (name[1] if len(name) > 1 and name[1] in "#b" else "")
    quality = name[len(root):]
    base = midi(root + "3")
    third = 3 if quality.startswith("m") else 4
    notes = [base, base + third, base + 7]
    if quality.endswith("7"):
        notes.append(base + 10)
    return notes


THEMES = {
    # The menu: bright and bouncy.
    "menu_music": dict(
        bpm=120, seed=11, lead="square", lead_env=(0.005, 0.08, 0.6, 0.06), lead_gain=0.32,
        chords="C Am F G C Am F G", bass="root-fifth", pad="triangle",
        melody="E5:1 G5:1 C6:1 G5:1  A5:1.5 G5:.5 E5:1 C5:1  F5:1 A5:1 C6:1.5 A5:.5  G5:2 D5:1 G5:1 "
               "E5:.5 F5:.5 G5:1 C6:1 E6:1  D6:1 C6:.5 A5:.5 A5:1 E5:1  F5:1 A5:1 G5:1 B5:1  C6:3 R:1",
        kick="x...x...x...x...", snare="....x.......x...", hat="..x...x...x...x.", extra=None),
    # Sky and glass: airy bells over soft pads.
    "music_sky": dict(
        bpm=108, seed=23, lead="bell", lead_env=(0.002, 0.4, 0.25, 0.3), lead_gain=0.36,
        chords="D Bm G A D F#m G A", bass="long", pad="sine",
        melody="A5:1.5 F#5:.5 D5:1 F#5:1  B5:2 A5:1 F#5:1  G5:1 B5:1 D6:1.5 B5:.5  A5:3 R:1 "
               "F#5:1 A5:1 D6:1 C#6:1  A5:1.5 F#5:.5 C#6:2  B5:1 G5:1 B5:1 D6:1  E6:2 C#6:1 A5:1",
        kick="x.......x.......", snare="....x.......x...", hat="x.x.x.x.x.x.x.x.", extra="sparkle"),
    # Ice: cool plucks and a running arpeggio.
    "music_ice": dict(
        bpm=100, seed=37, lead="pluck", lead_env=(0.002, 0.25, 0.2, 0.15), lead_gain=0.40,
        chords="Am F C G Am F Dm E", bass="pulse", pad="triangle",
        melody="E5:1 A5:1 B5:.5 C6:.5 B5:1  A5:2 F5:1 A5:1  G5:1 E5:1 G5:.5 A5:.5 G5:1  D5:3 R:1 "
               "E5:1 A5:1 C6:1 E6:1  D6:1.5 C6:.5 A5:2  F5:1 A5:1 D6:1 C6:1  B5:2 G#5:2",
        kick="x.........x.....", snare="....x.......x...", hat="..x...x...x...xx", extra="arp"),
    # Jungle: marimba over toms and shakers.
    "music_jungle": dict(
        bpm=122, seed=41, lead="marimba", lead_env=(0.001, 0.3, 0.0, 0.05), lead_gain=0.46,
        chords="G F C G G F C D", bass="root-fifth", pad=None,
        melody="G5:.5 B5:.5 D6:1 B5:.5 G5:.5 A5:1  F5:.5 A5:.5 C6:1 A5:1 F5:1  E5:.5 G5:.5 C6:1 E6:1 D6:1  B5:2 G5:1 R:1 "
               "G5:.5 B5:.5 D6:.5 G6:.5 F6:1 D6:1  C6:.5 A5:.5 F5:1 A5:.5 C6:.5 F6:1  E6:1 C6:1 G5:.5 A5:.5 C6:1  D6:2 F#5:1 A5:1",
        kick="x.....x...x.....", snare="....x.......x..x", hat="xxxxxxxxxxxxxxxx", extra="toms"),
    # Fire: a driving saw riff and heavy drums.
    "music_fire": dict(
        bpm=140, seed=53, lead="saw", lead_env=(0.004, 0.1, 0.7, 0.05), lead_gain=0.26,
        chords="Em C D B Em C Am B", bass="eighths", pad="saw",
        melody="E5:.5 E5:.5 G5:.5 E5:.5 B5:1 A5:1  G5:.5 E5:.5 C5:1 E5:1 G5:1  F#5:.5 A5:.5 D6:1 C6:1 A5:1  B5:2 D#5:1 F#5:1 "
               "E6:.5 D6:.5 B5:.5 G5:.5 E5:1 G5:1  C6:1 B5:.5 G5:.5 E5:2  A5:.5 C6:.5 E6:1 D6:1 C6:1  B5:2 R:2",
        kick="x.x...x.x.x...x.", snare="....x.......x...", hat="x.x.x.x.x.x.x.x.", extra=None),
}


def lead_note(kind, note, seconds, env):
    f = freq(note)
    if kind == "bell":
        return tone(f, seconds + 0.6, "sine", env, harmonics=[(2, 0.35), (3, 0.12), (4.2, 0.18)])
    if kind == "pluck":
        raw = tone(f, seconds + 0.2, "triangle", env, harmonics=[(2, 0.2)])
        return lowpass(raw, 3500.0)
    if kind == "marimba":
        n = int((seconds + 0.3) * RATE)
        body = tone(f, seconds + 0.3, "sine", (0.001, 0.0, 1.0, 0.05), harmonics=[(4, 0.25)])
        return shaped(body, decay(n, 0.45))
    if kind == "saw":
        raw = tone(f, seconds, "saw", env, vibrato=0.004)
        return lowpass(raw, 2600.0)
    return lowpass(tone(f, seconds, kind, env), 3000.0)


def render_theme(name, t):
    rng = random.Random(t["seed"])
    beat = 60.0 / t["bpm"]
    bars = 8
    total = int(round(bars * 4 * beat * RATE))
    buf = [0.0] * total
    at = lambda beats: int(round(beats * beat * RATE)) % total

    # Melody.
    pos = 0.0
    for note, beats in parse_line(t["melody"]):
        if note is not None:
            mix_into(buf, lead_note(t["lead"], note, beats * beat * 0.92, t["lead_env"]), at(pos), t["lead_gain"], wrap=True)
        pos += beats
    assert abs(pos - bars * 4) < 1e-6, f"{name}: melody spans {pos} beats, not {bars * 4}"

    # Chords: a soft pad per bar and the bass under it.
    chords = t["chords"].split()
    for bar, chord in enumerate(chords):
        notes = chord_notes(chord)
        if t["pad"]:
            for n in notes:
                pad = tone(freq(n + 12), 4 * beat, t["pad"], (0.25, 0.3, 0.6, 0.4))
                mix_into(buf, lowpass(pad, 1800.0), at(bar * 4), 0.05 if t["pad"] == "saw" else 0.07, wrap=True)
        root = notes[0] - 12
        style = t["bass"]
        if style == "root-fifth":
            hits = [(0, root, 1), (1, root + 7, 1), (2, root, 1), (3, root + 7, 1)]
        elif style == "long":
            hits = [(0, root, 2.5), (2.5, root + 7, 1.5)]
        elif style == "pulse":
            hits = [(b * 0.5, root + (12 if b % 4 == 3 else 0), 0.5) for b in range(8)]
        else:  # eighths
            hits = [(b * 0.5, root if b != 6 else root + 12, 0.5) for b in range(8)]
        for off, n, beats in hits:
            low = tone(freq(n), beats * beat * 0.9, "saw", (0.004, 0.08, 0.6, 0.04))
            mix_into(buf, lowpass(low, 500.0), at(bar * 4 + off), 0.42, wrap=True)
        if t["extra"] == "arp":
            for k in range(16):
                n = notes[k % 3] + 24 + (12 if k % 8 >= 6 else 0)
                blip = tone(freq(n), 0.12, "triangle", (0.001, 0.08, 0.0, 0.02))
                mix_into(buf, blip, at(bar * 4 + k * 0.25), 0.08, wrap=True)

    # Drums: sixteen steps a bar.
    parts = [(t["kick"], kick, 0.75), (t["snare"], snare, 0.4), (t["hat"], hihat, 0.14)]
    for bar in range(bars):
        for pattern, make, gain in parts:
            for step, mark in enumerate(pattern):
                if mark == "x":
                    mix_into(buf, make(rng), at(bar * 4 + step * 0.25), gain * rng.uniform(0.9, 1.0), wrap=True)
        if t["extra"] == "toms":
            for step, f in ((10, 140.0), (11, 120.0), (14, 100.0), (15, 85.0)):
                if bar % 2 == 1:
                    mix_into(buf, tom(rng, f), at(bar * 4 + step * 0.25), 0.45, wrap=True)
            for step in range(0, 16, 2):
                mix_into(buf, shaker(rng), at(bar * 4 + step * 0.25 + 0.125), 0.1, wrap=True)
        if t["extra"] == "sparkle" and bar % 2 == 1:
            for k in range(4):
                f = freq(midi("D7") + rng.choice([0, 4, 7, 12]))
                mix_into(buf, tone(f, 0.4, "sine", (0.002, 0.3, 0.0, 0.1)), at(bar * 4 + 2 + k * 0.5), 0.05, wrap=True)
        if bar == bars - 1 and t["bpm"] >= 120:
            for step in (12, 13, 14, 15):  # a fill into the loop's start
                mix_into(buf, snare(rng), at(bar * 4 + step * 0.25), 0.3, wrap=True)
    return normalise(buf, 0.85)


# ---- effects ---------------------------------------------------------------------------

def fx_jump(rng):
    # A springy rise.
    body = tone(260.0, 0.26, "square", (0.002, 0.05, 0.7, 0.08), glide_to=820.0, vibrato=0.03)
    return normalise(lowpass(body, 4000.0))


def fx_dash(rng):
    # Air rushing past: noise through a falling band.
    n = int(0.38 * RATE)
    hiss = noise(0.38, rng)
    sweep = [3500.0 * math.exp(-3.0 * i / n) + 300.0 for i in range(n)]
    band = highpass(lowpass(hiss, sweep), 250.0)
    gains = envelope(n, 0.03, 0.1, 0.7, 0.22)
    thump = tone(90.0, 0.15, "sine", (0.001, 0.1, 0.0, 0.02), glide_to=50.0)
    out = shaped(band, gains)
    mix_into(out, thump, 0, 0.5)
    return normalise(out)


def fx_hit(rng):
    # A thud with a crack on top.
    n = int(0.3 * RATE)
    out, phase = [], 0.0
    for i in range(n):
        phase += (60.0 + 120.0 * math.exp(-i / (0.02 * RATE))) / RATE
        out.append(math.sin(TAU * phase) * math.exp(-i / (0.07 * RATE)))
    crack = shaped(highpass(noise(0.3, rng), 1200.0), decay(n, 0.06))
    mix_into(out, crack, 0, 0.6)
    return normalise(out)


def fx_glass(rng):
    # A pane bursting: a bright crash, then shards ringing as they fall.
    n = int(1.1 * RATE)
    out = [0.0] * n
    crash = shaped(highpass(noise(1.1, rng), 2500.0), decay(n, 0.35))
    mix_into(out, crash, 0, 0.5)
    for _ in range(38):
        start = int(rng.uniform(0.0, 0.8) ** 1.6 * RATE)
        f = rng.uniform(2200.0, 7000.0)
        ring = tone(f, rng.uniform(0.08, 0.3), "sine", (0.001, 0.05, 0.2, 0.05), harmonics=[(2.76, 0.3)])
        mix_into(out, ring, start, rng.uniform(0.08, 0.22))
    return normalise(out)


def fx_footstep(rng):
    # Two soft steps: a loop played while the character runs.
    n = int(0.56 * RATE)
    out = [0.0] * n
    for k, pitch in enumerate((1.0, 0.85)):
        m = int(0.09 * RATE)
        thump = shaped(lowpass(noise(0.09, rng), 700.0 * pitch), decay(m, 0.07))
        scuff = shaped(highpass(noise(0.05, rng), 2500.0), decay(int(0.05 * RATE), 0.03))
        mix_into(out, thump, k * n // 2, 1.0)
        mix_into(out, scuff, k * n // 2 + 60, 0.25)
    return normalise(out, 0.7)


def fx_click(rng):
    body = tone(1900.0, 0.035, "sine", (0.0005, 0.02, 0.0, 0.005), harmonics=[(2.1, 0.3)])
    return normalise(body, 0.6)


def fx_wheel_tick(rng):
    # A wooden peg flicking the pointer.
    m = int(0.05 * RATE)
    knock = tone(950.0, 0.05, "triangle", (0.0005, 0.03, 0.0, 0.005), harmonics=[(2.6, 0.4)])
    tick = shaped(highpass(noise(0.05, rng), 3000.0), decay(m, 0.01))
    mix_into(knock, tick, 0, 0.5)
    return normalise(knock, 0.7)


def fx_countdown_beep(rng):
    return normalise(lowpass(tone(880.0, 0.2, "square", (0.003, 0.05, 0.6, 0.05)), 3000.0), 0.7)


def fx_countdown_go(rng):
    out = [0.0] * int(0.7 * RATE)
    for f in (1318.5, 1661.2, 1975.5):
        mix_into(out, lowpass(tone(f, 0.7, "square", (0.003, 0.15, 0.5, 0.3)), 4000.0), 0, 0.4)
    return normalise(out, 0.8)


def fx_finish(rng):
    # Crossing the line: a quick rising arpeggio of bells and a sparkle.
    out = [0.0] * int(1.2 * RATE)
    for k, name in enumerate(("C6", "E6", "G6", "C7")):
        bell = tone(freq(midi(name)), 0.7, "sine", (0.002, 0.3, 0.2, 0.3), harmonics=[(2, 0.3), (3, 0.1)])
        mix_into(out, bell, int(k * 0.09 * RATE), 0.5)
    for _ in range(14):
        f = rng.uniform(3000.0, 6000.0)
        mix_into(out, tone(f, 0.12, "sine", (0.001, 0.08, 0.0, 0.03)), int(rng.uniform(0.3, 0.9) * RATE), 0.1)
    return normalise(out)


def brass(note, seconds):
    n = int(seconds * RATE)
    cut = [600.0 + 2600.0 * min(1.0, i / (0.06 * RATE)) for i in range(n)]
    return lowpass(tone(freq(note), seconds, "saw", (0.03, 0.1, 0.8, 0.12), vibrato=0.006), cut)


def fx_win(rng):
    # A fanfare: pick-up notes, a held chord and a drum roll under it.
    score = [("G4", 0.0, 0.16), ("C5", 0.18, 0.16), ("E5", 0.36, 0.16), ("G5", 0.54, 0.34),
             ("E5", 0.9, 0.16), ("G5", 1.08, 1.3)]
    out = [0.0] * int(2.7 * RATE)
    for name, start, length in score:
        mix_into(out, brass(midi(name), length), int(start * RATE), 0.45)
    for name in ("C5", "E5"):
        mix_into(out, brass(midi(name), 1.3), int(1.08 * RATE), 0.3)
    for k in range(24):
        mix_into(out, snare(rng), int((1.08 + k * 0.045) * RATE), 0.15 * (1 - k / 30))
    mix_into(out, kick(rng), int(1.08 * RATE), 0.6)
    return normalise(out)


def fx_lose(rng):
    # Four falling, sagging notes: the last one droops away.
    out = [0.0] * int(2.4 * RATE)
    for k, name in enumerate(("G4", "F#4", "F4")):
        mix_into(out, brass(midi(name), 0.36), int(k * 0.42 * RATE), 0.5)
    last = tone(freq(midi("E4")), 1.1, "saw", (0.03, 0.1, 0.8, 0.4), vibrato=0.02, glide_to=freq(midi("D4")))
    mix_into(out, lowpass(last, 1400.0), int(1.26 * RATE), 0.55)
    return normalise(out)


EFFECTS = {
    "jump": fx_jump, "dash": fx_dash, "hit": fx_hit, "glass_impact": fx_glass, "footstep": fx_footstep,
    "click": fx_click, "wheel_tick": fx_wheel_tick, "countdown_beep": fx_countdown_beep,
    "countdown_go": fx_countdown_go, "finish": fx_finish, "win_jingle": fx_win, "lose_jingle": fx_lose,
}


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=os.path.join(here, "..", "assets", "sounds"))
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    for name, make in EFFECTS.items():
        write_wav(os.path.join(args.out, name + ".wav"), make(random.Random(name)))
    for name, theme in THEMES.items():
        write_wav(os.path.join(args.out, name + ".wav"), render_theme(name, theme))
    print(f"wrote {len(EFFECTS) + len(THEMES)} sounds to {os.path.normpath(args.out)}")


if __name__ == "__main__":
    main()
