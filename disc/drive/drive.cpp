#include "disc/drive/drive.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "base/console.h"
#include "base/device_commands.h"

namespace {

constexpr unsigned CommandTimeoutSeconds = 30;
constexpr std::uint8_t InquiryBytes = 36;
constexpr std::size_t TocHeaderBytes = 4;
// The longest length field an allocation length of 16 bits can take in.
constexpr std::size_t LongestTocLength = 0xFFFF - 2;
// A drive takes a few seconds to spin a disc up after the tray closes.
constexpr int ReadyChecks = 40;
constexpr auto ReadyCheckInterval = std::chrono::milliseconds(250);
// Retries of one sector: the first at full speed, the last ones slower.
constexpr int SectorAttempts = 5;
constexpr int FastAttempts = 3;
constexpr std::uint16_t SlowSpeed = 4 * 176;  // 4x, in kB/s
constexpr std::uint16_t FastestSpeed = 0xFFFF;
// Bounds the memory of the reads in flight, whatever the system allows.
constexpr std::uint32_t MostSectorsPerCommand = 64;
// Drives that answer with the Q of a sector nearby are asked this often.
constexpr int QAttempts = 4;

bool IsNoMedium(const std::optional<Sense>& sense) {
  return sense && sense->key == NotReadyKey && sense->asc == NoMediumCode;
}

bool IsWorthWaiting(const std::optional<Sense>& sense) {
  return sense && (sense->key == UnitAttentionKey || (sense->key == NotReadyKey && sense->asc == BecomingReadyCode));
}

// What a read of several sectors gets when it asks for more than one
// command may move: the drive's refusal of the length, or none at all from
// the system.
bool IsTooLong(const CdDrive::Attempt& read) {
  if (!read.answered) return true;
  return read.sense && read.sense->key == IllegalRequestKey && read.sense->asc == InvalidFieldCode;
}

std::string ReasonOf(const std::optional<Sense>& sense) {
  return sense ? DescribeSense(*sense) : std::string("the drive gave no answer");
}

}  // namespace

void EndOnUnreadSector(const std::string& path, std::int64_t sector, const std::string& reason) {
  Fatal("\nError reading the disc!  %s: sector %s (disc time %s) cannot be read (%s).\n", path.c_str(),
        GroupedNumber(sector).c_str(), DiscTimeOf(sector).c_str(), reason.c_str());
}

CdDrive::CdDrive(std::string path) : path_(std::move(path)) {
  const DriveOpening opening = OpenCdDrive(path_);
  if (opening.fault == DriveOpenFault::NoPermission)
    Fatal("%s cannot be opened: add your user to the cdrom group\n\n", path_.c_str());
  if (opening.device == NoFile) Fatal("%s cannot be opened.\n\n", path_.c_str());
  device_.file = opening.device;
  sectorsPerCommand_ =
      std::clamp<std::uint32_t>(DriveTransferLimit(device_.file) / RawSectorBytes, 1, MostSectorsPerCommand);
  ReadName();
  WaitUntilReady();
}

CdDrive::Device::~Device() {
  if (file != NoFile) CloseFile(file);
}

CdDrive::Attempt CdDrive::Send(const CommandBlock& command, std::span<std::uint8_t> data) {
  std::lock_guard<std::mutex> lock(mutex_);
  const DeviceReply reply = SendDeviceCommand(device_.file, command.Span(), data, CommandTimeoutSeconds);
  Attempt attempt;
  if (reply.status == DeviceReply::Status::Good) {
    attempt.answered = true;
    attempt.sectors = static_cast<std::uint32_t>(reply.transferred / RawSectorBytes);
  } else if (reply.status == DeviceReply::Status::CheckCondition) {
    attempt.sense = DecodeSense(std::span(reply.sense.data(), std::min(reply.senseLength, reply.sense.size())));
    attempt.answered = attempt.sense.has_value();
  }
  return attempt;
}

void CdDrive::ReadName() {
  std::vector<std::uint8_t> data(InquiryBytes);
  // A drive that does not say its name is read all the same.
  if (!Send(InquiryCommand(InquiryBytes), data).sense) name_ = DriveNameOfInquiry(data);
}

void CdDrive::WaitUntilReady() {
  std::optional<Sense> last;
  for (int check = 0; check < ReadyChecks; ++check) {
    const Attempt attempt = Send(TestUnitReadyCommand(), {});
    if (attempt.answered && !attempt.sense) return;
    last = attempt.sense;
    if (IsNoMedium(last)) Fatal("no disc in %s\n\n", path_.c_str());
    if (!IsWorthWaiting(last)) break;
    std::this_thread::sleep_for(ReadyCheckInterval);
  }
  Fatal("%s is not ready (%s).\n\n", path_.c_str(), ReasonOf(last).c_str());
}

