/*
 * Answers command blocks as a CD drive would: Execute picks the handler by opcode, and commands
 * that need the disc first pass MediumCheck, where the not-ready and medium-changed faults are
 * used up. Handlers take their data from the Disc and return sense and a byte count in an Outcome.
 * READ CD fetches raw sectors first, then checks range and faults for each sector and cuts out the
 * fields asked for. Execute keeps the resulting sense in last_, which a later REQUEST SENSE
 * reports and clears.
 */
#include "tests/drive/mmc_answers.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

namespace simdrive {

namespace {

// Each is key, ASC, ASCQ. Key 2 is not ready, 3 medium error, 5 illegal request, 6 unit attention.
constexpr Sense Good{};
constexpr Sense NoMedium{2, 0x3A, 0};
constexpr Sense BecomingReadyNow{2, 0x04, 1};
constexpr Sense MediumChanged{6, 0x28, 0};
constexpr Sense InvalidCommand{5, 0x20, 0};
constexpr Sense OutOfRange{5, 0x21, 0};
constexpr Sense InvalidField{5, 0x24, 0};
constexpr Sense IllegalMode{5, 0x64, 0};

Sense UnrecoveredRead(int lba) { return {3, 0x11, 0, lba}; }

// Bytes 00 00 01 2C give 300. Four bytes of FF give -1, so a 32-bit address can be negative.
int BigEndian(const std::uint8_t* bytes, int count) {
  std::uint32_t value = 0;
  for (int i = 0; i < count; ++i) value = value << 8 | bytes[i];
  return static_cast<int>(value);
}

// Copies what fits of `answer` into the caller's buffer, as far as the
// command's allocation length allows.
Outcome Give(const std::vector<std::uint8_t>& answer, std::size_t allocation, std::uint8_t* data, std::size_t capacity) {
  const std::size_t count = std::min({answer.size(), allocation, capacity});
  std::memcpy(data, answer.data(), count);
  return {Good, count};
}

// MMC sector types of READ CD's expected-type field.
enum SectorType : std::uint8_t { AnyType = 0, CdDa = 1, Mode1 = 2, Mode2Formless = 3, Mode2Form1 = 4, Mode2Form2 = 5 };

// Audio has no header, so the track decides there. For data, byte 15 is the header's mode and bit
// 5 of byte 18, the submode, marks Form 2.
SectorType TypeOf(const Track& track, const std::uint8_t* raw) {
  if (track.mode == TrackMode::Audio) return CdDa;
  if (raw[15] == 1) return Mode1;
  return raw[18] & 0x20 ? Mode2Form2 : Mode2Form1;
}

bool Matches(SectorType actual, std::uint8_t expected) {
  if (expected == AnyType) return true;
  // TypeOf tells the two forms apart and never returns Mode2Formless, so a request for it has to
  // accept either form.
  if (expected == Mode2Formless) return actual == Mode2Form1 || actual == Mode2Form2;
  return expected == actual;
}

// Where each field of a data sector lies when read as `type`: sync, header,
// subheader, user data, EDC/ECC, as [begin, end) byte ranges.
struct Layout {
  int sub, user, edc;  // the first byte of each; fields end where the next begins
};

// User data is 2048 bytes in Mode 1 (16 to 2064) and Form 1 (24 to 2072), and 2324 in Form 2 (24
// to 2348). Read as formless, the subheader counts as user data and the EDC/ECC range is empty.
Layout LayoutOf(SectorType type) {
  switch (type) {
    case Mode1: return {16, 16, 2064};
    case Mode2Formless: return {16, 16, RawSector};
    case Mode2Form1: return {16, 24, 2072};
    default: return {16, 24, 2348};
  }
}

void Append(std::vector<std::uint8_t>& out, const std::uint8_t* raw, int begin, int end) {
  out.insert(out.end(), raw + begin, raw + end);
}

// The 96 bytes of raw P-W: one bit of each channel a byte, P (the pause
// flag) in bit 7, Q in bit 6, R-W left clear.
void PutRawSubChannel(const std::uint8_t* q, bool pause, std::uint8_t* out) {
  for (int k = 0; k < 96; ++k) {
    // Q goes out most significant bit first: k = 9 takes bit 6 of q[1]. Only the first 12 bytes of
    // q are used.
    const bool qBit = (q[k / 8] >> (7 - k % 8)) & 1;
    out[k] = static_cast<std::uint8_t>((pause ? 0x80 : 0) | (qBit ? 0x40 : 0));
  }
}

}  // namespace

void PutFixedSense(const Sense& sense, std::uint8_t* out) {
  std::memset(out, 0, 18);
  // Bit 7 says that the information field in bytes 3 to 6 is valid, so it is set only when the
  // sense names a sector.
  out[0] = sense.lba >= 0 ? 0xF0 : 0x70;
  out[2] = sense.key;
  if (sense.lba >= 0) {
    const auto lba = static_cast<std::uint32_t>(sense.lba);
    out[3] = static_cast<std::uint8_t>(lba >> 24);
    out[4] = static_cast<std::uint8_t>(lba >> 16);
    out[5] = static_cast<std::uint8_t>(lba >> 8);
    out[6] = static_cast<std::uint8_t>(lba);
  }
  // The length of what follows byte 7: 18 - 8 = 10.
  out[7] = 10;
  out[12] = sense.asc;
  out[13] = sense.ascq;
}

bool MainChannelFields(const Track& track, const std::uint8_t* raw, std::uint8_t expected, std::uint8_t selection,
                       std::vector<std::uint8_t>& out) {
  const SectorType actual = TypeOf(track, raw);
  if (!Matches(actual, expected)) return false;
  if (actual == CdDa) {
    // Audio has no separate fields, so any main-channel bit returns the whole sector. With none
    // set, the call succeeds and appends nothing.
    if (selection & 0xF8) Append(out, raw, 0, RawSector);
    return true;
  }
  const Layout layout = LayoutOf(expected == AnyType ? actual : static_cast<SectorType>(expected));
  // Fields go out in their order on the disc, not in bit order: the header (0x20) comes before the
  // subheader (0x40). For Mode 1, selection 0x10 gives 2048 bytes and 0xF8 gives 12 + 4 + 0 + 2048
  // + 288 = 2352.
  if (selection & 0x80) Append(out, raw, 0, 12);
  if (selection & 0x20) Append(out, raw, 12, 16);
  if (selection & 0x40) Append(out, raw, layout.sub, layout.user);
  if (selection & 0x10) Append(out, raw, layout.user, layout.edc);
  if (selection & 0x08) Append(out, raw, layout.edc, RawSector);
  return true;
}

Drive::Drive(std::unique_ptr<Disc> disc, Faults faults, Identity identity)
    : disc_(std::move(disc)), faults_(std::move(faults)), identity_(std::move(identity)) {}

bool Drive::BecomingReady() {
  if (faults_.notReadyCommands <= 0) return false;
  --faults_.notReadyCommands;
  return true;
}

// The order matters: with notReadyCommands 2 and mediumChangedCommands 1, two commands get
// 2/04/01, the third 6/28/00 and the fourth goes through. A missing disc uses up neither count.
Outcome Drive::MediumCheck() {
  if (faults_.noDisc) return {NoMedium, 0};
  if (BecomingReady()) return {BecomingReadyNow, 0};
  if (faults_.mediumChangedCommands > 0) {
    --faults_.mediumChangedCommands;
    return {MediumChanged, 0};
  }
  return {Good, 0};
}

Outcome Drive::Inquiry(const std::uint8_t* cdb, std::uint8_t* data, std::size_t capacity) const {
  // Bit 0 asks for a vital product data page, which this drive does not offer.
  if (cdb[1] & 1) return {InvalidField, 0};
  std::vector<std::uint8_t> answer(36, ' ');
  const std::uint8_t head[8] = {5, 0x80, 5, 0x32, 31, 0, 0, 0};
  std::copy(head, head + 8, answer.begin());
  // The answer starts out as spaces, so short text stays padded and long text is cut to its field.
  auto put = [&](const std::string& text, std::size_t at, std::size_t width) {
    std::copy_n(text.begin(), std::min(text.size(), width), answer.begin() + static_cast<std::ptrdiff_t>(at));
  };
  put(identity_.vendor, 8, 8);
  put(identity_.product, 16, 16);
  put(identity_.revision, 32, 4);
  return Give(answer, static_cast<std::size_t>(BigEndian(cdb + 3, 2)), data, capacity);
}

Outcome Drive::RequestSense(const std::uint8_t* cdb, std::uint8_t* data, std::size_t capacity) {
  std::vector<std::uint8_t> answer(18);
  PutFixedSense(last_, answer.data());
  // Sense is handed out once; asking again reports no error.
  last_ = Good;
  return Give(answer, cdb[4], data, capacity);
}

Outcome Drive::ReadCapacity(std::uint8_t* data, std::size_t capacity) const {
  std::vector<std::uint8_t> answer(8);
  // The answer names the last address, not the number of sectors, followed by a block length of
  // 2048 (0, 0, 8, 0).
  const auto last = static_cast<std::uint32_t>(disc_->LeadOut() - 1);
  answer = {static_cast<std::uint8_t>(last >> 24), static_cast<std::uint8_t>(last >> 16), static_cast<std::uint8_t>(last >> 8),
            static_cast<std::uint8_t>(last), 0, 0, 8, 0};
  return Give(answer, answer.size(), data, capacity);
}

Outcome Drive::ReadToc(const std::uint8_t* cdb, std::uint8_t* data, std::size_t capacity) const {
  const int format = cdb[2] & 0x0F;
  if (format > 2) return {InvalidField, 0};
  const std::vector<std::uint8_t> answer = TocAnswer(*disc_, format, (cdb[1] & 2) != 0, cdb[6]);
  // TocAnswer returns nothing when the starting track or session lies past the last one.
  if (answer.empty()) return {InvalidField, 0};
  return Give(answer, static_cast<std::size_t>(BigEndian(cdb + 7, 2)), data, capacity);
}

Sense Drive::ReadFault(int lba) {
  for (FailingSectors& failing : faults_.failing) {
    // A range whose times has reached 0 is skipped, but a later range covering the same sector can
    // still fail it. A negative count never runs down.
    if (lba < failing.first || lba > failing.last || failing.times == 0) continue;
    if (failing.times > 0) --failing.times;
    return UnrecoveredRead(lba);
  }
  return Good;
}

int Drive::ReadSectors(int lba, int blocks, std::uint8_t* into) const {
  int stored = 0;
  // ReadRaw stops at the end of a stretch of the disc, so a read across BINs or a pregap takes
  // several calls. Zero means that nothing more can be read.
  while (stored < blocks) {
    const int read = disc_->ReadRaw(lba + stored, blocks - stored, into + static_cast<std::ptrdiff_t>(stored) * RawSector);
    if (read == 0) break;
    stored += read;
  }
  return stored;
}

void Drive::AppendSubChannel(int sector, std::uint8_t subChannel, std::vector<std::uint8_t>& block) const {
  const int described = faults_.qOfNextSector ? sector + 1 : sector;
  std::uint8_t q[QBytes];
  disc_->FormattedQ(described, q);
  if (subChannel == 2) {
    block.insert(block.end(), q, q + QBytes);
    return;
  }
  const Track* owner = disc_->TrackAt(described);
  std::uint8_t pw[96];
  // Past the last track there is no owner, and P stays clear.
  PutRawSubChannel(q, owner != nullptr && owner->IndexAt(described) == 0, pw);
  block.insert(block.end(), pw, pw + 96);
}

Outcome Drive::ReadCd(int lba, int blocks, std::uint8_t expected, std::uint8_t selection, std::uint8_t subChannel,
                      std::uint8_t* data, std::size_t capacity) {
  if (expected > Mode2Form2 || (subChannel != 0 && subChannel != 1 && subChannel != 2)) return {InvalidField, 0};
  if (faults_.delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(faults_.delayMs));
  // Whole raw sectors and nothing else, what a rip asks for, are read
  // straight into the caller's buffer; the rest is put together block by block.
  const std::size_t whole = static_cast<std::size_t>(std::max(blocks, 0)) * RawSector;
  const bool direct = expected == AnyType && selection == 0xF8 && subChannel == 0 && whole <= capacity;
  if (!direct) raw_.resize(whole);
  std::uint8_t* sectors = direct ? data : raw_.data();
  const int stored = ReadSectors(lba, blocks, sectors);
  std::vector<std::uint8_t> block;
  std::size_t written = 0;
  for (int i = 0; i < blocks; ++i) {
    const int sector = lba + i;
    const Track* track = disc_->TrackAt(sector);
    // One bad sector fails the whole command with a count of 0. The range is checked before
    // ReadFault, so a sector off the disc uses up no fault.
    if (i >= stored || track == nullptr) return {OutOfRange, 0};
    if (const Sense fault = ReadFault(sector); !fault.Good()) return {fault, 0};
    if (direct) continue;
    block.clear();
    if (!MainChannelFields(*track, sectors + static_cast<std::ptrdiff_t>(i) * RawSector, expected, selection, block))
      return {IllegalMode, 0};
    // Bits 1 and 2 ask for C2 error data: 294 bytes, or 296 with the block error bytes. They are
    // filled with zeros, meaning no errors. Selection 0xFA gives 2352 + 294 = 2646 bytes a block.
    const int errorBytes = (selection >> 1 & 3) == 1 ? 294 : (selection >> 1 & 3) == 2 ? 296 : 0;
    block.resize(block.size() + static_cast<std::size_t>(errorBytes), 0);
    if (subChannel != 0) AppendSubChannel(sector, subChannel, block);
    // Only whole blocks are stored: three raw sectors into 5000 bytes leave two, 4704 bytes, and
    // the command still succeeds.
    if (written + block.size() > capacity) break;
    std::memcpy(data + written, block.data(), block.size());
    written += block.size();
  }
  return {Good, direct ? whole : written};
}

Outcome Drive::SetSpeed(const std::uint8_t* cdb) {
  if (faults_.fixedSpeed) return {InvalidField, 0};
  speed_ = BigEndian(cdb + 2, 2);
  return {Good, 0};
}

Outcome Drive::Execute(const std::uint8_t* cdb, std::size_t cdbLength, std::uint8_t* data, std::size_t capacity) {
  // Every command here has at least six bytes, and the handlers index cdb on that promise. Longer
  // commands are checked for their length below.
  if (cdbLength < 6) return {InvalidCommand, 0};
  Outcome outcome{InvalidCommand, 0};
  const std::uint8_t opcode = cdb[0];
  if (opcode == 0x12) {
    outcome = Inquiry(cdb, data, capacity);
  } else if (opcode == 0x03) {
    return RequestSense(cdb, data, capacity);
  } else if (opcode == 0xBB) {
    outcome = cdbLength >= 12 ? SetSpeed(cdb) : Outcome{InvalidCommand, 0};
  } else if (opcode == 0x1E || opcode == 0x1B) {
    outcome = {Good, 0};
  } else if (opcode == 0x00 || opcode == 0x25 || opcode == 0x43 || opcode == 0xBE || opcode == 0xB9) {
    // Only commands that need the disc come through here, so an INQUIRY or a speed change does not
    // use up the not-ready and medium-changed counts.
    outcome = MediumCheck();
    if (outcome.sense.Good() && opcode == 0x25) outcome = ReadCapacity(data, capacity);
    if (outcome.sense.Good() && opcode == 0x43 && cdbLength >= 10) outcome = ReadToc(cdb, data, capacity);
    if (outcome.sense.Good() && opcode == 0xBE && cdbLength >= 12)
      outcome = ReadCd(BigEndian(cdb + 2, 4), BigEndian(cdb + 6, 3), cdb[1] >> 2 & 7, cdb[9], cdb[10] & 7, data, capacity);
    if (outcome.sense.Good() && opcode == 0xB9 && cdbLength >= 12) {
      // The end address is exclusive: from 00:02:00 to 00:02:10 is 10 blocks.
      const int first = LbaOfMsf(cdb[3], cdb[4], cdb[5]);
      outcome = ReadCd(first, LbaOfMsf(cdb[6], cdb[7], cdb[8]) - first, cdb[1] >> 2 & 7, cdb[9], cdb[10] & 7, data, capacity);
    }
  }
  last_ = outcome.sense;
  return outcome;
}

}  // namespace simdrive
