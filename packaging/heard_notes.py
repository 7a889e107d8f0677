#!/usr/bin/env python3
"""Checks a recording of a played sound (raw 16-bit mono at 44100 Hz) against the notes it
should hold: the count, each note's pitch from its zero crossings, each note's length and the
pause after it. A sound server starts and ends a recording in its own time, so silence may come
before and after the notes.
    heard_notes.py RAW DELAY_MS PAUSE_MS FREQUENCY..."""
import struct
import sys

RATE = 44100
# A note sounds at about half of full scale; anything far below is no sound at all.
SOUNDING = 4000
# A square wave dips below the threshold only where it crosses zero, for well under a
# millisecond; a pause is far longer.
LONGEST_DIP = RATE * 5 // 1000
# The ramps inside a note's edges lie partly under the threshold: at most 2 ms at each end.
LENGTH_TOLERANCE_MS = 5
PITCH_TOLERANCE = 0.005


def notes_in(samples):
    """The (first, last) sample of each stretch of sound."""
    notes = []
    for i, s in enumerate(samples):
        if abs(s) < SOUNDING:
            continue
        if notes and i - notes[-1][1] <= LONGEST_DIP:
            notes[-1][1] = i
        else:
            notes.append([i, i])
    return notes


def pitch(samples):
    """Hz from the zero crossings: two to a period."""
    crossings = [i for i in range(1, len(samples)) if (samples[i - 1] < 0) != (samples[i] < 0)]
    if len(crossings) < 3:
        return 0.0
    return (len(crossings) - 1) / 2 * RATE / (crossings[-1] - crossings[0])


def ms(count):
    return count * 1000 / RATE


def main(raw_path, delay_ms, pause_ms, *frequencies):
    delay_ms, pause_ms = float(delay_ms), float(pause_ms)
    frequencies = [float(f) for f in frequencies]
    with open(raw_path, "rb") as f:
        raw = f.read()
    samples = struct.unpack(f"<{len(raw) // 2}h", raw[: len(raw) // 2 * 2])
    notes = notes_in(samples)
    heard = [(pitch(samples[first : last + 1]), ms(last - first + 1)) for first, last in notes]
    summary = ", ".join(f"{hz:.1f} Hz for {length:.0f} ms" for hz, length in heard)
    if not notes:
        loudest = max((abs(s) for s in samples), default=0)
        sys.exit(f"no sound arrived in {ms(len(samples)):.0f} ms recorded (loudest sample {loudest})")
    if len(notes) != len(frequencies):
        sys.exit(f"heard {len(notes)} notes, not {len(frequencies)}: {summary}")
    for n, ((hz, length), wanted) in enumerate(zip(heard, frequencies)):
        if abs(hz - wanted) > wanted * PITCH_TOLERANCE:
            sys.exit(f"note {n + 1} sounds at {hz:.1f} Hz, not {wanted:g} Hz: {summary}")
        if abs(length - delay_ms) > LENGTH_TOLERANCE_MS:
            sys.exit(f"note {n + 1} lasts {length:.0f} ms, not {delay_ms:g} ms: {summary}")
    for n in range(1, len(notes)):
        pause = ms(notes[n][0] - notes[n - 1][1] - 1)
        if abs(pause - pause_ms) > LENGTH_TOLERANCE_MS:
            sys.exit(f"the pause before note {n + 1} lasts {pause:.0f} ms, not {pause_ms:g} ms")
    print(f"heard {summary}")


if __name__ == "__main__":
    if len(sys.argv) < 5:
        sys.exit(__doc__.rsplit("\n", 1)[-1].strip())
    main(*sys.argv[1:])
