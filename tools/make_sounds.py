#!/usr/bin/env python3
"""Writes the game's sounds to content/Sounds/{Bgm,Se,Voice}/*.ogg.

Everything is synthesised with sox; the master's lines are spoken by espeak-ng
from the kana readings in tools/voice_lines.tsv. Mono Ogg Vorbis, 22050 Hz.

    tools/make_sounds.py            # everything
    tools/make_sounds.py se voice   # only some groups (bgm, se, voice)
"""
import os
import pathlib
import random
import shutil
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parent.parent
SOUNDS = ROOT / "content" / "Sounds"
RATE = 22050
QUALITY = {"Bgm": 2, "Se": 2, "Voice": 1}

# D minor pentatonic (D F G A C) over three octaves, by scale step: 0 = D4.
_PENTA = [0, 3, 5, 7, 10]


def note_hz(step):
    octave, degree = divmod(step, len(_PENTA))
    return 293.66 * 2 ** ((octave * 12 + _PENTA[degree]) / 12)


class Work:
    """A scratch folder and the sox calls that fill it."""

    def __init__(self, folder):
        self.folder = pathlib.Path(folder)
        self.count = 0

    def path(self, stem="t"):
        self.count += 1
        return str(self.folder / f"{stem}{self.count:05d}.wav")

    @staticmethod
    def sox(*args):
        subprocess.run(["sox", "-R", "-V1", *map(str, args)], check=True)

    def synth(self, duration, *generators, effects=()):
        """A new file from sox's generators: synth DURATION generators... effects..."""
        out = self.path()
        self.sox("-n", "-r", RATE, "-c", 1, "-b", 16, out, "synth", duration, *generators, *effects)
        return out

    def silence(self, duration):
        return self.synth(duration, "sine", 0, effects=("vol", 0))

    def fx(self, src, *effects):
        out = self.path()
        self.sox(src, out, *effects)
        return out

    def concat(self, files):
        out = self.path("c")
        # Long lists are joined in chunks to stay clear of argument limits.
        while len(files) > 200:
            files = [self.concat(files[i:i + 200]) for i in range(0, len(files), 200)]
        if len(files) == 1:
            shutil.copy(files[0], out)
        else:
            self.sox(*files, out)
        return out

    def mix(self, parts):
        """Mixes (file, start seconds, volume) into one file."""
        placed = []
        for src, start, volume in parts:
            f = self.fx(src, "pad", f"{start:.4f}", "0") if start > 0 else src
            placed += ["-v", f"{volume:.3f}", f]
        out = self.path("m")
        if len(parts) == 1:
            self.sox(*placed, out)
        else:
            self.sox("-m", *placed, out)
        return out


def write_ogg(work, src, group, name, *effects):
    folder = SOUNDS / group
    folder.mkdir(parents=True, exist_ok=True)
    out = folder / f"{name}.ogg"
    work.sox(src, "-r", RATE, "-c", 1, "-C", QUALITY[group], out, *effects)
    print(out.relative_to(ROOT))


# ------------------------------------------------------------ instruments

def flute(work, hz, duration, level=1.0, bend_from=None, breath=0.18):
    """A breathy bamboo flute note: a sine with a weak octave, a noise chiff
    and a slow tremolo; optionally sliding up into the note as players do."""
    start = f"{hz * bend_from:.2f}:{hz:.2f}" if bend_from else f"{hz:.2f}"
    tone = work.synth(duration, "sine", start, "sine", "mix", f"{hz * 2:.2f}",
                      effects=("vol", 0.8, "tremolo", 5.2, 18,
                               "fade", "q", min(0.07, duration / 3), duration, min(0.18, duration / 2)))
    air = work.synth(duration, "pinknoise",
                     effects=("bandpass", f"{hz * 2:.0f}", "1.2q", "vol", breath,
                              "fade", "t", 0.02, duration, duration * 0.8))
    return work.mix([(tone, 0, 0.7 * level), (air, 0, 0.9 * level)])


