#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets into corpus/<target>/."""
import os

HERE = os.path.dirname(os.path.abspath(__file__))


def write(target, name, data):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def bcd(v):
    return ((v // 10) << 4) | (v % 10)


def pack(seed, padded=True):
    body = bytearray((2 + (seed * 7 + i) % 250) for i in range(2324))
    body[0:5] = b"\x00\x00\x01\xba\x21"
    if padded:
        body[48:64] = b"\xff" * 16
    return bytes(body)


def sector(lba, payload):
    head = b"\x00" + b"\xff" * 10 + b"\x00" + bytes([bcd(lba // 4500), bcd(lba // 75 % 60), bcd(lba % 75), 2])
    return head + b"\x01\x01\x62\x0f" * 2 + payload + b"\x00" * 4


sheets = {
    "four_rows": 'FILE "disc.bin" BINARY\n  TRACK 01 MODE2/2352\n    INDEX 01 00:00:00\n'
                 "  TRACK 02 MODE2/2352\n    INDEX 00 00:00:08\n    INDEX 01 00:00:10\n"
                 "  TRACK 03 MODE2/2352\n    INDEX 01 00:00:30\n",
    "mode1": "FILE disc.bin BINARY\nTRACK 01 MODE1/2048\nINDEX 01 00:00:02\n",
    "dos_name": 'FILE "C:\\VCD\\DISC.BIN" BINARY\nREM INDEXED TRACKS\nTRACK 1 AUDIO\nINDEX 1 0:0:0\nTRACK 2 CDI/2336\nINDEX 1 0:0:5\n',
    "beyond": "FILE disc.bin BINARY TRACK 1 MODE2/2352 INDEX 1 99:59:74 TRACK 2 MODE2/2352 INDEX 1 00:00:00",
}
for name, text in sheets.items():
    write("cue_sheet_fuzz", name, text.encode())

argvs = {
    "cue2mpg": ["-cue2mpg", "-track2", "movie", "disc"],
    "sizes": ["-raw2dat", "-fix", "-r2336", "-w100", "in", "out.d/clip"],
    "names": ["-nobumper", "dir.old\\movie", "movie.\\", "-fix"],
    "numbers": ["-TRACK99999999999", "-R-7x", "-w", "-rate", "a", "b"],
}
for name, words in argvs.items():
    write("command_line_fuzz", name, b"\x00".join(w.encode() for w in words))

stream = pack(0, padded=False) + b"\x00" * 2324 + pack(1) + pack(2) + b"\x00\x00\x01\xb9" + pack(3)
raw = b"".join(sector(i, stream[i * 2324:(i + 1) * 2324]) for i in range(len(stream) // 2324))
dat = b"RIFF" + b"\x00" * 40 + raw
write("conversion_fuzz", "raw2mpg", b"\x00" + raw)
write("conversion_fuzz", "dat2mpg", b"\x01" + dat)
write("conversion_fuzz", "mpg2dat", b"\x02" + stream)
write("conversion_fuzz", "raw2dat", b"\x03" + b"".join(raw[i + 16:i + 2352] for i in range(0, len(raw), 2352)))
write("conversion_fuzz", "mpg2mpg", b"\x04" + stream + stream[:1000])
