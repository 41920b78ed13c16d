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

# Two sessions: track lists one after the other, a cue chunk for each
# session written at once.
etnf1 = b"".join(be(s * 2336, 4) + be(10 * 2336, 4) + be(3, 4) + be(s, 4) + be(0, 4) for s in (0, 10))
etnf2 = be(20 * 2336, 4) + be(20 * 2336, 4) + be(3, 4) + be(20, 4) + be(0, 4)
write("nero_image_fuzz", "tao_two_sessions", b"\x01" + chunk(b"ETNF", etnf1) + chunk(b"ETNF", etnf2) + chunk(b"END!", b""))
dao1 = be(0, 4) + bytes(13) + bytes([0, 0x20, 1, 1, 1]) + bytes(12) + be(raw, 2) + bytes([6, 0, 0, 1]) + be(0, 8) + be(0, 8) + be(20 * raw, 8)
dao2 = be(0, 4) + bytes(13) + bytes([0, 0x20, 1, 2, 2]) + bytes(12) + be(raw, 2) + bytes([6, 0, 0, 1])
dao2 += be(20 * raw, 8) + be(25 * raw, 8) + be(40 * raw, 8)
write("nero_image_fuzz", "dao_two_sessions", b"\x02" + chunk(b"CUEX", cue_points([(1, -150, 0)], 20)) + chunk(b"DAOX", dao1) +
      chunk(b"CUEX", cue_points([(2, 11420, 11425)], 11440)) + chunk(b"DAOX", dao2) + chunk(b"END!", b""))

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

# data_track_fuzz: a layout byte (bit 0 2336-byte sectors, bit 1 a pregap row,
# bit 2 an INDEX 02 row, bits 3-7 the data track's length 226 + 10 n), INFO,
# ENTRIES, then 8 subheader bytes per sector from sector 225.
def record(ident, version, body):
    data = bytearray(2048)
    data[0:8] = ident
    data[8] = version
    for offset, value in body.items():
        data[offset:offset + len(value)] = value
    return bytes(data)