def taiko(work, big=1.0, pitch=1.0):
    """A drum hit: a falling low tone for the skin and a short thump of noise."""
    length = 0.45 + 0.5 * big
    body = work.synth(length, "sine", f"{120 * pitch:.1f}:{52 * pitch:.1f}",
                      effects=("fade", "l", 0.002, length, length - 0.01))
    thump = work.synth(0.09, "brownnoise", effects=("lowpass", 900, "fade", "l", 0.001, 0.09, 0.085))
    return work.mix([(body, 0, 0.95 * big), (thump, 0, 0.7 * big)])


def rim(work, level=1.0):
    """The "ka" of a drum's rim: a dry wooden tick."""
    return work.synth(0.05, "pluck", 1400, effects=("highpass", 600, "fade", "l", 0.0005, 0.05, 0.045, "vol", level))


def shime(work, level=1.0):
    """A small high drum for the running eighths."""
    body = work.synth(0.14, "sine", "420:300", effects=("fade", "l", 0.001, 0.14, 0.13))
    slap = work.synth(0.03, "whitenoise", effects=("bandpass", 2500, "1q", "fade", "l", 0.0005, 0.03, 0.028))
    return work.mix([(body, 0, 0.55 * level), (slap, 0, 0.35 * level)])


def pluck(work, hz, duration, level=1.0):
    """A plucked string (shamisen-like) for the bass line."""
    return work.synth(duration, "pluck", f"{hz:.2f}",
                      effects=("fade", "l", 0.001, duration, duration * 0.9, "vol", level))


def crack(work, bright=3000, length=0.22, level=1.0, seed_shift=0):
    """A tile breaking: a sharp broadband burst with a few trailing splinters."""
    burst = work.synth(length, "whitenoise",
                       effects=("highpass", bright * 0.4, "lowpass", bright * 2.5,
                                "fade", "l", 0.0005, length, length - 0.002))
    ring = work.synth(length * 0.6, "sine", f"{bright * 0.31:.0f}:{bright * 0.22:.0f}",
                      effects=("fade", "l", 0.0005, length * 0.6, length * 0.55))
    rng = random.Random(bright + seed_shift)
    parts = [(burst, 0, level), (ring, 0, 0.35 * level)]
    for _ in range(4):
        t = rng.uniform(0.02, length * 0.9)
        splinter = work.synth(0.02, "whitenoise", effects=("highpass", bright, "fade", "l", 0, 0.02, 0.018))
        parts.append((splinter, t, rng.uniform(0.25, 0.5) * level))
    return work.mix(parts)


# ------------------------------------------------------------- effects

