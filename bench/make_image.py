#!/usr/bin/env python3
"""Writes a synthetic raw track image: Mode 2 Form 2 sectors whose user data
starts with an MPEG pack, as on a Video CD MPEG track; or, for the rows of
the search alone, sectors of filler bytes before a stream of 1,000 such
sectors at the end of the image.

usage: make_image.py OUTPUT SECTORS [FILLER]
FILLER: zeros (all 00), ones (all 01), noise (random bytes, as audio sectors
hold), ba-rich (random 00, 01 and BA bytes, the worst case of a search that
anchors on BA), or mixed (half the filler sectors zeros, a data track's
empty area, the rest noise). Chance-made pack start codes in the filler are
broken up, so that the stream at the end is the first one.
"""
import random
import sys

SYNC = bytes([0x00] + [0xFF] * 10 + [0x00])
SUBHEADER = bytes([0x01, 0x01, 0x62, 0x0F] * 2)
SECTOR = 2352
STREAM_SECTORS = 1000
BATCH = 4096  # sectors written per request
PACK_START = b"\x00\x00\x01\xba"


def bcd(value):
    return ((value // 10) << 4) | (value % 10)


def payload():
    # Pack header, padding bytes at 48..63 (a good first block), then bytes
    # that never form a start code.
    data = bytearray((2 + i % 250) for i in range(2324))
    data[0:12] = bytes([0x00, 0x00, 0x01, 0xBA, 0x21, 0x00, 0x01, 0x00, 0x09, 0x80, 0x1B, 0x91])
    data[48:64] = b"\xFF" * 16
    return bytes(data)


def stream_sectors(first, count):
    body = payload() + b"\x00" * 4
    sectors = []
    for lba in range(first, first + count):
        header = bytes([bcd(lba // 4500 % 100), bcd(lba // 75 % 60), bcd(lba % 75), 0x02])
        sectors.append(SYNC + header + SUBHEADER + body)
    return b"".join(sectors)


def without_codes(data):
    # Codes never overlap (BA occurs once in them), and 55 starts no new
    # one, so one pass breaks them all.
    return data.replace(PACK_START, b"\x00\x00\x01\x55")


def filler(kind, count, generator):
    size = count * SECTOR
    if kind == "zeros":
        return bytes(size)
    if kind == "ones":
        return b"\x01" * size
    if kind == "noise":
        return without_codes(generator.randbytes(size))
    if kind == "ba-rich":
        table = bytes([0x00, 0x01, 0xBA][b % 3] for b in range(256))
        return without_codes(generator.randbytes(size).translate(table))
    raise SystemExit(f"unknown filler {kind}")


def write_filler(out, kind, count, generator, tail):
    """Writes the filler in batches; `tail` is the last bytes written before
    it, and the last bytes written are returned. A code across a seam is
    broken up as well."""
    for first in range(0, count, BATCH):
        data = bytearray(filler(kind, min(BATCH, count - first), generator))
        seam = (tail + data[:3]).find(PACK_START)
        if seam >= 0:
            data[seam + 3 - len(tail)] = 0x55
        out.write(data)
        tail = bytes(data[-3:])
    return tail


def main():
    path, count = sys.argv[1], int(sys.argv[2])
    kind = sys.argv[3] if len(sys.argv) > 3 else "stream"
    generator = random.Random(1)
    with open(path, "wb") as out:
        if kind == "stream":
            for first in range(0, count, BATCH):
                out.write(stream_sectors(first, min(BATCH, count - first)))
            return
        fill = count - STREAM_SECTORS
        if kind == "mixed":
            tail = write_filler(out, "zeros", fill // 2, generator, b"")
            write_filler(out, "noise", fill - fill // 2, generator, tail)
        else:
            write_filler(out, kind, fill, generator, b"")
        # The stream's sectors begin with the sync pattern: no code across
        # the seam in front of them.
        out.write(stream_sectors(fill, STREAM_SECTORS))


if __name__ == "__main__":
    main()
