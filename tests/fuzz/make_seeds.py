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

# multi_file_cue_fuzz: a byte choosing the conversion and switches (bits 0-1
# cue2raw/cue2dat/cue2mpg, 2 -fix, 3 -nobumper, 4 -track with bits 5-7), then
# the sheet over the target's files a.bin, b.bin, "Track 03.bin", c.bin and
# Sub/d.bin.
multi_file_sheets = {
    "own_file_pregaps": (2 | 4, '\ufeffFILE "a.bin" BINARY\r\n  TRACK 01 MODE2/2352\r\n    INDEX 01 00:00:00\r\n'
                                'FILE "b.bin" BINARY\r\n  TRACK 02 MODE2/2352\r\n    INDEX 00 00:00:00\r\n'
                                '    INDEX 01 00:00:02\r\nFILE "Track 03.bin" BINARY\r\n  TRACK 03 AUDIO\r\n'
                                '    INDEX 01 00:00:00\r\n'),
    "previous_file_pregaps": (1, 'FILE a.bin BINARY\nTRACK 1 MODE2/2352\nINDEX 1 0:0:0\nTRACK 2 MODE2/2352\n'
                                 'INDEX 0 0:0:10\nFILE b.bin BINARY\nINDEX 1 0:0:0\nTRACK 3 MODE2/2336\n'
                                 'INDEX 0 0:0:8\nFILE Sub/D.BIN BINARY\nINDEX 1 0:0:0\n'),
    "empty_and_beyond": (0 | 16 | (2 << 5), 'FILE c.bin BINARY TRACK 1 MODE2/2352 INDEX 1 0:0:0\nFILE b.bin BINARY\n'
                                            'REM FILE a.bin\nTRACK 2 MODE2/2352\nINDEX 1 0:0:40\nFILE c.bin\n'
                                            'TRACK 3 MODE2/2352\nINDEX 1 0:0:0\nFILE a.bin\n'),
    "mode1_later_file": (2 | 8, 'FILE c.bin BINARY\nFILE a.bin BINARY\nTRACK 1 MODE1/2048\nINDEX 1 0:0:3\n'),
}
for name, (choice, text) in multi_file_sheets.items():
    write("multi_file_cue_fuzz", name, bytes([choice]) + text.encode())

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


def be(value, width):
    return value.to_bytes(width, "big", signed=value < 0)


def chunk(name, body):
    return name + be(len(body), 4) + body


def cue_points(tracks, lead_out):
    points = b"\x41\x00\x00\x00" + be(-150, 4)
    for number, index0, index1 in tracks:
        points += bytes([0x41, bcd(number), 0, 0]) + be(index0, 4)
        points += bytes([0x41, bcd(number), 1, 0]) + be(index1, 4)
    return points + b"\x41\xaa\x01\x00" + be(lead_out, 4)


# Nero: first byte 1 or 2 puts the chunks behind 40 sectors of 2352 bytes
# with a NERO or NER5 footer; 0 takes the rest as the whole file.
raw = 2352
dao_tracks = [(1, 0, 5, 15), (2, 15, 18, 40)]  # index 0, index 1, end in sectors of the file
daox = be(0, 4) + bytes(13) + bytes([0, 0x20, 1, 1, 2])
for _, index0, index1, end in dao_tracks:
    daox += bytes(12) + be(raw, 2) + bytes([6, 0, 0, 1]) + be(index0 * raw, 8) + be(index1 * raw, 8) + be(end * raw, 8)
# Track 1's index 1 is the program area's start, sector 0.
cuex = cue_points([(1, -150, 0), (2, 10, 13)], 35)
write("nero_image_fuzz", "dao_v2", b"\x02" + chunk(b"CUEX", cuex) + chunk(b"DAOX", daox) + chunk(b"END!", b""))
etnf = b"".join(be(s * raw, 4) + be((e - s) * raw, 4) + be(6, 4) + be(s, 4) + be(0, 4) for s, e in [(0, 10), (10, 25), (25, 40)])
write("nero_image_fuzz", "tao_v1", b"\x01" + chunk(b"ETNF", etnf) + chunk(b"SINF", be(3, 4)) + chunk(b"END!", b""))
etnf = b"".join(be(s * 2336, 4) + be((e - s) * 2336, 4) + be(3, 4) + be(s, 4) + be(0, 4) for s, e in [(0, 30), (30, 40)])
write("nero_image_fuzz", "tao_2336", b"\x01" + chunk(b"ETNF", etnf) + chunk(b"END!", b""))
data = bytes(4 * 2336)
etn2 = b"".join(be(s * 2336, 8) + be(2336, 8) + be(3, 4) + be(s, 4) + be(0, 8) for s in range(4))
whole = data + chunk(b"ETN2", etn2) + chunk(b"END!", b"")
write("nero_image_fuzz", "whole_file", b"\x00" + whole + b"NER5" + be(len(data), 8))