def make_se(work):
    # ShakuHachi: a short phrase rising with a slide, the last note held.
    phrase = []
    t = 0.0
    for step, dur, bend in [(5, 0.32, 0.94), (7, 0.28, None), (8, 0.9, 0.96)]:
        phrase.append((flute(work, note_hz(step), dur + 0.15, bend_from=bend), t, 1.0))
        t += dur
    se = work.mix(phrase)
    write_ogg(work, se, "Se", "ShakuHachi", "reverb", 45, 50, 70, "norm", -3)

    # wind-blowing-2: the swing's swoosh, noise swelling through a band.
    swoosh = work.synth(0.45, "pinknoise", effects=("highpass", 500, "lowpass", 3500,
                                                      "fade", "p", 0.22, 0.45, 0.22, "tremolo", 1.1, 40))
    write_ogg(work, swoosh, "Se", "wind-blowing-2", "norm", -4)

    # Pechin01: a light slap of the hand on a tile.
    slap = work.mix([
        (work.synth(0.07, "whitenoise", effects=("bandpass", 1800, "0.9q", "fade", "l", 0.0005, 0.07, 0.068)), 0, 1.0),
        (work.synth(0.08, "sine", "520:380", effects=("fade", "l", 0.0005, 0.08, 0.075)), 0, 0.6),
    ])
    write_ogg(work, slap, "Se", "Pechin01", "norm", -3)

    # Kawara01 / Kawara02: two different cracks, bright and sharp / lower and split.
    write_ogg(work, crack(work, bright=3200, length=0.22), "Se", "Kawara01", "norm", -2)
    second = work.mix([(crack(work, bright=2200, length=0.16, seed_shift=1), 0, 1.0),
                       (crack(work, bright=2700, length=0.2, level=0.8, seed_shift=2), 0.035, 1.0),
                       (work.synth(0.25, "sine", "180:90", effects=("fade", "l", 0.001, 0.25, 0.24)), 0, 0.5)])
    write_ogg(work, second, "Se", "Kawara02", "norm", -2)

    # KawaraMiss: a dull crack over a low thud.
    dull = work.fx(crack(work, bright=1400, length=0.18, seed_shift=3), "lowpass", 1200)
    thud = work.synth(0.4, "sine", "90:42", effects=("fade", "l", 0.002, 0.4, 0.38))
    write_ogg(work, work.mix([(dull, 0, 0.8), (thud, 0, 1.0)]), "Se", "KawaraMiss", "norm", -2)

    # Shodan01: one big taiko hit in the hall.
    write_ogg(work, taiko(work, big=1.0), "Se", "Shodan01", "pad", 0, 0.6, "reverb", 40, 50, 80, "norm", -1)

    # BonusGood: a crack and a gong swelling out.
    partials = [(110, 1.0), (164.8, 0.7), (219.6, 0.5), (298.1, 0.4), (402.3, 0.25), (523.7, 0.15)]
    gong = work.mix([(work.synth(3.0, "sine", f"{hz}", effects=("fade", "l", 0.01, 3.0, 2.9, "tremolo", 0.7 + i * 0.3, 15)),
                      0, lv) for i, (hz, lv) in enumerate(partials)])
    good = work.mix([(crack(work, bright=3400, length=0.25, seed_shift=4), 0, 0.9),
                     (taiko(work, big=0.8), 0, 0.7), (gong, 0.05, 0.8)])
    write_ogg(work, good, "Se", "BonusGood", "reverb", 30, 50, 60, "norm", -1)

    # BonusBad: a flat crack and a descending tone.
    flat = work.fx(crack(work, bright=1800, length=0.15, seed_shift=5), "lowpass", 2200)
    fall = work.synth(0.9, "triangle", "620:180", effects=("fade", "t", 0.02, 0.9, 0.4))
    write_ogg(work, work.mix([(flat, 0, 0.9), (fall, 0.12, 0.5)]), "Se", "BonusBad", "norm", -3)

    # Result: a short fanfare, brass-like saws over two drum hits.
    fanfare = []
    for i, (step, start, dur) in enumerate([(5, 0, 0.16), (7, 0.16, 0.16), (10, 0.32, 0.16), (12, 0.48, 0.9)]):
        hz = note_hz(step)
        horn = work.synth(dur + 0.1, "sawtooth", f"{hz:.2f}", "sawtooth", "mix", f"{hz * 1.5:.2f}",
                          effects=("lowpass", 2400, "fade", "q", 0.02, dur + 0.1, 0.12))
        fanfare.append((horn, start, 0.5))
    fanfare += [(taiko(work, big=0.9), 0, 0.8), (taiko(work, big=1.0), 0.48, 0.9)]
    write_ogg(work, work.mix(fanfare), "Se", "Result", "reverb", 35, 50, 60, "norm", -2)

    # Paper: a rustle of quick, uneven scratches.
    rng = random.Random(7)
    rustle = []
    for _ in range(14):
        d = rng.uniform(0.02, 0.07)
        rustle.append((work.synth(d, "whitenoise", effects=("bandpass", rng.randint(2500, 6000), "0.8q",
                                                             "fade", "t", 0.002, d, d * 0.6)),
                       rng.uniform(0, 0.45), rng.uniform(0.3, 1.0)))
    rustle.append((work.synth(0.5, "pinknoise", effects=("highpass", 1500, "fade", "p", 0.15, 0.5, 0.3)), 0, 0.25))
    write_ogg(work, work.mix(rustle), "Se", "Paper", "norm", -5)

    # Button01 / Button02: a soft wooden click and a lower one for going back.
    for name, hz in (("Button01", 980), ("Button02", 560)):
        click = work.mix([(work.synth(0.09, "pluck", hz, effects=("fade", "l", 0.0005, 0.09, 0.085)), 0, 1.0),
                          (work.synth(0.012, "whitenoise", effects=("lowpass", 3000, "fade", "t", 0, 0.012, 0.01)), 0, 0.3)])
        write_ogg(work, click, "Se", name, "lowpass", 5000, "norm", -4)


# --------------------------------------------------------------- music

BPM = 140
BEAT = 60.0 / BPM
BAR = 4 * BEAT

