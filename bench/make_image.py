#!/usr/bin/env python3
"""Writes a synthetic raw track image: Mode 2 Form 2 sectors whose user data
starts with an MPEG pack, as on a Video CD MPEG track.

usage: make_image.py OUTPUT SECTORS
"""
import sys

SYNC = bytes([0x00] + [0xFF] * 10 + [0x00])
SUBHEADER = bytes([0x01, 0x01, 0x62, 0x0F] * 2)


def bcd(value):
    return ((value // 10) << 4) | (value % 10)


def payload():
    # Pack header, padding bytes at 48..63 (a good first block), then bytes
    # that never form a start code.
    data = bytearray((2 + i % 250) for i in range(2324))
    data[0:12] = bytes([0x00, 0x00, 0x01, 0xBA, 0x21, 0x00, 0x01, 0x00, 0x09, 0x80, 0x1B, 0x91])
    data[48:64] = b"\xFF" * 16
    return bytes(data)


def main():
    path, count = sys.argv[1], int(sys.argv[2])
    body = payload() + b"\x00" * 4
    with open(path, "wb") as out:
        chunk = []
        for lba in range(count):
            header = bytes([bcd(lba // 4500 % 100), bcd(lba // 75 % 60), bcd(lba % 75), 0x02])
            chunk.append(SYNC + header + SUBHEADER + body)
            if len(chunk) == 4096:
                out.write(b"".join(chunk))
                chunk = []
        out.write(b"".join(chunk))


if __name__ == "__main__":
    main()
