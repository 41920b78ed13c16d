// The bytes of the drive's commands and answers: command blocks, sense data,
// the two tables of contents, the Q sub-channel, and the times and numbers
// of the messages.
#include <gtest/gtest.h>

#include <vector>

#include "disc/drive/mmc.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Cutting the array to the block's own length makes a wrong length fail the comparison as well as
// a wrong byte, so 6-, 10- and 12-byte commands are told apart.
Bytes BlockBytes(const CommandBlock& block) { return Bytes(block.bytes.begin(), block.bytes.begin() + block.length); }

// A TOC answer: the length field, the first and last numbers, the entries.
Bytes TocAnswer(std::uint8_t first, std::uint8_t last, const std::vector<Bytes>& entries) {
  Bytes data{0, 0, first, last};
  for (const Bytes& entry : entries) data.insert(data.end(), entry.begin(), entry.end());
  // The length field does not count its own two bytes. Two 8-byte entries make 20 bytes in all, so
  // the field holds 18, stored high byte first as 00 12.
  const std::size_t length = data.size() - 2;
  data[0] = static_cast<std::uint8_t>(length >> 8);
  data[1] = static_cast<std::uint8_t>(length);
  return data;
}

// A full-TOC descriptor: session, ADR 1 and CONTROL, POINT, PMIN/PSEC/PFRAME.
Bytes FullEntry(std::uint8_t session, std::uint8_t control, std::uint8_t point, std::uint8_t m, std::uint8_t s,
                std::uint8_t f) {
  // ADR is the upper half of the second byte and CONTROL the lower, so CONTROL 4 gives 0x14. The
  // times go in as plain binary, not BCD.
  return {session, static_cast<std::uint8_t>(0x10 | control), 0, point, 0, 0, 0, 0, m, s, f};
}

Bytes TocEntry(std::uint8_t control, std::uint8_t track, std::int32_t lba) {
  // The address is stored high byte first; through the unsigned type a negative one keeps its
  // two's complement bytes, so -150 would be FF FF FF 6A.
  const auto u = static_cast<std::uint32_t>(lba);
  return {0,
          static_cast<std::uint8_t>(0x10 | control),
          track,
          0,
          static_cast<std::uint8_t>(u >> 24),
          static_cast<std::uint8_t>(u >> 16),
          static_cast<std::uint8_t>(u >> 8),
          static_cast<std::uint8_t>(u)};
}

TEST(DriveMmc, SectorsOfMsfCountFromTwoSeconds) {
  EXPECT_EQ(SectorOfMsf(0, 2, 0), 0);
  EXPECT_EQ(SectorOfMsf(0, 0, 0), -150);
  // 4 * 75 + 74 is 374 frames, less the 150 of the first two seconds.
  EXPECT_EQ(SectorOfMsf(0, 4, 74), 224);
  EXPECT_EQ(SectorOfMsf(79, 59, 74), 79 * 4500 + 59 * 75 + 74 - 150);
}

TEST(DriveMmc, ReadCdAsksForWholeSectorsOfAnyType) {
  // The start sector fills bytes 2 to 5 and the count bytes 6 to 8, both high byte first. F8 asks
  // for sync, headers, user data and error correction bytes.
  EXPECT_EQ(BlockBytes(ReadCdCommand(0x01020304, 27, false)),
            (Bytes{0xBE, 0x00, 0x01, 0x02, 0x03, 0x04, 0x00, 0x00, 27, 0xF8, 0x00, 0x00}));
  // A count that needs all three of its bytes shows that none is dropped. The flag changes only
  // byte 10, where 2 selects the Q sub-channel.
  EXPECT_EQ(BlockBytes(ReadCdCommand(300, 0x010203, true)),
            (Bytes{0xBE, 0x00, 0x00, 0x00, 0x01, 0x2C, 0x01, 0x02, 0x03, 0xF8, 0x02, 0x00}));
}