std::optional<std::vector<std::uint8_t>> CdDrive::ReadTocData(std::uint8_t format) {
  // Its header first, for its length: some drives and systems refuse a
  // transfer longer than the answer, or than a few sectors.
  std::vector<std::uint8_t> data(TocHeaderBytes);
  for (int pass = 0; pass < 2; ++pass) {
    const Attempt attempt = Send(ReadTocCommand(format, static_cast<std::uint16_t>(data.size())), data);
    if (!attempt.answered || attempt.sense) return std::nullopt;
    if (pass == 0) data.resize(std::clamp<std::size_t>(std::size_t{data[0]} << 8 | data[1], 2, LongestTocLength) + 2);
  }
  return data;
}

DiscToc CdDrive::ReadTableOfContents() {
  if (const auto full = ReadTocData(2))
    if (std::optional<DiscToc> toc = ParseFullToc(*full)) return std::move(*toc);
  if (const auto plain = ReadTocData(0))
    if (std::optional<DiscToc> toc = ParseToc(*plain)) return std::move(*toc);
  Fatal("Error reading the disc!  %s: the drive gives no table of contents that a CD can have.\n\n", path_.c_str());
}

std::optional<QPosition> CdDrive::ReadQ(std::int64_t sector, std::string& reason) {
  std::vector<std::uint8_t> data(RawSectorBytes + FormattedQBytes);
  std::int64_t asked = sector;
  reason = "its Q gives no position";
  for (int attempt = 0; attempt < QAttempts; ++attempt) {
    const Attempt read = Send(ReadCdCommand(asked, 1, true), data);
    if (read.sectors != 1 && asked == sector) reason = ReasonOf(read.sense);
    const std::optional<QPosition> q =
        read.sectors == 1 ? ParseQ(std::span(data).subspan(RawSectorBytes)) : std::nullopt;
    if (!q) {
      // The last sector of a disc gives no Q on a drive whose Q runs one
      // sector ahead: the sector before holds it there.
      asked = sector - 1;
      continue;
    }
    if (q->sector == sector) return q;
    // The drive's Q is that of a sector nearby: ask for the one as far
    // the other way.
    asked += sector - q->sector;
  }
  return std::nullopt;
}

void CdDrive::SetSpeed(std::uint16_t kilobytesPerSecond) {
  // A drive that keeps one speed refuses this, which changes nothing.
  Send(SetCdSpeedCommand(kilobytesPerSecond), {});
}

std::optional<std::string> CdDrive::ReadOneSector(std::int64_t sector, std::span<std::uint8_t> out) {
  std::optional<Sense> last;
  bool slowed = false, failed = true;
  for (int attempt = 0; attempt < SectorAttempts; ++attempt) {
    if (attempt == FastAttempts) {
      SetSpeed(SlowSpeed);
      slowed = true;
    }
    const Attempt read = Send(ReadCdCommand(sector, 1, false), out);
    if (read.sectors == 1) {
      failed = false;
      break;
    }
    last = read.sense;
    // An illegal request fails the same way every time.
    if (last && last->key == IllegalRequestKey) break;
  }
  if (slowed) SetSpeed(FastestSpeed);
  if (!failed) return std::nullopt;
  return ReasonOf(last);
}

std::vector<CdDrive::UnreadSector> CdDrive::ReadSectors(std::int64_t sector, std::uint32_t count,
                                                        std::span<std::uint8_t> out) {
  std::vector<UnreadSector> unread;
  while (count > 0) {
    const std::uint32_t asked = std::min(count, sectorsPerCommand_);
    const Attempt read = Send(ReadCdCommand(sector, asked, false), out.first(std::size_t{asked} * RawSectorBytes));
    std::uint32_t done = std::min(read.sectors, asked);
    if (done == 0 && asked > 1 && IsTooLong(read)) {
      // More than the drive or the system takes at once.
      sectorsPerCommand_ = std::max<std::uint32_t>(1, asked / 2);
      continue;
    }
    if (done == 0) {
      // The block failed: each of its sectors on its own.
      for (std::uint32_t s = 0; s < asked; ++s)
        if (auto reason = ReadOneSector(sector + s, out.subspan(std::size_t{s} * RawSectorBytes, RawSectorBytes)))
          unread.push_back({sector + s, std::move(*reason)});
      done = asked;
    }
    sector += done;
    count -= done;
    out = out.subspan(std::size_t{done} * RawSectorBytes);
  }
  return unread;
}