def address(sector):
    a = sector + 150
    return bytes([bcd(a // 4500), bcd(a // 75 % 60), bcd(a % 75)])


def subheaders(count, submode):
    return b"".join(bytes([1, 1, submode if i + 1 < count else submode | 0x80, 0x0f]) * 2 for i in range(count))


def data_track_seed(layout, info, entries, items=b""):
    return bytes([layout]) + info + entries + items


# 226 + 10 * 30 = 526 data sectors: room for two segments from sector 225.
long_track = 30 << 3
movie = 526
vcd_info = record(b"VIDEO_CD", 2, {48: address(225), 54: b"\x00\x02", 56: b"\x1e\x14"})
vcd_entries = record(b"ENTRYVCD", 2, {10: b"\x00\x02", 12: b"\x02" + address(movie) + b"\x02" + address(movie + 12)})
write("data_track_fuzz", "vcd_motion_and_still",
      data_track_seed(long_track, vcd_info, vcd_entries, subheaders(40, 0x62) + bytes(8 * 110) + subheaders(5, 0x62)))
svcd_info = record(b"SUPERVCD", 1, {48: address(225), 54: b"\x00\x02", 56: b"\x1d\x3d"})
svcd_entries = record(b"ENTRYVCD", 1, {10: b"\x00\x01", 12: b"\x02" + address(movie + 10)})
write("data_track_fuzz", "svcd_two_segments_2336_pregap",
      data_track_seed(long_track | 1 | 2, svcd_info, svcd_entries, subheaders(200, 0x62)))
write("data_track_fuzz", "vcd11_no_segments_chapter_row",
      data_track_seed(4, record(b"VIDEO_CD", 1, {}), record(b"ENTRYVCD", 1, {10: b"\x00\x01", 12: b"\x02" + address(226)})))

def le(value, width):
    return value.to_bytes(width, "little", signed=value < 0)


# Alcohol: the text after the signature; the data file beside it holds 40
# sectors of 2448 bytes. Sessions: (first sector, end sector, tracks); a
# track: (point, index-1 sector, byte offset, pregap, length, stride).
def mds(sessions, name=b"*.mdf", wide=False):
    header = bytes([1, 4]) + le(0, 2) + le(len(sessions), 2) + le(2, 2)
    header = header.ljust(0x50 - 16, b"\0") + le(0x58, 4) + le(0, 4)
    entries_at = 0x58 + 24 * len(sessions)
    counts = [3 + len(tracks) for _, _, tracks in sessions]
    extras_at = entries_at + 80 * sum(counts)
    record_at = extras_at + 8 * sum(len(tracks) for _, _, tracks in sessions)
    table, entries, extras = b"", b"", b""
    at, extra = entries_at, extras_at
    for n, (first, end, tracks) in enumerate(sessions):
        table += le(first, 4) + le(end, 4) + le(n + 1, 2) + bytes([counts[n], 3]) + le(tracks[0][0], 2)
        table += le(tracks[-1][0], 2) + le(0, 4) + le(at, 4)
        for point in (0xA0, 0xA1, 0xA2):
            entries += bytes([0, 0, 0x14, 0, point]).ljust(80, b"\0")
        for point, start, offset, pregap, length, stride in tracks:
            entry = bytes([0xEC, 8 if stride == 2448 else 0, 0x14, 0, point]) + bytes(4) + bytes([0, 0, 0])
            entry += le(extra, 4) + le(stride, 2) + bytes([2]) + bytes(17) + le(start, 4) + le(offset, 8)
            entry += le(1, 4) + le(record_at, 4)
            entries += entry.ljust(80, b"\0")
            extras += le(pregap, 4) + le(length, 4)
            extra += 8
        at += 80 * counts[n]
    text = name.decode().encode("utf-16-le") + b"\0\0" if wide else name + b"\0"
    return header + table + entries + extras + le(record_at + 16, 4) + le(1 if wide else 0, 4) + bytes(8) + text


write("alcohol_image_fuzz", "one_session", mds([(-150, 40, [(1, 0, 0, 150, 10, 2352), (2, 20, 23520, 10, 20, 2352)])]))
write("alcohol_image_fuzz", "two_sessions_subchannel",
      mds([(-150, 10, [(1, 0, 0, 150, 10, 2448)]), (11260, 11440, [(2, 11410, 24480, 150, 30, 2448)])]))
write("alcohol_image_fuzz", "wide_name", mds([(-150, 30, [(1, 0, 0, 150, 10, 2048), (2, 10, 20480, 0, 20, 2336)])],
                                              b"DISC.mdf", True))


# DiscJuggler: a choice byte (0 version 2.0, 1 version 3.0, 2 version 3.5),
# then the descriptor behind 40 sectors of 2352 bytes. A track: (session,
# index-1 sector, pregap, length, track mode, read mode).
def cdi(choice, tracks):
    later = choice > 0
    mark = b"\0\0\1\0\0\0\xff\xff\xff\xff" * 2

    def leading(name=b"disc.cdi"):
        return le(0, 4) + mark + b"\xab\0\x10\2" + bytes([len(name)]) + name + bytes(11) + le(2, 4) + le(0, 4) + \
            le(0x80000000, 4) + le(360000, 4) + le(0x980000, 4)

    sessions = sorted(set(t[0] for t in tracks))
    body = le(len(sessions), 2)
    for s in sessions:
        mine = [t for t in tracks if t[0] == s]
        body += le(len(mine), 2)
        for n, (_, start, pregap, length, mode, read) in enumerate(mine):
            body += leading() + le(2, 2) + le(pregap, 4) + le(length, 4) + le(0, 4) + bytes(2) + le(mode, 4) + le(0, 4)
            body += le(s, 4) + le(n, 4) + le(start, 4) + le(pregap + length, 4) + bytes(16) + le(read, 4)
            body += le(4 if mode else 0, 4) + bytes(1) + le(pregap + length, 4) + bytes(20)
            if later:
                body += bytes(5) + le(0xFFFFFFFF, 4) + bytes(78)
        body += le(2, 4) + le(0, 4) + le(mine[0][1], 4) + (b"\0" if later else b"")
    body += le(0, 2) + (leading() if later else b"") + le(360000, 4) + bytes([8]) + b"TESTDISC" + (b"\0" if later else b"")
    body += le(1, 4) + le(1, 4) + bytes(13) + le(0, 4) + le(0, 4) + bytes(8)
    return bytes([choice]) + body


write("discjuggler_image_fuzz", "v35_two_sessions", cdi(2, [(0, 10, 10, 10, 2, 1), (1, 11430, 10, 10, 2, 2)]))
write("discjuggler_image_fuzz", "v3_subchannel", cdi(1, [(0, 0, 5, 10, 2, 4), (0, 20, 5, 10, 2, 3)]))
write("discjuggler_image_fuzz", "v2_audio_data", cdi(0, [(0, 0, 1, 10, 0, 2), (0, 15, 4, 14, 1, 0)]))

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
    # Told by a line after the first: a broken CATALOG line, then one that
    # only a TOC file holds.
    "broken_catalog": 'CATALOG 123456789012\r\n// Track 1\r\nTRACK MODE2_RAW\r\n DATAFILE "a.bin" 00:00:10\r\n'
                      'TRACK MODE2_RAW\r\n DATAFILE "a.bin" #23520\r\n',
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
