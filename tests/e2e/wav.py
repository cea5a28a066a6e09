"""The sound on both ends: the tone the user opens, and what OpenAL Soft's wave writer recorded
of the speakers."""

import array
import math
import struct
import sys


def write_tone(path, seconds, rate=44100, freq=440.0, amplitude=12000):
    """A mono 16-bit PCM tone: "fmt " directly followed by "data", as the program reads it."""
    frames = int(seconds * rate)
    samples = array.array("h", (int(amplitude * math.sin(2 * math.pi * freq * i / rate))
                                for i in range(frames)))
    if sys.byteorder != "little":
        samples.byteswap()
    data = samples.tobytes()
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVE")
        f.write(b"fmt " + struct.pack("<IHHIIHH", 16, 1, 1, rate, rate * 2, 2, 16))
        f.write(b"data" + struct.pack("<I", len(data)))
        f.write(data)


class Heard:
    """Stereo frames as the wave writer left them. Its sizes are only filled in when the device is
    closed cleanly, so the data runs to the end of the file whatever the header says."""

    def __init__(self, path):
        with open(path, "rb") as f:
            raw = f.read()
        if raw[:4] != b"RIFF" or raw[8:12] != b"WAVE":
            raise ValueError("%s is not a WAVE file" % path)
        pos, fmt = 12, None
        while pos + 8 <= len(raw):
            cid, size = raw[pos:pos + 4], struct.unpack("<I", raw[pos + 4:pos + 8])[0]
            body = pos + 8
            if cid == b"fmt ":
                fmt = raw[body:body + size]
            elif cid == b"data":
                data = raw[body:]
                break
            pos = body + size + (size & 1)
        else:
            raise ValueError("%s has no data chunk" % path)
        tag, channels, rate = struct.unpack("<HHI", fmt[:8])
        bits = struct.unpack("<H", fmt[14:16])[0]
        if tag == 0xFFFE:  # extensible: the real tag leads the sub-format GUID
            tag = struct.unpack("<H", fmt[24:26])[0]
        if (tag, bits) == (1, 16):
            samples, scale = array.array("h"), 1.0
        elif (tag, bits) == (3, 32):
            samples, scale = array.array("f"), 32767.0
        else:
            raise ValueError("unexpected sample format tag %d, %d bits" % (tag, bits))
        usable = len(data) - len(data) % (samples.itemsize * channels)
        samples.frombytes(data[:usable])
        if sys.byteorder != "little":
            samples.byteswap()
        if channels != 2:
            raise ValueError("the speakers were not stereo (%d channels)" % channels)
        self.rate = rate
        self.left = samples[0::2]
        self.right = samples[1::2]
        self.scale = scale

    @property
    def frames(self):
        return len(self.left)

    def levels(self, start, count):
        """RMS of the left and the right channel over frames [start, start + count), 16-bit scale."""
        start = max(0, start)
        end = min(self.frames, start + count)
        if end <= start:
            return 0.0, 0.0
        n = end - start

        def rms(ch):
            return self.scale * math.sqrt(sum(s * s for s in ch[start:end]) / n)

        return rms(self.left), rms(self.right)

    def onset(self, threshold=200.0, block_seconds=0.01):
        """The first frame of the first block that is clearly louder than the dither noise."""
        block = int(self.rate * block_seconds)
        for start in range(0, self.frames - block, block):
            if max(self.levels(start, block)) > threshold:
                return start
        return None


def balance_db(left, right):
    """How much louder the left channel is than the right, in dB."""
    return 20 * math.log10((left + 1e-3) / (right + 1e-3))