# CloneCD: the text follows a [CloneCD] line; the image beside it has 40 sectors.
def ccd(entries, tracks):
    text = "Version=3\r\n[Disc]\r\nTocEntries=%d\r\nSessions=1\r\nDataTracksScrambled=0\r\n" % len(entries)
    for n, (point, plba) in enumerate(entries):
        text += "[Entry %d]\r\nSession=1\r\nPoint=0x%02x\r\nADR=0x01\r\nControl=0x04\r\nPLBA=%d\r\n" % (n, point, plba)
    for number, index0, index1 in tracks:
        text += "[TRACK %d]\r\nMODE=2\r\n" % number
        if index0 is not None:
            text += "INDEX 0=%d\r\n" % index0
        text += "INDEX 1=%d\r\n" % index1
    return text.encode()


entries = [(0xA0, 6750), (0xA1, 17850), (0xA2, 40), (1, 0), (2, 20), (3, 30)]
write("clonecd_image_fuzz", "three_tracks", ccd(entries, [(1, None, 0), (2, 15, 20), (3, 28, 30)]))
write("clonecd_image_fuzz", "entries_only", ccd(entries, []))

# TOC files over the target's a.bin (40 raw sectors), b.bin (10 blocks of
# 2336), c.bin (10 of 2448), e.bin (empty), Sub/d.bin and the FIFO pipe.bin.
tocs = {
    "one_file": 'CD_ROM_XA\n\nTRACK MODE2_RAW\n    DATAFILE "a.bin" 00:00:10\n\nTRACK MODE2_RAW\n'
                '    DATAFILE "a.bin" #23520 00:00:15\n    START 00:00:05\n    INDEX 00:00:03\n\n'
                'TRACK MODE2_RAW\n    DATAFILE "a.bin" #58800\n    START 00:00:02\n',
    "pieces": '// written by hand\nCD_ROM_XA\nCATALOG "0000000000000"\nCD_TEXT { LANGUAGE_MAP { 0 : EN } '
              'LANGUAGE 0 { TITLE "x" SIZE_INFO { 0, 1, 2 } } }\nTRACK MODE2_FORM_MIX\n NO COPY\n'
              ' DATAFILE "b.bin" 0:0:4\nTRACK MODE2_FORM_MIX\n PREGAP 0:2:0\n DATAFILE "b.bin" #9344\n'
              'TRACK MODE2_RAW\n ZERO MODE2_RAW 0:0:1\n DATAFILE "Sub/d.bin" 2352\n START\n'
              ' DATAFILE "Sub\\057d.bin" #2352 // a comment "inside"\n',
    "subchannel_audio": 'CD_DA\nTRACK AUDIO RW_RAW\n TWO_CHANNEL_AUDIO\n ISRC "XXXXX0000000"\n'
                        ' DATAFILE "c.bin" 0:0:3\nTRACK AUDIO\n SILENCE 0:0:2\n FILE "a.bin" SWAP #0 588 0:0:5\n'
                        ' START 0:0:2\n END\nTRACK MODE1\n AUDIOFILE "e.bin" 0\n',
    "refused": 'CD_ROM\nTRACK MODE1_RAW\n DATAFILE "pipe.bin"\nTRACK MODE2\n FIFO "-" 100\n',
}
for name, text in tocs.items():
    write("toc_image_fuzz", name, text.encode())

# Sheets over disc.bin (20 raw sectors) saved as UTF-16.
sheet = ('REM \U0001F4BF made as UTF-16\r\nTITLE "Vid\u00e9o \u30d3\u30c7\u30aa"\r\nFILE "disc.bin" BINARY\r\n'
         '  TRACK 01 MODE2/2352\r\n    INDEX 01 00:00:00\r\n  TRACK 02 MODE2/2352\r\n'
         '    INDEX 00 00:00:05\r\n    INDEX 01 00:00:07\r\n')
write("cue_utf16_fuzz", "le_mark", sheet.encode("utf-16"))
write("cue_utf16_fuzz", "be_mark", b"\xfe\xff" + sheet.encode("utf-16-be"))
write("cue_utf16_fuzz", "le_bare", sheet.encode("utf-16-le"))
write("cue_utf16_fuzz", "be_bare", sheet.encode("utf-16-be"))
