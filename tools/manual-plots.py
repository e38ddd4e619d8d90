#!/usr/bin/python3
"""The manual's plots, from renders through the plug-in (tools/manual-images.sh):

  manual-plots.py impulse OUT.wav             a 2 s mono click at 0.5 s, 44.1 kHz
  manual-plots.py reverse DRY.wav WET.wav OUT.png
  manual-plots.py filter LOW.wav BAND.wav HIGH.wav OUT.png
"""
import struct
import sys
import wave

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402

RATE = 44100


def read_wav(path):
    """Samples (frames x channels, float) and rate of a 32-bit float WAV file."""
    data = open(path, "rb").read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise SystemExit(f"{path}: not a WAV file")
    pos, fmt, samples = 12, None, None
    while pos + 8 <= len(data):
        name, size = data[pos:pos + 4], struct.unpack("<I", data[pos + 4:pos + 8])[0]
        body = data[pos + 8:pos + 8 + size]
        if name == b"fmt ":
            fmt = struct.unpack("<HHIIHH", body[:16])
        elif name == b"data":
            samples = body
        pos += 8 + size + (size & 1)
    if fmt is None or samples is None or fmt[5] != 32:
        raise SystemExit(f"{path}: not a 32-bit float WAV file")
    channels, rate = fmt[1], fmt[2]
    return np.frombuffer(samples, dtype="<f4").reshape(-1, channels), rate


def save(figure, path):
    figure.savefig(path, dpi=100, metadata={"Software": None})


def impulse(out):
    frames = np.zeros(2 * RATE, dtype="<i2")
    frames[RATE // 2] = 32767
    with wave.open(out, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(frames.tobytes())


def envelope(samples, rate, seconds, bins_per_second=200):
    """Lowest and highest sample of each short bin of the left channel."""
    left = samples[: int(seconds * rate), 0]
    step = rate // bins_per_second
    usable = len(left) // step * step
    shaped = left[:usable].reshape(-1, step)
    times = np.arange(shaped.shape[0]) * step / rate
    return times, shaped.min(axis=1), shaped.max(axis=1)


def reverse(dry_path, wet_path, out):
    seconds = 7
    figure, axes = plt.subplots(2, 1, figsize=(9, 4.2), sharex=True)
    for axis, path, title, colour in (
        (axes[0], dry_path, "The input: the demo", "#4a6fa5"),
        (axes[1], wet_path, "The output's echoes: each second of input, backwards, one second later", "#c8702a"),
    ):
        samples, rate = read_wav(path)
        times, low, high = envelope(samples, rate, seconds)
        axis.fill_between(times, low, high, color=colour, linewidth=0)
        axis.set_title(title, fontsize=10, loc="left")
        axis.set_ylim(-1, 1)
        axis.set_yticks([])
        for second in range(1, seconds):
            axis.axvline(second, color="#999999", linewidth=0.6, linestyle="--")
    axes[1].set_xlabel("seconds (Delay Time 1 s, Feedback 0 %)")
    axes[1].set_xlim(0, seconds)
    figure.tight_layout()
    save(figure, out)


def filter_response(paths, out):
    figure, axis = plt.subplots(figsize=(9, 3.6))
    for path, label, colour in zip(paths, ("Low", "Band", "High"), ("#4a6fa5", "#c8702a", "#5a9a5a")):
        samples, rate = read_wav(path)
        spectrum = np.abs(np.fft.rfft(samples[:, 0].astype(np.float64)))
        frequencies = np.fft.rfftfreq(samples.shape[0], 1 / rate)
        keep = (frequencies >= 20) & (frequencies <= 20000)
        level = 20 * np.log10(np.maximum(spectrum[keep], 1e-9))
        axis.semilogx(frequencies[keep], level, label=label, color=colour)
    axis.axvline(1000, color="#999999", linewidth=0.6, linestyle="--")
    axis.set_xlim(20, 20000)
    axis.set_ylim(-60, 12)
    axis.set_xlabel("frequency (Hz)")
    axis.set_ylabel("level (dB)")
    axis.set_title("Filter Type Low, Band and High at Filter Cutoff 1000 Hz, Filter Q 0.5", fontsize=10, loc="left")
    axis.grid(True, which="both", color="#dddddd", linewidth=0.5)
    axis.legend()
    figure.tight_layout()
    save(figure, out)


def main(argv):
    if len(argv) == 3 and argv[1] == "impulse":
        impulse(argv[2])
    elif len(argv) == 5 and argv[1] == "reverse":
        reverse(argv[2], argv[3], argv[4])
    elif len(argv) == 6 and argv[1] == "filter":
        filter_response(argv[2:5], argv[5])
    else:
        raise SystemExit(__doc__)


if __name__ == "__main__":
    main(sys.argv)
