#!/usr/bin/env python3
"""What an exported MP3 file must be: checks it frame by frame and after decoding with mpg123.

    check_mp3.py FILE [--seconds S --slack T] [--frequency HZ] [--summary]

Checks: every frame is MPEG-1 Layer III, 32000 Hz, mono; the first frame holds an Xing or Info
tag with LAME's extension; the tag's frame count equals the audio frames that follow it; mpg123
decodes exactly the tag's frames less the encoder delay and padding; with --seconds the decoded
length lies within the encoder's delay (plus T seconds) of S; with --frequency the decoded tone
has that frequency (within 2 %: the spectrum's peak, which gaps in a capture on a loaded machine
do not move). --summary prints one line: tag kind, frame count and the
bitrate of every frame (to compare two files). Exit 0 when all hold, 1 with the reasons.
"""
import argparse
import cmath
import math
import os
import struct
import subprocess
import sys
import tempfile

MPEG1_LAYER3_KBPS = [0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320]
SAMPLES_PER_FRAME = 1152
RATE = 32000


def frames_of(data):
    """(offset, header fields) of each frame, from the first sync to the end or an ID3v1 tag."""
    pos = 0
    if data[:3] == b"ID3" and len(data) >= 10:
        size = 0
        for b in data[6:10]:
            size = (size << 7) | (b & 0x7F)
        pos = 10 + size
    frames = []
    while pos + 4 <= len(data):
        if data[pos : pos + 3] == b"TAG" and len(data) - pos == 128:
            break
        h = struct.unpack(">I", data[pos : pos + 4])[0]
        if (h >> 21) & 0x7FF != 0x7FF:
            raise ValueError(f"no frame sync at byte {pos}")
        f = {
            "version": (h >> 19) & 3,
            "layer": (h >> 17) & 3,
            "bitrate_index": (h >> 12) & 15,
            "rate_index": (h >> 10) & 3,
            "padding": (h >> 9) & 1,
            "mode": (h >> 6) & 3,
        }
        if f["version"] != 3 or f["layer"] != 1:
            raise ValueError(f"frame at byte {pos} is not MPEG-1 Layer III")
        if f["rate_index"] != 2:
            raise ValueError(f"frame at byte {pos} is not 32000 Hz")
        if f["mode"] != 3:
            raise ValueError(f"frame at byte {pos} is not mono")
        if not 0 < f["bitrate_index"] < 15:
            raise ValueError(f"frame at byte {pos} has bitrate index {f['bitrate_index']}")
        f["kbps"] = MPEG1_LAYER3_KBPS[f["bitrate_index"]]
        length = 144000 * f["kbps"] // RATE + f["padding"]
        f["offset"] = pos
        f["length"] = length
        frames.append(f)
        pos += length
    if pos > len(data):
        raise ValueError("the last frame is cut short")
    return frames


def read_tag(data, frame):
    """Kind, frame count, encoder delay and padding of the tag in `frame` (MPEG-1 mono)."""
    at = frame["offset"] + 4 + 17  # header, then the side information of a mono frame
    kind = data[at : at + 4].decode("latin-1")
    if kind not in ("Xing", "Info"):
        raise ValueError("the first frame holds no Xing or Info tag")
    flags = struct.unpack(">I", data[at + 4 : at + 8])[0]
    if not flags & 1:
        raise ValueError("the tag has no frame count")
    count = struct.unpack(">I", data[at + 8 : at + 12])[0]
    lame = at + 8 + 4 * bool(flags & 1) + 4 * bool(flags & 2) + 100 * bool(flags & 4)
    lame += 4 * bool(flags & 8)
    if data[lame : lame + 4] != b"LAME":
        raise ValueError("the tag has no LAME extension")
    d = data[lame + 21 : lame + 24]
    delay = (d[0] << 4) | (d[1] >> 4)
    padding = ((d[1] & 15) << 8) | d[2]
    return kind, count, delay, padding


