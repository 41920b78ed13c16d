// The six single-file conversions on small images: exact output, status and bytes.
#include <gtest/gtest.h>

#include "tests/support/expected.h"
#include "tests/support/fixtures.h"
#include "tests/support/run_sorvela.h"

namespace {

// Each test writes generated bytes into a fresh scratch folder, runs the program there, and checks
// some or all of the printed text, the exit status and the output file. Expected text is chained
// in printing order (opening, searching line, 0% marker, writing line, completion), so a run that
// stops early has a shorter chain. Refusals that could have left an output file are followed by a
// check that it is absent. Files are often named without an extension, and the expected opening
// shows the one the program adds. The closing test sends a stream through mpg2dat and back through
// dat2mpg, so it depends on both directions agreeing.
const std::string RawSource = "RAW track image source --> in.raw";

// Two sectors without MPEG data, then one sector per pack of `stream`.
Bytes ImageWithLeadingSectors(const Bytes& stream) {
  // The stream starts at number 2 so that the numbering runs on from the empty sectors 0 and 1.
  return Concat({EmptyRawSector(0), EmptyRawSector(1), RawSectorsOf(stream, 2)});
}

// Cuts each raw sector down to its CIF form: the 12 sync and 4 header bytes go from the front, and
// the last 4 bytes from the end, since 16 + 2332 = 2348 of 2352. The first pack of the result
// therefore lies at byte 8, not 24.
Bytes CifSectorsOf(const Bytes& stream) {
  Bytes cif;
  Bytes raw = RawSectorsOf(stream, 0);
  // Relies on raw holding whole sectors; with a part sector at the end the slice would reach past
  // the data.
  for (std::size_t offset = 0; offset < raw.size(); offset += 2352) {
    Bytes sector = Slice(raw, offset + 16, 2332);
    cif.insert(cif.end(), sector.begin(), sector.end());
  }
  return cif;
}

TEST(Raw2Mpg, KeepsTheUserDataOfEachSectorAfterTheFirstPack) {
  ScratchDir dir;
  const Bytes stream = MpegStream(10);
  WriteFile(dir / "in.raw", ImageWithLeadingSectors(stream));
  RunResult run = RunSorvela({"-raw2mpg", "in", "out"}, dir.path());
  // The blank after \xFE also ends the hex escape; a hex digit there would be read as part of the
  // character.
  EXPECT_EQ(run.out, Opening(RawSource, "MPEG destination --> out.mpg", "Extraction method --> raw2mpg") +
                         Searching + "\xFE 0%\r" + Writing + FirstProgress + Completed("out.mpg"));
  EXPECT_EQ(run.status, 0);
  // The last sector gives its piece too: 2328 bytes follow its pack start.
  EXPECT_EQ(ReadFile(dir / "out.mpg"), stream);
}

TEST(Raw2Mpg, NoPackStartCodeStopsBeforeAnyOutput) {
  ScratchDir dir;
  // Three sectors are 7056 bytes, enough for the 0% marker to appear before the search fails. The
  // 4999-byte input of the mpg2dat test further down fails without it.
  WriteFile(dir / "in.raw", Concat({EmptyRawSector(0), EmptyRawSector(1), EmptyRawSector(2)}));
  RunResult run = RunSorvela({"-raw2mpg", "in.raw", "out.mpg"}, dir.path());
  EXPECT_EQ(run.out, Opening(RawSource, "MPEG destination --> out.mpg", "Extraction method --> raw2mpg") +
                         Searching + "\xFE 0%\r" + "\n\nCould not find MPEG stream in raw image file.\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_FALSE(FileExists(dir / "out.mpg"));
}

TEST(Raw2Dat, CopiesWholeSectorsBehindAHeaderWithTrueSizes) {
  ScratchDir dir;
  // 20 whole sectors and 100 bytes: one block of 13 sectors, 7 through the
  // tail, the 100 bytes dropped.
  const Bytes sectors = ImageWithLeadingSectors(MpegStream(18));
  // The filler has no zero byte, so it cannot be mistaken for an MPEG start code, which begins 00
  // 00 01.
  WriteFile(dir / "in.raw", Concat({sectors, Bytes(100, 0x77)}));
  RunResult run = RunSorvela({"-raw2dat", "in", "out"}, dir.path());
  EXPECT_EQ(run.out, Opening(RawSource, "VCD DAT destination --> out.dat", "Extraction method --> raw2dat") +
                         Searching + "\xFE 0%\r" + Writing + FirstProgress + Completed("out.dat"));
  EXPECT_EQ(run.status, 0);
  // The size given to the header is that of the whole DAT file, its own 44 bytes included: 44 +
  // 47040 = 47084. The two leading sectors without a pack are kept here, while raw2mpg leaves them
  // out.
  EXPECT_EQ(ReadFile(dir / "out.dat"), Concat({DatHeaderFor(44 + 20 * 2352), sectors}));
}

TEST(Raw2Dat, ForcedWriteSizeThatCutsTheSectorsIsRefused) {
  ScratchDir dir;
  const Bytes sectors = ImageWithLeadingSectors(MpegStream(18));
  WriteFile(dir / "in.raw", sectors);
  RunResult run = RunSorvela({"-raw2dat", "-w100", "in", "out"}, dir.path());
  // The refusal comes straight after the opening, with no searching line. Its 30576 bytes are the
  // block of 13 sectors: 13 x 2352.
  EXPECT_EQ(run.out, Opening(RawSource, "VCD DAT destination --> out.dat", "Extraction method --> raw2dat",
                             "- User defined write sector size: 100 bytes\n") +
                         "\nWrite sector size 100 cannot be used for a DAT file: its sectors are written whole, 30576 "
                         "bytes per block read.\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_FALSE(FileExists(dir / "out.dat"));
  // The size of the whole block is the one that works.
  run = RunSorvela({"-raw2dat", "-w30576", "in", "out"}, dir.path());
  EXPECT_EQ(run.status, 0);
  // The 20 sectors do not fill two blocks, so this also shows that a forced size of 30576 still
  // lets the last 7 sectors (16464 bytes) through.
  EXPECT_EQ(ReadFile(dir / "out.dat"), Concat({DatHeaderFor(44 + sectors.size()), sectors}));
}

// Sectors of 2336 bytes get back the sync and header of the sector each was
// on the disc, its index in the image + 150: past the first minute too,
// where 00:59:74 is followed by 01:00:00.
TEST(Raw2Dat, HeaderlessSectorsGetTheirDiscAddressesBack) {
  ScratchDir dir;
  constexpr int Sectors = 4352;  // the last at disc sector 4501, 01:00:01
  Bytes raw, headerless;
  for (int i = 0; i < Sectors; ++i) {
    // Only the first sector holds a pack, which is enough for the search to succeed; the rest are
    // plain filler because the addresses are what matters.
    const Bytes sector = RawSector(150 + i, i == 0 ? MpegPack(0) : Bytes(2324, 0x55));
    raw.insert(raw.end(), sector.begin(), sector.end());
    // Dropping 16 bytes leaves the 2336 that -r2336 announces, while raw keeps the full sector as
    // the expected result.
    headerless.insert(headerless.end(), sector.begin() + 16, sector.end());
  }
  WriteFile(dir / "in.raw", headerless);
  RunResult run = RunSorvela({"-raw2dat", "-r2336", "in", "out"}, dir.path());
  EXPECT_EQ(run.status, 0) << run.out;
  const Bytes dat = ReadFile(dir / "out.dat");
  // The offset skips the DAT header and 12 sync bytes to reach minute, second and frame, stored
  // with two decimal digits per byte. Index 4349 is disc sector 4499 = 59 x 75 + 74, the last of
  // the first minute.
  EXPECT_EQ(Slice(dat, 44 + 4349 * 2352 + 12, 3), (Bytes{0x00, 0x59, 0x74}));
  EXPECT_EQ(Slice(dat, 44 + 4350 * 2352 + 12, 3), (Bytes{0x01, 0x00, 0x00}));
  EXPECT_EQ(dat, Concat({DatHeaderFor(44 + raw.size()), raw}));
}

TEST(Cif2Mpg, ReadsCifSectorsWhateverReadSizeIsForced) {
  ScratchDir dir;
  const Bytes stream = MpegStream(6);
  WriteFile(dir / "in.cif", CifSectorsOf(stream));
  RunResult run = RunSorvela({"-cif2mpg", "-r2352", "in", "out"}, dir.path());
  // The opening reports 2332 although -r2352 was given, and a write size although none was:
  // cif2mpg runs as raw2mpg with both sizes set for it.
  EXPECT_EQ(run.out, Opening("RAW track image source --> in.cif", "MPEG destination --> out.mpg",
                             "Extraction method --> raw2mpg",
                             "- User defined read sector size: 2332 bytes\n"
                             "- User defined write sector size: 2324 bytes\n") +
                         Searching + "\xFE 0%\r" + Writing + FirstProgress + Completed("out.mpg"));
  EXPECT_EQ(run.status, 0);
  // From the first pack 6 x 2332 - 8 bytes remain: the last block is cut
  // there and still holds its whole piece.
  EXPECT_EQ(ReadFile(dir / "out.mpg"), stream);
}

TEST(Mpg2Mpg, DropsBytesBeforeTheFirstPackAndKeepsAFinalPartPiece) {
  ScratchDir dir;
  const Bytes stream = MpegStream(5);
  WriteFile(dir / "in.mpg", Concat({Bytes(777, 0x33), stream, Bytes(1000, 0x44)}));
  RunResult run = RunSorvela({"-mpg2mpg", "in", "out"}, dir.path());
  EXPECT_EQ(run.status, 0);
  // The output ends with the 1000 bytes as they are, 5 x 2324 + 1000 = 12620 in all; mpg2dat, in
  // contrast, pads such a piece to a full sector.
  EXPECT_EQ(ReadFile(dir / "out.mpg"), Concat({stream, Bytes(1000, 0x44)}));
}

TEST(Mpg2Dat, WrapsEachPieceInANumberedSectorBehindTheLeadIn) {
  ScratchDir dir;
  const Bytes stream = MpegStream(40);
  WriteFile(dir / "in.mpg", Concat({Bytes(10, 0x33), stream, Bytes(1000, 0x44)}));
  RunResult run = RunSorvela({"-mpg2dat", "in", "out"}, dir.path());
  EXPECT_EQ(run.out, Opening("MPEG file source --> in.mpg", "VCD DAT destination --> out.dat",
                             "Conversion method --> mpg2dat") +
                         Searching + "\xFE 0%\r" + Writing + FirstProgress + Completed("out.dat"));
  EXPECT_EQ(run.status, 0);
  // The final 1000 bytes go into one more sector, padded with zeros.
  const Bytes dat = ReadFile(dir / "out.dat");
  // The 30 sectors are the lead-in; the 41 are 40 packs and the part piece, giving 44 + 71 x 2352
  // = 167036 bytes.
  EXPECT_EQ(dat.size(), 44u + (30 + 41) * 2352);
  EXPECT_EQ(dat, ExpectedMpegDat(Concat({stream, Bytes(1000, 0x44)})));
  // 2328 bytes are compared from byte 24 on: the 2324 of the piece, of which 1324 are padding, and
  // the sector's last 4, which are zero too.
  EXPECT_EQ(Slice(dat, dat.size() - 2352 + 24, 2328), Concat({Bytes(1000, 0x44), Bytes(1328, 0x00)}));
  // Data sectors 33 and 34 carry 00:08:74 and 00:09:00.
  EXPECT_EQ(Slice(dat, 44 + (30 + 32) * 2352 + 12, 3), (Bytes{0x00, 0x08, 0x74}));
  // Index 33 is sector 9 x 75 = 675, so the first data sector has number 675 - 33 = 642.
  EXPECT_EQ(Slice(dat, 44 + (30 + 33) * 2352 + 12, 3), (Bytes{0x00, 0x09, 0x00}));
}

TEST(Mpg2Dat, AddressCarriesIntoTheMinute) {
  ScratchDir dir;
  // With data starting at 642, the minute is reached at index 4500 - 642 = 3858, so 3860 packs end
  // one sector past it.
  const Bytes stream = MpegStream(3860);
  WriteFile(dir / "in.mpg", stream);
  // Stops here on failure, as there would be no output worth reading.
  ASSERT_EQ(RunSorvela({"-mpg2dat", "in", "out"}, dir.path()).status, 0);
  const Bytes dat = ReadFile(dir / "out.dat");
  EXPECT_EQ(Slice(dat, 44 + (30 + 3857) * 2352 + 12, 3), (Bytes{0x00, 0x59, 0x74}));
  EXPECT_EQ(Slice(dat, 44 + (30 + 3858) * 2352 + 12, 3), (Bytes{0x01, 0x00, 0x00}));
  EXPECT_EQ(dat, ExpectedMpegDat(stream));
}

TEST(Mpg2Dat, InputShorterThanTheSearchWindowHoldsNoStream) {
  ScratchDir dir;
  // The file begins with a pack, so it is refused for its length alone; three whole packs would be
  // 6972 bytes.
  WriteFile(dir / "in.mpg", Slice(MpegStream(3), 0, 4999));
  RunResult run = RunSorvela({"-mpg2dat", "in", "out"}, dir.path());
  EXPECT_EQ(run.out, Opening("MPEG file source --> in.mpg", "VCD DAT destination --> out.dat",
                             "Conversion method --> mpg2dat") +
                         Searching + "\n\nCould not find MPEG stream in MPEG file.\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_FALSE(FileExists(dir / "out.dat"));
}

const std::string DatOpening =
    Opening("VCD DAT source --> in.dat", "MPEG destination --> out.mpg", "Extraction method --> dat2mpg");

TEST(Dat2Mpg, TakesTheStreamOutOfTheSectors) {
  ScratchDir dir;
  const Bytes stream = MpegStream(8);
  // The sectors are numbered from 642, as mpg2dat numbers its first data sector.
  WriteFile(dir / "in.dat", Concat({DatHeaderFor(44 + 8 * 2352), RawSectorsOf(stream, 642)}));
  RunResult run = RunSorvela({"-dat2mpg", "in", "out"}, dir.path());
  EXPECT_EQ(run.out, DatOpening + Searching + "\xFE 0%\r" + Writing + FirstProgress + Completed("out.mpg"));
  EXPECT_EQ(run.status, 0);
  // The last sector gives its piece: its pack and EDC lie before the end.
  EXPECT_EQ(ReadFile(dir / "out.mpg"), stream);
}

TEST(Dat2Mpg, RefusesAnInputWithoutTheUpperCaseSignature) {
  ScratchDir dir;
  Bytes dat = Concat({DatHeaderFor(44 + 8 * 2352), RawSectorsOf(MpegStream(8), 0)});
  // Only the four signature bytes change; the sizes and the sectors behind them stay valid, so
  // nothing else can explain the refusal.
  std::copy_n("riff", 4, dat.begin());
  WriteFile(dir / "in.dat", dat);
  RunResult run = RunSorvela({"-dat2mpg", "in", "out"}, dir.path());
  EXPECT_EQ(run.out, DatOpening + "\nThis file is not a DAT file or does not have the correct DAT signature.\n");
  EXPECT_EQ(run.status, 1);
  // The output was opened before the test, but a refused run leaves no file.
  EXPECT_FALSE(FileExists(dir / "out.mpg"));
  // A leftover under the temporary name would be as much a trace of the refused run as one under
  // the final name.
  EXPECT_FALSE(FileExists(dir / ".out.mpg.part"));
}

TEST(Dat2Mpg, DatWithoutAStreamStopsAndLeavesNoOutput) {
  ScratchDir dir;
  // The header is valid here, so the run gets past the signature and fails in the search.
  WriteFile(dir / "in.dat", Concat({DatHeaderFor(44 + 3 * 2352), EmptyRawSector(0), EmptyRawSector(1),
                                    EmptyRawSector(2)}));
  RunResult run = RunSorvela({"-dat2mpg", "in", "out"}, dir.path());
  EXPECT_EQ(run.out, DatOpening + Searching + "\xFE 0%\r" + "\n\nCould not find MPEG stream in DAT file.\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_FALSE(FileExists(dir / "out.mpg"));
  EXPECT_FALSE(FileExists(dir / ".out.mpg.part"));
}

TEST(Dat2Mpg, UnwritableOutputIsReportedBeforeTheSignatureIsRead) {
  ScratchDir dir;
  // The input is wrong as well, so the message that appears shows which fault is met first.
  WriteText(dir / "in.dat", "riff, and not a DAT file at all");
  RunResult run = RunSorvela({"-dat2mpg", "in", "missing/out"}, dir.path());
  EXPECT_EQ(run.out, Opening("VCD DAT source --> in.dat", "MPEG destination --> missing/out.mpg",
                             "Extraction method --> dat2mpg") +
                         "missing/out.mpg could not be written.\n");
  EXPECT_EQ(run.status, 1);
}

}  // namespace

namespace {

// A stream of whole pieces and a final piece `tail` behind them.
struct LastPieceCase {
  // Bytes put behind four whole packs; empty means that the stream ends on a piece boundary.
  Bytes tail;
  bool fix;
  bool kept;  // whether the final piece reaches the DAT file
};

Bytes PaddedToWholePieces(Bytes stream) {
  // Rounds up to a multiple of 2324 and leaves whole pieces alone: 9297 bytes become (9297 + 2323)
  // / 2324 = 5 pieces, 11620 bytes, while 9296 stay 9296.
  stream.resize((stream.size() + 2323) / 2324 * 2324, 0x00);
  return stream;
}

TEST(LastPiece, Mpg2DatThenDat2MpgGivesTheStreamBackWithItsPadding) {
  const Bytes pack = MpegPack(9);
  const LastPieceCase cases[] = {
      {{}, false, true},
      {{0x44}, false, true},
      {Bytes(2323, 0x44), false, true},
      {Slice(pack, 0, 1000), false, true},
      // Under -fix the pack test decides: five bytes with a mark pass; four
      // bytes, or bytes without one, are a broken block.
      {Slice(pack, 0, 5), true, true},
      {Slice(pack, 0, 4), true, false},
      {Bytes(100, 0x44), true, false},
  };
  for (const LastPieceCase& c : cases) {
    // A new folder for each case keeps an output of the case before from passing as this one's.
    ScratchDir dir;
    const Bytes stream = MpegStream(4);
    WriteFile(dir / "in.mpg", Concat({stream, c.tail}));
    std::vector<std::string> args{"-mpg2dat", "in", "out"};
    // The option goes between the conversion and the file names.
    if (c.fix) args.insert(args.begin() + 1, "-fix");
    RunResult run = RunSorvela(args, dir.path());
    const std::string message = "tail of " + std::to_string(c.tail.size()) + (c.fix ? " with -fix" : "");
    ASSERT_EQ(run.status, 0) << message;
    // A piece refused under -fix leaves no sector at all, so the DAT file must equal that of the
    // stream alone.
    const Bytes written = c.kept ? Concat({stream, c.tail}) : stream;
    EXPECT_EQ(ReadFile(dir / "out.dat"), ExpectedMpegDat(written)) << message;
    if (c.fix) {
      const std::string count = c.kept ? "0" : "1";
      // The blank before the count keeps a number such as 11 from matching 1. A dropped piece
      // counts as one correction.
      EXPECT_TRUE(run.out.ends_with(" " + count + " MPEG block correction(s) applied.\n\n")) << message << run.out;
    }
    ASSERT_EQ(RunSorvela({"-dat2mpg", "out.dat", "back"}, dir.path()).status, 0) << message;
    // The padding comes back as data: a tail of 1000 bytes returns as 2324, the last 1324 of them
    // zeros.
    EXPECT_EQ(ReadFile(dir / "back.mpg"), PaddedToWholePieces(written)) << message;
  }
}

}  // namespace
