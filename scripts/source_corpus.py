#!/usr/bin/python3
"""Builds the source-detection corpus: real recordings of each kind of source, cut or rendered from
Debian packages, written as 48 kHz stereo WAV files with a manifest.

    scripts/source_corpus.py OUT_DIR [--seconds S] [--only KIND,...] [--half calibrate|test] [--per-kind N]

Kinds and where they come from:
  drums   a drum pattern played with the samples of each Hydrogen kit (hydrogen-drumkits)
  bass    bass lines through the eight basses of two General MIDI soundfonts, FluidR3 and TimGM6mb
          (fluid-soundfont-gm, timgm6mb-soundfont, fluidsynth)
  guitar  chords and lines through the two soundfonts' eight guitars
  vocals  recorded speech: KLettres' letters and syllables per language (klettres-data) and the LibriVox
          readings of pocketsphinx-testdata, the clips of one speaker trimmed of their room tone and
          joined with short pauses, twice as long as the others: detection hears a voice only while it
          speaks, so this gives it about as much to hear
  mix     finished game music (wesnoth-1.16-music, supertux-data, freedroidrpg-data), cut from each track's middle
  other   keys and pads (piano, electric piano, organ, strings, synth pad): may end as General or Mix

Each kind is split in two by alternating its recordings in a fixed order: "calibrate" and "test".
The manifest (manifest.tsv) has one line per file: name, kind, half, source.
A kind whose package is missing is left out with a line on stderr. Nothing here is synthetic
speech: espeak and the like never count as voices.
"""
import argparse
import glob
import os
import re
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

import numpy as np

RATE = 48000
SOUNDFONT = "/usr/share/sounds/sf2/FluidR3_GM.sf2"
# A second General MIDI set with its own samples, for more basses and guitars to calibrate and test on.
SECOND_SOUNDFONT = "/usr/share/sounds/sf2/TimGM6mb.sf2"
DRUMKITS = "/usr/share/hydrogen/data/drumkits"
# Changed whenever a recording would come out differently, so older corpora are made again.
RECIPE = "2: voices trimmed of room tone, twice as long"
KLETTRES = "/usr/share/klettres"
LIBRIVOX = "/usr/share/pocketsphinx/test/data/librivox"
MUSIC = [
    "/usr/share/games/wesnoth/1.16/data/core/music",
    "/usr/share/games/supertux2/music",
    "/usr/share/freedroidrpg/data/sound/music",
]


def decode(path, channels=2):
    """Any file ffmpeg reads, as float32 at RATE: an array of shape (samples, channels)."""
    out = subprocess.run(
        ["ffmpeg", "-v", "error", "-i", path, "-f", "f32le", "-acodec", "pcm_f32le", "-ac", str(channels), "-ar", str(RATE), "-"],
        check=True, stdout=subprocess.PIPE).stdout
    return np.frombuffer(out, dtype=np.float32).reshape(-1, channels).copy()


def write_wav(path, audio):
    """16-bit stereo WAV, peak-normalised to -3 dBFS so every file is usable and none clips."""
    peak = float(np.max(np.abs(audio))) if audio.size else 0.0
    if peak > 0:
        audio = audio * (0.708 / peak)
    pcm = np.clip(np.round(audio * 32767.0), -32768, 32767).astype("<i2")
    data = pcm.tobytes()
    with open(path + ".part", "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVE")
        f.write(b"fmt " + struct.pack("<IHHIIHH", 16, 1, 2, RATE, RATE * 4, 4, 16))
        f.write(b"data" + struct.pack("<I", len(data)) + data)
    os.replace(path + ".part", path)