def decode(path):
    with tempfile.TemporaryDirectory() as scratch:
        raw = os.path.join(scratch, "decoded.raw")
        subprocess.run(["mpg123", "-q", "-e", "s16", "-s", path], check=True,
                       stdout=open(raw, "wb"))
        with open(raw, "rb") as f:
            pcm = f.read()
    return struct.unpack(f"<{len(pcm) // 2}h", pcm[: len(pcm) // 2 * 2])


def fft(values):
    """Radix-2 FFT of a list whose length is a power of two."""
    n = len(values)
    if n == 1:
        return values
    even = fft(values[0::2])
    odd = fft(values[1::2])
    turns = [cmath.exp(-2j * math.pi * k / n) * odd[k] for k in range(n // 2)]
    return [even[k] + turns[k] for k in range(n // 2)] + [even[k] - turns[k] for k in range(n // 2)]


def peak_frequency(samples, low=50.0, high=4000.0, block=4096, most_blocks=40):
    """The strongest frequency of Hann-windowed blocks' power spectra added up, refined between
    the peak's neighbours; at most `most_blocks` blocks, spread over the samples."""
    if not samples:
        return 0.0
    length = min(block, len(samples))
    window = [0.5 - 0.5 * math.cos(2 * math.pi * i / length) for i in range(length)]
    starts = range(0, len(samples) - length + 1, max(1, length // 2))
    starts = list(starts)[:: max(1, len(starts) // most_blocks)]
    power = [0.0] * (block // 2 + 1)
    for start in starts:
        values = [window[i] * samples[start + i] for i in range(length)] + [0.0] * (block - length)
        spectrum = fft(values)
        for k in range(len(power)):
            power[k] += abs(spectrum[k]) ** 2
    bin_hz = RATE / block
    first = max(1, int(low / bin_hz))
    last = min(len(power) - 2, int(high / bin_hz) + 1)
    peak = max(range(first, last + 1), key=lambda k: power[k])
    a, b, c = (math.log(power[k] + 1e-9) for k in (peak - 1, peak, peak + 1))
    bend = a - 2 * b + c
    offset = 0.5 * (a - c) / bend if bend < 0 else 0.0
    return (peak + offset) * bin_hz


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("file")
    parser.add_argument("--seconds", type=float)
    parser.add_argument("--slack", type=float, default=0.0)
    parser.add_argument("--frequency", type=float)
    parser.add_argument("--summary", action="store_true")
    args = parser.parse_args()

    with open(args.file, "rb") as f:
        data = f.read()
    problems = []
    try:
        frames = frames_of(data)
        if not frames:
            raise ValueError("no frames")
        kind, count, delay, padding = read_tag(data, frames[0])
    except ValueError as e:
        print(f"{args.file}: {e}", file=sys.stderr)
        return 1
    audio = frames[1:]
    if count != len(audio):
        problems.append(f"the tag counts {count} frames, the file holds {len(audio)} after it")
    samples = decode(args.file)
    expected = len(audio) * SAMPLES_PER_FRAME - delay - padding
    if len(samples) != expected:
        problems.append(f"mpg123 decoded {len(samples)} samples, the tag gives {expected}")
    if args.seconds is not None:
        allowed = delay + SAMPLES_PER_FRAME + args.slack * RATE
        if abs(len(samples) - args.seconds * RATE) > allowed:
            problems.append(f"{len(samples) / RATE:.3f} s decoded for a clip of "
                            f"{args.seconds:.3f} s")
    if args.frequency is not None:
        heard = peak_frequency(samples)
        if abs(heard - args.frequency) > args.frequency * 0.02:
            problems.append(f"the decoded tone is {heard:.1f} Hz, not {args.frequency:g} Hz")
    if args.summary:
        print(kind, len(audio), ",".join(str(f["kbps"]) for f in audio))
    for p in problems:
        print(f"{args.file}: {p}", file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