# Melody phrases, two bars each: (scale step or None for a rest, beats).
PHRASES = [
    [(7, 1), (8, 0.5), (7, 0.5), (5, 1), (3, 1), (5, 2), (None, 2)],
    [(5, 0.5), (7, 0.5), (8, 1), (10, 1), (8, 0.5), (7, 0.5), (8, 3), (None, 1)],
    [(10, 1.5), (8, 0.5), (7, 1), (8, 1), (5, 2), (3, 1), (5, 1)],
    [(7, 0.5), (5, 0.5), (3, 1), (2, 1), (3, 0.5), (5, 0.5), (5, 3), (None, 1)],
    [(12, 1), (10, 0.5), (12, 0.5), (13, 1), (12, 1), (10, 2), (8, 2)],
    [(8, 0.5), (10, 0.5), (12, 1), (10, 1), (8, 1), (7, 3), (None, 1)],
]


def drum_bar(work, cache, kind):
    """One bar of drums: "soft" (intro), "main", "fill" or "break"."""
    if kind in cache:
        return cache[kind]
    don = taiko(work, big=1.0)
    don2 = taiko(work, big=0.7, pitch=1.15)
    parts = []
    if kind == "soft":
        parts = [(don2, 0, 0.6), (don2, 2 * BEAT, 0.5)] + [(rim(work, 0.4), (i + 0.5) * BEAT, 1) for i in range(4)]
    elif kind == "main":
        parts = [(don, 0, 1.0), (don2, 1.5 * BEAT, 0.7), (don, 2 * BEAT, 0.9), (don2, 3.5 * BEAT, 0.6)]
        parts += [(shime(work, 0.9 if i % 2 == 0 else 0.55), i * BEAT / 2, 1) for i in range(8)]
        parts += [(rim(work, 0.7), (i + 0.5) * BEAT, 1) for i in (0, 2)]
    elif kind == "fill":
        parts = [(don, 0, 1.0), (don2, BEAT, 0.8), (don2, 1.5 * BEAT, 0.8), (don, 2 * BEAT, 0.9)]
        parts += [(shime(work, 0.5 + 0.06 * i), (2 + i / 4) * BEAT, 1) for i in range(8)]
    elif kind == "break":
        parts = [(don, 0, 1.0)] + [(rim(work, 0.5), i * BEAT, 1) for i in (1, 2, 3)]
    # Every bar is exactly one bar long, so bars can be joined end to end.
    mixed = work.mix(parts + [(work.silence(BAR), 0, 0.0)])
    cache[kind] = work.fx(mixed, "trim", 0, f"{BAR:.5f}")
    return cache[kind]


def melody_bars(work, phrase, level=1.0):
    notes = []
    for step, beats in phrase:
        d = beats * BEAT
        if step is None:
            notes.append(work.silence(d))
        else:
            n = flute(work, note_hz(step), d, level=level,
                      bend_from=0.95 if beats >= 1 else None)
            notes.append(work.fx(n, "trim", 0, f"{d:.5f}"))
    return work.concat(notes)