def fit(audio, seconds):
    """Loops or cuts to exactly `seconds`."""
    n = int(seconds * RATE)
    if len(audio) == 0:
        return np.zeros((n, 2), np.float32)
    reps = -(-n // len(audio))
    return np.tile(audio, (reps, 1))[:n]


# ----------------------------------------------------------------------------- MIDI through the soundfont
def midi_file(notes, program, path, channel=0):
    """A one-track standard MIDI file: notes are (start beat, length beats, pitch, velocity) at 120 bpm."""
    ticks = 480
    events = [(0, bytes([0xC0 | channel, program]))]
    for start, length, pitch, velocity in notes:
        events.append((int(start * ticks), bytes([0x90 | channel, pitch, velocity])))
        events.append((int((start + length) * ticks), bytes([0x80 | channel, pitch, 0])))
    events.sort(key=lambda e: (e[0], e[1][0] & 0xF0 == 0x90))
    track, now = b"", 0
    for t, message in events:
        delta, now = t - now, t
        var = [delta & 0x7F]
        delta >>= 7
        while delta:
            var.insert(0, (delta & 0x7F) | 0x80)
            delta >>= 7
        track += bytes(var) + message
    track += b"\x00\xff\x2f\x00"
    with open(path, "wb") as f:
        f.write(b"MThd" + struct.pack(">IHHH", 6, 0, 1, ticks))
        f.write(b"MTrk" + struct.pack(">I", len(track)) + track)


def render_midi(notes, program, seconds, soundfont=SOUNDFONT):
    """A dry render (no reverb or chorus): a source track as recorded, before any mix effects."""
    with tempfile.TemporaryDirectory() as tmp:
        mid, wav = os.path.join(tmp, "in.mid"), os.path.join(tmp, "out.wav")
        midi_file(notes, program, mid)
        subprocess.run(["fluidsynth", "-ni", "-q", "-R", "0", "-C", "0", "-g", "0.6", "-r", str(RATE), "-F", wav, soundfont, mid],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return fit(decode(wav), seconds)


def bass_line(variant):
    roots = [[40, 40, 43, 45], [36, 43, 41, 38]][variant % 2]
    notes, beat = [], 0.0
    for bar in range(12):
        root = roots[bar % 4]
        for step, (offset, length) in enumerate([(0, 0.9), (1, 0.45), (1.5, 0.45), (2, 0.9), (3, 0.9)]):
            pitch = root + (7 if step == 3 else 12 if step == 4 and bar % 2 else 0)
            notes.append((beat + offset, length, pitch, 96 + 8 * (step == 0)))
        beat += 4
    return notes


def guitar_part(variant):
    chords = [[52, 56, 59, 64], [57, 61, 64, 69], [54, 57, 62, 66], [59, 62, 66, 71]]
    notes, beat = [], 0.0
    for bar in range(12):
        chord = chords[(bar + variant) % 4]
        if variant % 2 == 0:  # strummed
            for hit in (0, 1.5, 2, 3):
                for k, pitch in enumerate(chord):
                    notes.append((beat + hit + 0.015 * k, 0.9, pitch, 88))
        else:  # picked arpeggio with a line on top
            for k in range(8):
                notes.append((beat + 0.5 * k, 0.6, chord[k % 4] + (12 if k == 7 else 0), 92))
        beat += 4
    return notes


def keys_part():
    chords = [[48, 55, 60, 64, 67], [45, 52, 57, 60, 64], [41, 48, 53, 57, 60], [43, 50, 55, 59, 62]]
    notes = []
    for bar in range(12):
        for pitch in chords[bar % 4]:
            notes.append((bar * 4, 3.8, pitch, 80))
        notes.append((bar * 4 + 2, 1.8, chords[bar % 4][-1] + 5, 84))
    return notes


# ----------------------------------------------------------------------------- drums from Hydrogen kits
def kit_instruments(kit_dir):
    """The kit's instruments as (name, first sample file)."""
    root = ET.parse(os.path.join(kit_dir, "drumkit.xml")).getroot()
    found = []
    for inst in root.iter():
        if inst.tag.split("}")[-1] != "instrument":
            continue
        name = next((c.text or "" for c in inst if c.tag.split("}")[-1] == "name"), "")
        files = [e.text for e in inst.iter() if e.tag.split("}")[-1] == "filename" and e.text]
        if files:
            found.append((name, os.path.join(kit_dir, files[0])))
    return found


def pick(instruments, pattern, avoid=None):
    for name, path in instruments:
        if re.search(pattern, name, re.I) and not (avoid and re.search(avoid, name, re.I)) and os.path.exists(path):
            return path
    return None


def drum_kit(kit_dir, seconds, variant):
    inst = kit_instruments(kit_dir)
    existing = [p for _, p in inst if os.path.exists(p)]
    kick = pick(inst, r"kick|bass ?drum|\bbd\b|thump|djembe1 bass") or existing[0]
    snare = pick(inst, r"snare|clap|slap", avoid=r"roll") or existing[min(1, len(existing) - 1)]
    hat = pick(inst, r"hat|\bhh|maraca|shaker|tambourine", avoid=r"open|pedal") or existing[min(2, len(existing) - 1)]
    samples = {k: decode(p) for k, p in (("k", kick), ("s", snare), ("h", hat))}
    bpm = 96 + 8 * (variant % 4)
    sixteenth = 60.0 / bpm / 4
    kicks = [0, 6, 8, 10] if variant % 2 else [0, 8, 11]
    n = int(seconds * RATE)
    out = np.zeros((n + RATE, 2), np.float32)
    step = 0
    while step * sixteenth < seconds:
        t = int(step * sixteenth * RATE)
        s = step % 16
        hits = []
        if s in kicks:
            hits.append(("k", 1.0))
        if s in (4, 12):
            hits.append(("s", 0.9))
        if s % 2 == 0:
            hits.append(("h", 0.55 if s % 4 else 0.7))
        for key, gain in hits:
            sample = samples[key][: RATE // 2]
            end = min(len(out), t + len(sample))
            out[t:end] += gain * sample[: end - t]
        step += 1
    return out[:n]


# ----------------------------------------------------------------------------- speech
def trimmed(audio):
    """The clip without the room tone its recording starts and ends with: from the first to the last
    10 ms stretch within 35 dB of its loudest, so joined clips sound like a voice track, not like
    single words a second apart."""
    hop = RATE // 100
    frames = len(audio) // hop
    if frames == 0:
        return audio
    levels = np.sqrt(np.mean(audio[:frames * hop].reshape(frames, hop, -1) ** 2, axis=(1, 2)))
    loud = np.nonzero(levels >= levels.max() * 10 ** (-35 / 20))[0]
    if levels.max() <= 0 or loud.size == 0:
        return audio[:0]
    return audio[loud[0] * hop:(loud[-1] + 1) * hop]


def speech(clips, seconds):
    """Clips of one speaker, each trimmed, joined with 0.15 s pauses, until `seconds` are filled."""
    parts, total, pause = [], 0, np.zeros((int(0.15 * RATE), 2), np.float32)
    while total < seconds * RATE:
        for clip in clips:
            audio = trimmed(decode(clip))
            parts += [audio, pause]
            total += len(audio) + len(pause)
            if total >= seconds * RATE:
                break
    return fit(np.concatenate(parts), seconds)


def music_excerpt(path, seconds):
    audio = decode(path)
    start = max(0, len(audio) // 2 - int(seconds * RATE) // 2)
    return fit(audio[start:], seconds)


# ----------------------------------------------------------------------------- the corpus
def recordings(seconds):
    """Every recording as (name, kind, source, make) in a fixed order; make() returns the audio."""
    items = []
    if os.path.isdir(DRUMKITS):
        for i, kit in enumerate(sorted(os.listdir(DRUMKITS))):
            d = os.path.join(DRUMKITS, kit)
            if os.path.exists(os.path.join(d, "drumkit.xml")):
                items.append(("drums", kit, lambda d=d, i=i: drum_kit(d, seconds, i)))
    else:
        print("source_corpus: hydrogen-drumkits is not installed: no drums", file=sys.stderr)

    basses = ["acoustic", "finger", "pick", "fretless", "slap 1", "slap 2", "synth 1", "synth 2"]
    guitars = ["nylon", "steel", "jazz", "clean", "muted", "overdrive", "distortion", "harmonics"]
    if os.path.exists(SOUNDFONT):
        for k, name in enumerate(basses):
            items.append(("bass", "GM bass " + name, lambda k=k: render_midi(bass_line(k), 32 + k, seconds)))
        for k, name in enumerate(guitars):
            items.append(("guitar", "GM guitar " + name, lambda k=k: render_midi(guitar_part(k), 24 + k, seconds)))
        for program, name in [(0, "piano"), (4, "electric piano"), (16, "organ"), (19, "church organ"),
                              (48, "strings"), (89, "warm pad")]:
            items.append(("other", "GM " + name, lambda p=program: render_midi(keys_part(), p, seconds)))
    else:
        print("source_corpus: fluid-soundfont-gm is not installed: no bass, guitar or keys", file=sys.stderr)
    # After the first set, so every earlier recording keeps its place and its half.
    if os.path.exists(SECOND_SOUNDFONT):
        for k, name in enumerate(basses):
            items.append(("bass", "TimGM6mb bass " + name,
                          lambda k=k: render_midi(bass_line(k + 1), 32 + k, seconds, SECOND_SOUNDFONT)))
        for k, name in enumerate(guitars):
            items.append(("guitar", "TimGM6mb guitar " + name,
                          lambda k=k: render_midi(guitar_part(k + 1), 24 + k, seconds, SECOND_SOUNDFONT)))
    else:
        print("source_corpus: timgm6mb-soundfont is not installed: fewer basses and guitars", file=sys.stderr)

    if os.path.isdir(KLETTRES):
        for lang in sorted(os.listdir(KLETTRES)):
            clips = sorted(glob.glob(os.path.join(KLETTRES, lang, "*", "*.ogg")))
            if len(clips) >= 10:
                items.append(("vocals", "klettres " + lang, lambda c=clips: speech(c, 2 * seconds)))
    else:
        print("source_corpus: klettres-data is not installed: no KLettres voices", file=sys.stderr)
    if os.path.isdir(LIBRIVOX):
        clips = sorted(glob.glob(os.path.join(LIBRIVOX, "*.wav")))
        if clips:
            items.append(("vocals", "librivox reading", lambda c=clips: speech(c, 2 * seconds)))

    tracks = []
    for folder in MUSIC:
        found = sorted(glob.glob(os.path.join(folder, "**", "*.ogg"), recursive=True))
        if not found:
            print("source_corpus: no music in " + folder, file=sys.stderr)
        # Every third track of each game, so no game dominates and the corpus stays small.
        tracks += found[::3][:8]
    for path in tracks:
        items.append(("mix", os.path.relpath(path, "/usr/share"), lambda p=path: music_excerpt(p, seconds)))
    return items


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("out")
    parser.add_argument("--seconds", type=float, default=15.0)
    parser.add_argument("--only", default="", help="comma-separated kinds")
    parser.add_argument("--half", choices=["calibrate", "test"], help="only this half")
    parser.add_argument("--per-kind", type=int, default=0, help="at most this many recordings of each kind")
    args = parser.parse_args()
    only = set(filter(None, args.only.split(",")))
    os.makedirs(args.out, exist_ok=True)
    # Recordings made by an older recipe (say, untrimmed voices) are made again, not reused.
    stamp = os.path.join(args.out, "recipe")
    if not os.path.exists(stamp) or open(stamp).read().strip() != RECIPE:
        for old in glob.glob(os.path.join(args.out, "*.wav")):
            os.remove(old)
        with open(stamp, "w") as f:
            f.write(RECIPE + "\n")

    lines, counts, taken = [], {}, {}
    for kind, source, make in recordings(args.seconds):
        index = counts.get(kind, 0)
        counts[kind] = index + 1
        half = "calibrate" if index % 2 == 0 else "test"
        if (only and kind not in only) or (args.half and half != args.half):
            continue
        if args.per_kind and taken.get(kind, 0) >= args.per_kind:
            continue
        taken[kind] = taken.get(kind, 0) + 1
        name = "%s-%02d.wav" % (kind, index)
        path = os.path.join(args.out, name)
        if not os.path.exists(path):
            try:
                write_wav(path, make())
            except (subprocess.CalledProcessError, OSError, ValueError, ET.ParseError) as e:
                print("source_corpus: skipped %s (%s): %s" % (name, source, e), file=sys.stderr)
                continue
        lines.append("\t".join([name, kind, half, source]))
    with open(os.path.join(args.out, "manifest.tsv.part"), "w") as f:
        f.write("name\tkind\thalf\tsource\n" + "\n".join(lines) + "\n")
    os.replace(os.path.join(args.out, "manifest.tsv.part"), os.path.join(args.out, "manifest.tsv"))
    print("%d recordings in %s" % (len(lines), args.out))


if __name__ == "__main__":
    main()