TEST(DriveMmc, OtherCommandBlocks) {
  EXPECT_EQ(BlockBytes(TestUnitReadyCommand()), (Bytes{0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(BlockBytes(InquiryCommand(36)), (Bytes{0x12, 0, 0, 0, 36, 0}));
  // Format 2 goes with the MSF bit in byte 1 and session 1 in byte 6; format 0 leaves both zero,
  // so that its addresses come as sector numbers.
  EXPECT_EQ(BlockBytes(ReadTocCommand(2, 0x1234)), (Bytes{0x43, 0x02, 0x02, 0, 0, 0, 1, 0x12, 0x34, 0}));
  // 804 bytes (0x0324) are the 4-byte header and 100 entries of 8: 99 tracks and the lead-out.
  EXPECT_EQ(BlockBytes(ReadTocCommand(0, 804)), (Bytes{0x43, 0x00, 0x00, 0, 0, 0, 0, 0x03, 0x24, 0}));
  EXPECT_EQ(BlockBytes(SetCdSpeedCommand(704)), (Bytes{0xBB, 0, 0x02, 0xC0, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0}));
}

TEST(DriveMmc, SenseInBothFormats) {
  Bytes fixed(18, 0);
  fixed[0] = 0xF0;  // valid bit set
  fixed[2] = 0x23;  // ILI and key 3
  fixed[12] = 0x11;
  fixed[13] = 0x05;
  EXPECT_EQ(DecodeSense(fixed), (Sense{3, 0x11, 0x05}));
  EXPECT_EQ(DecodeSense(Bytes{0x72, 0x02, 0x3A, 0x01}), (Sense{2, 0x3A, 0x01}));
  // Only the lower half of the key byte counts: 0x66 gives key 6.
  EXPECT_EQ(DecodeSense(Bytes{0x73, 0x66, 0x28, 0x00}), (Sense{6, 0x28, 0x00}));
  // Too short for its format, or no sense at all.
  EXPECT_FALSE(DecodeSense(Bytes(13, 0x70)));
  // Three bytes end before the qualifier, as do the 13 above, whose qualifier would be byte 13.
  // The 18 zeros below are long enough but carry no sense format code.
  EXPECT_FALSE(DecodeSense(Bytes{0x72, 2, 3}));
  EXPECT_FALSE(DecodeSense(Bytes(18, 0)));
  EXPECT_FALSE(DecodeSense(Bytes{}));
}

TEST(DriveMmc, SenseIsNamedByItsKey) {
  EXPECT_EQ(DescribeSense({3, 0x11, 0}), "medium error 03/11/00");
  EXPECT_EQ(DescribeSense({5, 0x64, 0}), "illegal request 05/64/00");
  EXPECT_EQ(DescribeSense({2, 0x3A, 0x02}), "not ready 02/3A/02");
  EXPECT_EQ(DescribeSense({0x0B, 0, 6}), "aborted command 0B/00/06");
}

TEST(DriveMmc, DriveNameFromInquiry) {
  Bytes data(36, ' ');
  data[0] = 5;
  const std::string vendor = "HL-DT-ST", product = "DVDRAM GH24NSD1 ";
  // The vendor has bytes 8 to 15 and the product bytes 16 to 31. The product's trailing blank must
  // not reach the name.
  std::copy(vendor.begin(), vendor.end(), data.begin() + 8);
  std::copy(product.begin(), product.end(), data.begin() + 16);
  EXPECT_EQ(DriveNameOfInquiry(data), "HL-DT-ST DVDRAM GH24NSD1");
  // Short data gives what it holds; NUL padding counts as blanks.
  EXPECT_EQ(DriveNameOfInquiry(Bytes(data.begin(), data.begin() + 20)), "HL-DT-ST DVDR");
  Bytes nameless(36, 0);
  EXPECT_EQ(DriveNameOfInquiry(nameless), "");
}

TEST(DriveMmc, FullTocGivesTracksAndSessions) {
  // Of these eight descriptors only the three whose POINT is a track number become tracks. A2
  // gives its session's lead-out, and session 2 does without A0 and A1.
  const Bytes data = TocAnswer(1, 2,
                               {FullEntry(1, 4, 0xA0, 1, 0x20, 0), FullEntry(1, 4, 0xA1, 2, 0, 0),
                                FullEntry(1, 4, 0xA2, 10, 0, 0), FullEntry(1, 4, 1, 0, 2, 0),
                                FullEntry(1, 4, 2, 0, 6, 0), FullEntry(2, 0, 0xA2, 20, 0, 0),
                                FullEntry(2, 0, 3, 12, 32, 0),
                                // A mode 5 entry (the next session's place) is no track.
                                {1, 0x54, 0, 0xB0, 0, 0, 0, 0, 30, 0, 0}});
  const std::optional<DiscToc> toc = ParseFullToc(data);
  ASSERT_TRUE(toc);
  ASSERT_EQ(toc->tracks.size(), 3u);
  EXPECT_EQ(toc->tracks[0].start, 0);
  EXPECT_TRUE(toc->tracks[0].data);
  // 00:06:00 is 450 frames, less 150.
  EXPECT_EQ(toc->tracks[1].start, 300);
  EXPECT_EQ(toc->tracks[2].number, 3);
  EXPECT_EQ(toc->tracks[2].session, 2);
  EXPECT_FALSE(toc->tracks[2].data);
  EXPECT_EQ(toc->tracks[2].start, SectorOfMsf(12, 32, 0));
  ASSERT_EQ(toc->sessions.size(), 2u);
  EXPECT_EQ(toc->sessions[0].leadOut, SectorOfMsf(10, 0, 0));
  EXPECT_EQ(toc->sessions[1].leadOut, SectorOfMsf(20, 0, 0));
}

TEST(DriveMmc, TocInSectorNumbers) {
  const Bytes data = TocAnswer(1, 2, {TocEntry(4, 1, 0), TocEntry(0, 2, 1000), TocEntry(0, 0xAA, 5000)});
  const std::optional<DiscToc> toc = ParseToc(data);
  ASSERT_TRUE(toc);
  ASSERT_EQ(toc->tracks.size(), 2u);
  EXPECT_TRUE(toc->tracks[0].data);
  EXPECT_FALSE(toc->tracks[1].data);
  EXPECT_EQ(toc->tracks[1].start, 1000);
  // This table has no session numbers, so its tracks share one session that ends at the AA entry.
  ASSERT_EQ(toc->sessions.size(), 1u);
  EXPECT_EQ(toc->sessions[0].leadOut, 5000);
}

TEST(DriveMmc, TablesThatCannotBeACdsAreRefused) {
  // No lead-out; a track past the lead-out; tracks out of order; a length
  // beyond the bytes; a length that is not whole entries; no track.
  EXPECT_FALSE(ParseToc(TocAnswer(1, 1, {TocEntry(4, 1, 0)})));
  EXPECT_FALSE(ParseToc(TocAnswer(1, 1, {TocEntry(4, 1, 6000), TocEntry(0, 0xAA, 5000)})));
  EXPECT_FALSE(ParseToc(TocAnswer(1, 2, {TocEntry(4, 1, 0), TocEntry(0, 2, 5000), TocEntry(0, 0xAA, 5000)})));
  // The last track needs at least one sector before the lead-out: 4999 passes where 5000 is
  // refused.
  EXPECT_TRUE(ParseToc(TocAnswer(1, 2, {TocEntry(4, 1, 0), TocEntry(0, 2, 4999), TocEntry(0, 0xAA, 5000)})));
  EXPECT_FALSE(ParseToc(TocAnswer(1, 2, {TocEntry(4, 1, 900), TocEntry(0, 2, 800), TocEntry(0, 0xAA, 5000)})));
  Bytes cut = TocAnswer(1, 1, {TocEntry(4, 1, 0), TocEntry(0, 0xAA, 5000)});
  // The length field still says 18, but only 17 bytes follow it.
  cut.pop_back();
  EXPECT_FALSE(ParseToc(cut));
  Bytes odd = TocAnswer(1, 1, {TocEntry(4, 1, 0), TocEntry(0, 0xAA, 5000)});
  // Now the length says 17, which leaves 15 bytes for entries of 8, although the buffer itself is
  // whole.
  odd[1] -= 1;
  EXPECT_FALSE(ParseToc(odd));
  EXPECT_FALSE(ParseToc(TocAnswer(1, 1, {TocEntry(0, 0xAA, 5000)})));
  EXPECT_FALSE(ParseFullToc(TocAnswer(1, 1, {FullEntry(1, 4, 0xA2, 10, 0, 0)})));
  // The answer ends before the first and last numbers that its length promises.
  EXPECT_FALSE(ParseToc(Bytes{0, 2}));
}

TEST(DriveMmc, QPlacesItsSector) {
  // Bytes 7 to 9 hold the absolute time in BCD. The relative time in bytes 3 to 5 differs, so a
  // sector taken from there would not match.
  const Bytes q{0x41, 0x02, 0x03, 0x00, 0x00, 0x10, 0x00, 0x02, 0x44, 0x45, 0xAB, 0xCD, 0, 0, 0, 0};
  const std::optional<QPosition> position = ParseQ(q);
  ASSERT_TRUE(position);
  EXPECT_EQ(position->track, 2);
  EXPECT_EQ(position->index, 3);
  EXPECT_EQ(position->sector, SectorOfMsf(2, 44, 45));
  // A catalog number's Q (ADR 2), digits that are not BCD, frames past 74.
  Bytes catalog = q;
  catalog[0] = 0x42;
  EXPECT_FALSE(ParseQ(catalog));
  Bytes notBcd = q;
  notBcd[2] = 0x0A;
  EXPECT_FALSE(ParseQ(notBcd));
  Bytes frames = q;
  // 0x75 is good BCD, so only the range check can refuse it.
  frames[9] = 0x75;
  EXPECT_FALSE(ParseQ(frames));
  // Nine bytes stop just before the frames of the absolute time.
  EXPECT_FALSE(ParseQ(Bytes(q.begin(), q.begin() + 9)));
}

TEST(DriveMmc, TimesAndNumbersOfTheMessages) {
  // No two seconds are added here: 12345 is 164 * 75 + 45, and sector 0 prints as zero, whereas
  // its MSF address is 00:02:00.
  EXPECT_EQ(DiscTimeOf(12345), "02:44.45");
  EXPECT_EQ(DiscTimeOf(0), "00:00.00");
  EXPECT_EQ(DiscTimeOf(75 * 60 * 80 - 1), "79:59.74");
  EXPECT_EQ(GroupedNumber(12345), "12,345");
  EXPECT_EQ(GroupedNumber(999), "999");
  // The group after the comma keeps its leading zeros.
  EXPECT_EQ(GroupedNumber(1000), "1,000");
  EXPECT_EQ(GroupedNumber(359999), "359,999");
  EXPECT_EQ(GroupedNumber(1234567), "1,234,567");
}

TEST(DriveMmc, SectorRangesJoinNeighbours) {
  // The missing 20001 splits the last three sectors, while two neighbours are enough for a range.
  // A sector on its own is written without a dash.
  const std::vector<std::int64_t> sectors{12345, 12346, 12347, 20000, 20002, 20003};
  EXPECT_EQ(DescribeSectorRanges(sectors), "02:44.45-02:44.47, 04:26.50, 04:26.52-04:26.53");
  const std::vector<std::int64_t> one{75};
  EXPECT_EQ(DescribeSectorRanges(one), "00:01.00");
}

}  // namespace
