#!/usr/bin/env python3
"""Checks that what the synthesizer played through SDL's disk driver (raw 16-bit mono) holds the
samples of the WAV file it renders for the same line. The disk driver writes whole buffers, so
silence may come before and after the sound: compare from the first sounding sample on."""
import struct
import sys
import wave


def sounding_part(samples):
    start = next((i for i, s in enumerate(samples) if s != 0), len(samples))
    return samples[start:]


def main(played_path, wav_path):
    with open(played_path, "rb") as f:
        raw = f.read()
    played = struct.unpack(f"<{len(raw) // 2}h", raw[: len(raw) // 2 * 2])
    with wave.open(wav_path, "rb") as w:
        if (w.getnchannels(), w.getsampwidth(), w.getframerate()) != (1, 2, 44100):
            sys.exit(f"{wav_path}: not 44100 Hz mono 16-bit")
        frames = w.readframes(w.getnframes())
    rendered = struct.unpack(f"<{len(frames) // 2}h", frames)
    heard, wanted = sounding_part(played), sounding_part(rendered)
    if not wanted:
        sys.exit("the rendered sound is silent")
    if list(heard[: len(wanted)]) != list(wanted) or any(heard[len(wanted):]):
        sys.exit(f"played samples differ from the rendered ones ({len(heard)} against {len(wanted)})")
    print(f"{len(wanted)} samples played as rendered")


if __name__ == "__main__":
    main(*sys.argv[1:])