def make_bgm(work):
    # audiostock_831147: the game's music, about 135 s, played once.
    plan = (["soft"] * 4 + ["main"] * 7 + ["fill"]) * 1 \
        + (["main"] * 7 + ["fill"]) * 4 + ["break"] * 4 + (["main"] * 7 + ["fill"]) * 3 + ["main"] * 4 + ["break"]
    cache = {}
    drums = work.concat([drum_bar(work, cache, k) for k in plan])
    bars = len(plan)

    # Flute: silent through the intro, then two-bar phrases in a fixed order.
    line = [work.silence(4 * BAR)]
    order = [0, 1, 2, 3, 0, 1, 4, 5, 2, 3, 4, 5, 0, 1, 2, 3, 4, 5, 0, 3]
    bar = 4
    i = 0
    while bar + 2 <= bars - 1:
        line.append(melody_bars(work, PHRASES[order[i % len(order)]]))
        bar += 2
        i += 1
    flute_line = work.concat(line)

    # Bass: the root plucked on each beat's offbeat, turning to A every other bar.
    bass_bar = {}
    for root in (0, 7):
        hz = note_hz(root) / 4
        hits = [(pluck(work, hz if k % 2 == 0 else hz * 1.5, BEAT * 0.9, 0.9), k * BEAT, 1) for k in range(4)]
        bass_bar[root] = work.fx(work.mix(hits + [(work.silence(BAR), 0, 0)]), "trim", 0, f"{BAR:.5f}")
    bass = work.concat([bass_bar[0 if b % 2 == 0 else 7] if plan[b] != "soft" else work.silence(BAR)
                        for b in range(bars)])

    ending = taiko(work, big=1.0)
    song = work.mix([(drums, 0, 0.9), (flute_line, 0, 0.75), (bass, 0, 0.45), (ending, bars * BAR, 1.0)])
    write_ogg(work, song, "Bgm", "audiostock_831147", "reverb", 20, 50, 50, "pad", 0, 1.5, "norm", -2)

    # Wind01: a calm wind bed with a distant flute now and then, 24 s, looping.
    length, overlap = 24.0, 2.0
    full = length + overlap
    bed = work.mix([
        (work.synth(full, "brownnoise", effects=("lowpass", 700, "tremolo", 0.083, 45)), 0, 0.9),
        (work.synth(full, "pinknoise", effects=("bandpass", 900, "0.5q", "tremolo", 0.125, 70)), 0, 0.25),
    ])
    calls = []
    for start, steps in ((5.0, [(7, 1.2), (8, 0.6), (7, 2.2)]), (15.0, [(5, 1.0), (3, 1.4), (2, 2.6)])):
        t = start
        for step, d in steps:
            calls.append((flute(work, note_hz(step), d + 0.3, level=0.5, bend_from=0.96), t, 1.0))
            t += d
    distant = work.fx(work.mix(calls), "lowpass", 2200, "reverb", 70, 50, 100, "vol", 0.6)
    scene = work.mix([(bed, 0, 1.0), (distant, 0, 1.0)])
    # The end of the file runs on into its start: the first seconds are a
    # crossfade with the seconds just after the loop point.
    head = work.fx(scene, "trim", 0, overlap, "fade", "q", overlap)
    tail = work.fx(scene, "trim", length, overlap, "fade", "q", 0, overlap, overlap)
    body = work.fx(scene, "trim", overlap, length - overlap)
    loop = work.concat([work.mix([(head, 0, 1.0), (tail, 0, 1.0)]), body])
    write_ogg(work, loop, "Bgm", "Wind01", "gain", -6)


# --------------------------------------------------------------- voices

def make_voices(work):
    lines = []
    for n, line in enumerate((ROOT / "tools" / "voice_lines.tsv").read_text(encoding="utf-8").splitlines(), 1):
        if not line.strip() or line.startswith("#"):
            continue
        cols = line.split("\t")
        if len(cols) != 3 or not cols[0].isdigit():
            sys.exit(f"voice_lines.tsv:{n}: expected number, key and kana reading")
        lines.append(cols)
    for number, _key, kana in lines:
        raw = work.path("v")
        # espeak-ng pauses long at every comma; a space keeps the phrase
        # break but lets the line flow.
        spoken = kana.replace("、", " ")
        # An old man: low, slow, a little rough.
        subprocess.run(["espeak-ng", "-v", "ja", "-p", "18", "-s", "118", "-a", "160", "-w", raw, spoken],
                       check=True)
        src = work.fx(raw, "pitch", -180, "tremolo", 5.5, 12, "lowpass", 4500, "highpass", 90)
        write_ogg(work, src, "Voice", number, "reverb", 22, 50, 35, "pad", 0.02, 0.25, "norm", -1)


def main():
    groups = set(sys.argv[1:]) or {"bgm", "se", "voice"}
    unknown = groups - {"bgm", "se", "voice"}
    if unknown:
        sys.exit(f"unknown groups: {', '.join(sorted(unknown))}")
    for tool in ("sox", "espeak-ng"):
        if not shutil.which(tool):
            sys.exit(f"{tool} is needed (see tools/CONTENT_TOOLS.md)")
    with tempfile.TemporaryDirectory(prefix="vornik-sounds-") as folder:
        work = Work(folder)
        if "se" in groups:
            make_se(work)
        if "voice" in groups:
            make_voices(work)
        if "bgm" in groups:
            make_bgm(work)


if __name__ == "__main__":
    os.umask(0o022)
    main()
