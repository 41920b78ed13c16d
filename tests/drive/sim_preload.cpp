// The system calls of the simulated drive (see sim_drive.h): the C library's
// functions interposed by LD_PRELOAD, each passing everything that is not
// the drive to the next definition (the C library, or a sanitizer runtime
// loaded before this library).
//
// Every entry point is defined under its own name, so the build's
// _FILE_OFFSET_BITS, which would rename stat to stat64 and open to open64,
// is set aside here.
#undef _FILE_OFFSET_BITS
#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <linux/cdrom.h>
#include <linux/fs.h>
#include <pthread.h>
#include <scsi/scsi.h>
#include <scsi/scsi_ioctl.h>
#include <scsi/sg.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "tests/drive/sim_drive.h"

namespace {

using simdrive::Drive;

// Interposes the C library's open, stat and ioctl families so that one ordinary file, named by an
// environment variable, looks and answers like a SCSI CD drive. Path calls compare canonical paths
// and descriptor calls compare the /proc/self/fd link, both against settings read once per
// process. A match lets opens be refused, makes stat results describe a block device, and sends
// ioctls to DriveIoctl. The simulated drive itself is built at the first ioctl on such a
// descriptor, and its mutex serializes the commands. Calls that do not concern the drive go on to
// the next definition of the same function.
template <typename Function>
Function Next(const char* name) {
  // RTLD_NEXT searches the libraries loaded after this one, so the lookup does not find the
  // wrapper that is asking. Function must match the signature of the named symbol exactly, since
  // the cast checks nothing.
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// What the open and stat calls need, read without allocating: they run
// before anything else in the process, sanitizer start-up included.
struct PathSettings {
  // True only if the variable was set and its file existed when the settings were read. While it
  // is false no path or descriptor matches, and every wrapper passes its call through.
  bool active = false;
  bool deny = false;
  bool noDisc = false;
  // PATH_MAX bytes, the size realpath requires of a buffer its caller supplies.
  char canonical[PATH_MAX] = {};
};

// Constant-initialized, like the once control below, so both are valid even when another library's
// constructor opens a file before this library's own constructors have run.
PathSettings pathSettings;
pthread_once_t pathSettingsOnce = PTHREAD_ONCE_INIT;

// Unset, empty, "0" and text that does not start with a number all read as false; "1" or any other
// nonzero number reads as true.
bool Flag(const char* name) {
  const char* value = getenv(name);
  return value != nullptr && atoi(value) != 0;
}

// Runs once under pthread_once, so later changes to the environment or to the file's location go
// unnoticed by this process. The path is canonicalized here so that later checks are plain string
// comparisons.
void ReadPathSettings() {
  const char* path = getenv(simdrive::PathVariable);
  pathSettings.active = path != nullptr && realpath(path, pathSettings.canonical) != nullptr;
  pathSettings.deny = Flag(simdrive::DenyVariable);
  pathSettings.noDisc = Flag(simdrive::NoDiscVariable);
}

// The only way the wrappers should reach pathSettings: the first caller fills it, and threads
// arriving meanwhile wait until it is complete.
const PathSettings& Paths() {
  pthread_once(&pathSettingsOnce, ReadPathSettings);
  return pathSettings;
}

// Resolves the path as the kernel would, relative to dirfd, and compares the canonical result, so
// symbolic links and ".." components leading to the drive's file match too. A path that does not
// resolve is not the drive.
bool IsDrivePath(int dirfd, const char* path) {
  const PathSettings& settings = Paths();
  if (!settings.active || path == nullptr || *path == 0) return false;
  char joined[PATH_MAX];
  // A relative path under a real directory descriptor is joined to that directory's name first,
  // because realpath knows only the working directory. With dirfd open on /tmp/discs, "drive"
  // becomes "/tmp/discs/drive".
  if (path[0] != '/' && dirfd != AT_FDCWD) {
    char link[64];
    snprintf(link, sizeof link, "/proc/self/fd/%d", dirfd);
    // readlink does not terminate its result. The snprintf that follows writes from joined +
    // length, overwriting nothing and adding the terminator.
    const ssize_t length = readlink(link, joined, sizeof joined - 1);
    if (length < 0 || snprintf(joined + length, sizeof joined - static_cast<size_t>(length), "/%s", path) < 0) return false;
    path = joined;
  }
  char canonical[PATH_MAX];
  return realpath(path, canonical) != nullptr && strcmp(canonical, settings.canonical) == 0;
}

// A descriptor is the drive when it is open on the drive's file, whichever
// process opened it.
bool IsDriveFd(int fd) {
  const PathSettings& settings = Paths();
  if (!settings.active || fd < 0) return false;
  char link[64], target[PATH_MAX];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t length = readlink(link, target, sizeof target - 1);
  if (length < 0) return false;
  // readlink leaves the text unterminated; the byte held back by sizeof target - 1 makes room for
  // this zero.
  target[length] = 0;
  return strcmp(target, settings.canonical) == 0;
}

// A template because stat and stat64 are distinct types with the same field names. Only the fields
// that tell a device from a file change; the rest, such as owner and times, stay the file's.
template <typename Status>
void PoseAsDrive(Status* status) {
  // Swaps the file type and keeps the permission bits: a regular file's 0100644 becomes 0060644.
  status->st_mode = S_IFBLK | (status->st_mode & 07777);
  status->st_rdev = makedev(simdrive::MajorOfSr, 0);
  // stat reports no size for a block device; callers that want the capacity ask with BLKGETSIZE64,
  // which DiscIoctl answers.
  status->st_size = 0;
  status->st_blocks = 0;
}

// Adjusts the result of a stat already made. A failed call is returned untouched, before anything
// here could change its errno. With follow false, a symbolic link that leads to the drive must
// still be reported as a link, which the S_ISLNK test ensures.
template <typename Status>
int AfterStat(int result, int dirfd, const char* path, Status* status, bool follow) {
  if (result == 0 && (follow || !S_ISLNK(status->st_mode)) && IsDrivePath(dirfd, path)) PoseAsDrive(status);
  return result;
}

// The descriptor form of AfterStat; there is no link to consider, since the descriptor is already
// open on its target.
template <typename Status>
int AfterFstat(int result, int fd, Status* status) {
  if (result == 0 && IsDriveFd(fd)) PoseAsDrive(status);
  return result;
}

// fstatat with AT_EMPTY_PATH is fstat of dirfd.
template <typename Status>
int AfterFstatat(int result, int dirfd, const char* path, Status* status, int flags) {
  if (path != nullptr && *path == 0 && (flags & AT_EMPTY_PATH)) return AfterFstat(result, dirfd, status);
  return AfterStat(result, dirfd, path, status, !(flags & AT_SYMLINK_NOFOLLOW));
}

// Ends the process at once with status 86. write and _exit bypass stdio buffers and exit handlers,
// so this works from inside any interposed call, whatever state the host program is in.
[[noreturn]] void Stop(const std::string& why) {
  const std::string line = "simulated drive: " + why + "\n";
  (void)!write(2, line.data(), line.size());
  _exit(86);
}

// The drive itself, made at its first command: the sheet is read then.
struct Simulated {
  // Held while a command executes and is logged, and while the disc's readiness is queried, so
  // commands from several threads run one at a time.
  std::mutex lock;
  std::unique_ptr<Drive> drive;
  // Largest transfer in bytes that ScsiCommand accepts; BLKSECTGET and SG_GET_RESERVED_SIZE report
  // the same limit.
  int maxTransfer = simdrive::DefaultMaxTransfer;
  // Descriptor of the command log. It stays -1 when no log is named or the file cannot be opened,
  // and Log then does nothing.
  int log = -1;
  // Only stored and handed back by the SG timeout requests; no command is timed against it.
  int timeout = 60000;
};

// Builds the drive from the environment. Standard exceptions, such as one from reading the sheet,
// are caught here because the ioctl wrapper is noexcept: one escaping it would terminate the
// program without the explanation Stop prints.
Simulated* MakeDrive() {
  auto* made = new Simulated;
  try {
    simdrive::Settings settings = simdrive::SettingsFromEnvironment();
    std::unique_ptr<simdrive::Disc> disc;
    // With the no-disc setting the pointer stays null and the sheet is not read. The flag has to
    // be tested here, before faults is moved into the drive below.
    if (!settings.faults.noDisc) disc = std::make_unique<simdrive::Disc>(simdrive::Disc::FromCue(settings.cue));
    made->maxTransfer = settings.maxTransfer;
    // O_APPEND lets several processes add to one log without overwriting each other; O_CLOEXEC
    // keeps the descriptor out of programs they execute.
    if (!settings.log.empty()) made->log = open(settings.log.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    made->drive = std::make_unique<Drive>(std::move(disc), std::move(settings.faults), std::move(settings.identity));
  } catch (const std::exception& failure) {
    Stop(failure.what());
  }
  return made;
}

// Lives as long as the process: a thread may still read as it ends.
Simulated& TheDrive() {
  // Initialization of a local static is thread-safe, so concurrent first callers get the same
  // drive. The object is held by a plain pointer and never deleted, so no exit-time destructor can
  // take it from a running thread.
  static Simulated* simulated = MakeDrive();
  return *simulated;
}

// Writes one line per command: the CDB bytes, then sense key, ASC and ASCQ, all in hexadecimal. A
// six-byte CDB failing with key 5, ASC 24, ASCQ 0 gives "12 00 00 00 24 00 -> 5/24/00". The line
// is assembled first and written in a single call, so that lines from different processes do not
// mix piecemeal.
void Log(const Simulated& simulated, const unsigned char* cdb, int length, const simdrive::Sense& sense) {
  if (simulated.log < 0) return;
  std::string line;
  char hex[8];
  for (int i = 0; i < length; ++i) {
    snprintf(hex, sizeof hex, i == 0 ? "%02x" : " %02x", cdb[i]);
    line += hex;
  }
  snprintf(hex, sizeof hex, " -> %x/", sense.key);
  line += hex;
  snprintf(hex, sizeof hex, "%02x/%02x\n", sense.asc, sense.ascq);
  line += hex;
  (void)!write(simulated.log, line.data(), line.size());
}

// SAM status CHECK CONDITION, and the driver's flag that sense came with it.
constexpr unsigned char CheckCondition = 0x02;
constexpr unsigned short DriverSense = 0x08;

// Sets errno and yields the -1 that a failing system call returns, so callers can write return
// Fail(...).
int Fail(int error) {
  errno = error;
  return -1;
}

// Carries out an SG_IO request. A malformed request fails with -1 and errno before reaching the
// drive. A command the drive rejects still returns 0, with the failure described in the header's
// status and sense fields, so callers must look at both.
int ScsiCommand(sg_io_hdr* header) {
  if (header->interface_id != 'S') return Fail(ENOSYS);
  // Scatter-gather lists are refused: dxferp is used below as one contiguous buffer.
  if (header->iovec_count != 0) return Fail(EINVAL);
  Simulated& simulated = TheDrive();
  if (header->dxfer_len > static_cast<unsigned>(simulated.maxTransfer)) return Fail(EINVAL);
  // Only these directions let the drive fill the caller's buffer; for the others Execute is given
  // a length of 0.
  const bool toHost = header->dxfer_direction == SG_DXFER_FROM_DEV || header->dxfer_direction == SG_DXFER_TO_FROM_DEV;
  std::lock_guard<std::mutex> hold(simulated.lock);
  const simdrive::Outcome outcome =
      simulated.drive->Execute(header->cmdp, header->cmd_len, static_cast<std::uint8_t*>(header->dxferp),
                               toHost ? header->dxfer_len : 0);
  Log(simulated, header->cmdp, header->cmd_len, outcome.sense);
  header->status = outcome.sense.Good() ? 0 : CheckCondition;
  // masked_status is the SAM status shifted right by one bit, so the same CHECK CONDITION is 0x02
  // in status and 0x01 here.
  header->masked_status = outcome.sense.Good() ? 0 : CHECK_CONDITION;
  header->msg_status = 0;
  header->host_status = 0;
  header->driver_status = outcome.sense.Good() ? 0 : DriverSense;
  // The part of the request that was not transferred: 2048 bytes asked for and 100 written leave
  // 1948.
  header->resid = static_cast<int>(header->dxfer_len - outcome.written);
  header->duration = 1;
  // Stays 0 for a good command or when the caller offers no sense buffer.
  header->sb_len_wr = 0;
  header->info = outcome.sense.Good() ? SG_INFO_OK : SG_INFO_CHECK;
  if (!outcome.sense.Good() && header->sbp != nullptr && header->mx_sb_len > 0) {
    std::uint8_t sense[18];
    simdrive::PutFixedSense(outcome.sense, sense);
    // Copies no more than the caller's buffer holds: 18 bytes into a 32-byte buffer, but 8 into an
    // 8-byte one.
    header->sb_len_wr = static_cast<unsigned char>(header->mx_sb_len < sizeof sense ? header->mx_sb_len : sizeof sense);
    memcpy(header->sbp, sense, header->sb_len_wr);
  }
  return 0;
}

// The disc for the CDROM ioctls that read it: none, with errno set, when
// there is no disc or it is not ready yet.
const simdrive::Disc* ReadyDisc(Simulated& simulated) {
  std::lock_guard<std::mutex> hold(simulated.lock);
  if (!simulated.drive->HasDisc()) {
    errno = ENOMEDIUM;
    return nullptr;
  }
  if (simulated.drive->BecomingReady()) {
    errno = EIO;
    return nullptr;
  }
  return simulated.drive->Medium();
}

// Reports the missing or unready disc as a status value, where ReadyDisc turns the same conditions
// into errors.
int DriveStatus(Simulated& simulated) {
  std::lock_guard<std::mutex> hold(simulated.lock);
  if (!simulated.drive->HasDisc()) return CDS_NO_DISC;
  return simulated.drive->BecomingReady() ? CDS_DRIVE_NOT_READY : CDS_DISC_OK;
}

int DiscStatus(const simdrive::Disc& disc) {
  bool audio = false, data = false;
  // The conditional picks which of the two flags to set, so one pass finds whether audio, data or
  // both are present.
  for (const simdrive::Track& track : disc.Tracks()) (track.mode == simdrive::TrackMode::Audio ? audio : data) = true;
  if (audio && data) return CDS_MIXED;
  if (audio) return CDS_AUDIO;
  return disc.IsXa() ? CDS_XA_2_1 : CDS_DATA_1;
}

// Fills the member of the union that format selects; anything other than CDROM_LBA is answered in
// minutes, seconds and frames.
void PutAddress(cdrom_addr& address, unsigned char format, int lba) {
  if (format == CDROM_LBA) {
    address.lba = lba;
    return;
  }
  const simdrive::Msf msf = simdrive::MsfOfLba(lba);
  address.msf = {static_cast<__u8>(msf.minute), static_cast<__u8>(msf.second), static_cast<__u8>(msf.frame)};
}

// Answers for a track number or for the lead-out. The lead-out is not a track of its own, so it
// borrows the last track's control bits and data mode while its address comes from LeadOut(). An
// unknown number gives EINVAL.
int TocEntry(const simdrive::Disc& disc, cdrom_tocentry* entry) {
  const std::vector<simdrive::Track>& tracks = disc.Tracks();
  const simdrive::Track* found = entry->cdte_track == CDROM_LEADOUT ? &tracks.back() : nullptr;
  for (const simdrive::Track& track : tracks)
    if (track.number == entry->cdte_track) found = &track;
  if (found == nullptr) return Fail(EINVAL);
  entry->cdte_adr = 1;
  entry->cdte_ctrl = found->Control();
  // 0 for audio, 1 for Mode 1, and 2 for every other track mode.
  entry->cdte_datamode = found->mode == simdrive::TrackMode::Audio ? 0 : found->mode == simdrive::TrackMode::Mode1 ? 1 : 2;
  PutAddress(entry->cdte_addr, entry->cdte_format, entry->cdte_track == CDROM_LEADOUT ? disc.LeadOut() : found->Start());
  return 0;
}

// Gives the start of the last session's first track when there are several sessions. With a single
// session both the flag and the address are 0. firstTrack is an index into Tracks(), not a track
// number.
int MultiSession(const simdrive::Disc& disc, cdrom_multisession* session) {
  const bool several = disc.Sessions().size() > 1;
  const simdrive::Track& first = disc.Tracks()[disc.Sessions().back().firstTrack];
  session->xa_flag = several ? 1 : 0;
  PutAddress(session->addr, session->addr_format, several ? first.Start() : 0);
  return 0;
}

// Stores the answer through the caller's pointer. The type of value decides how many bytes are
// written, so it must be the type the request defines: unsigned short for BLKSECTGET, 64 bits for
// BLKGETSIZE64. A wider one would overrun the caller's variable.
template <typename Value>
int Give(void* argument, Value value) {
  *static_cast<Value*>(argument) = value;
  return 0;
}

// Handles the requests that need a readable disc; otherwise -1 with the errno ReadyDisc set. The
// default branch relies on DriveIoctl sending only BLKGETSIZE64 besides the cases listed, so a
// request added there needs its own case here.
int DiscIoctl(Simulated& simulated, unsigned long request, void* argument) {
  const simdrive::Disc* disc = ReadyDisc(simulated);
  if (disc == nullptr) return -1;
  switch (request) {
    case CDROMREADTOCHDR: {
      auto* header = static_cast<cdrom_tochdr*>(argument);
      header->cdth_trk0 = static_cast<__u8>(disc->Tracks().front().number);
      header->cdth_trk1 = static_cast<__u8>(disc->Tracks().back().number);
      return 0;
    }
    case CDROMREADTOCENTRY: return TocEntry(*disc, static_cast<cdrom_tocentry*>(argument));
    case CDROMMULTISESSION: return MultiSession(*disc, static_cast<cdrom_multisession*>(argument));
    case CDROM_DISC_STATUS: return DiscStatus(*disc);
    // Widened before multiplying, as the product can exceed an int. A lead-out at sector 1000
    // gives 2048000 bytes.
    default: return Give(argument, static_cast<std::uint64_t>(disc->LeadOut()) * 2048);  // BLKGETSIZE64
  }
}

constexpr int Capabilities = CDC_CLOSE_TRAY | CDC_OPEN_TRAY | CDC_LOCK | CDC_SELECT_SPEED | CDC_MULTI_SESSION | CDC_MCN |
                             CDC_MEDIA_CHANGED | CDC_PLAY_AUDIO | CDC_RESET | CDC_DRIVE_STATUS | CDC_GENERIC_PACKET;

// -2: not a request of the drive's own; the file underneath answers it.
int DriveIoctl(unsigned long request, void* argument) {
  Simulated& simulated = TheDrive();
  switch (request) {
    case SG_IO: return ScsiCommand(static_cast<sg_io_hdr*>(argument));
    case CDROM_GET_CAPABILITY: return Capabilities;
    case CDROM_DRIVE_STATUS: return DriveStatus(simulated);
    // Accepted without effect. For CDROM_MEDIA_CHANGED the 0 is itself the answer: the disc has
    // not been changed.
    case CDROM_SELECT_SPEED:
    case CDROM_LOCKDOOR:
    case CDROM_MEDIA_CHANGED:
    case SG_SET_RESERVED_SIZE:
      return 0;
    case CDROMREADTOCHDR:
    case CDROMREADTOCENTRY:
    case CDROMMULTISESSION:
    case CDROM_DISC_STATUS:
    case BLKGETSIZE64:
      return DiscIoctl(simulated, request, argument);
    // The limit in 512-byte units, whatever the drive's own sector size: 65536 bytes would be
    // reported as 128.
    case BLKSECTGET: return Give(argument, static_cast<unsigned short>(simulated.maxTransfer / 512));
    case BLKSSZGET: return Give(argument, 2048);
    // A version of 30000 or more tells callers that SG_IO with the sg_io_hdr structure is
    // available.
    case SG_GET_VERSION_NUM: return Give(argument, 30527);
    case SG_GET_RESERVED_SIZE: return Give(argument, simulated.maxTransfer);
    case SG_EMULATED_HOST: return Give(argument, 0);
    // This request returns the timeout as the result of ioctl itself, not through the argument.
    case SG_GET_TIMEOUT: return simulated.timeout;
    case SG_SET_TIMEOUT: simulated.timeout = *static_cast<int*>(argument); return 0;
    case SCSI_IOCTL_GET_IDLUN: {
      auto* idlun = static_cast<std::uint32_t*>(argument);
      // The request fills two 32-bit words, so the caller's buffer must hold both.
      idlun[0] = idlun[1] = 0;
      return 0;
    }
    default: return -2;
  }
}

// What opening the drive does; -1 with errno set when it fails, 0 when the
// open goes on to the file.
int DriveOpen(int flags) {
  const PathSettings& settings = Paths();
  if (settings.deny) return Fail(EACCES);
  // As with a real CD drive, an open with O_NONBLOCK succeeds on an empty drive, so that a program
  // can still query its status or send it commands.
  if (settings.noDisc && !(flags & O_NONBLOCK)) return Fail(ENOMEDIUM);
  return 0;
}

mode_t ModeArgument(int flags, va_list arguments) {
  return (flags & (O_CREAT | O_TMPFILE)) ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
}

// Common body of the openat variants. A permitted open of the drive yields an ordinary descriptor
// on its file, which IsDriveFd recognizes later. name must be that of the caller's own variant,
// because the plain and 64-bit forms may treat large files differently.
int OpenAt(const char* name, int dirfd, const char* path, int flags, mode_t mode) {
  if (IsDrivePath(dirfd, path) && DriveOpen(flags) < 0) return -1;
  using OpenAtFunction = int (*)(int, const char*, int, ...);
  return Next<OpenAtFunction>(name)(dirfd, path, flags, mode);
}

// The same for variants without a directory descriptor; relative paths resolve from the working
// directory.
int Open(const char* name, const char* path, int flags, mode_t mode) {
  if (IsDrivePath(AT_FDCWD, path) && DriveOpen(flags) < 0) return -1;
  using OpenFunction = int (*)(const char*, int, ...);
  return Next<OpenFunction>(name)(path, flags, mode);
}

// Streams need a check of their own, because the C library's fopen opens the file internally
// without passing through the open defined here.
FILE* OpenStream(const char* name, const char* path, const char* how) {
  if (IsDrivePath(AT_FDCWD, path) && Paths().deny) {
    errno = EACCES;
    return nullptr;
  }
  using FopenFunction = FILE* (*)(const char*, const char*);
  return Next<FopenFunction>(name)(path, how);
}

}  // namespace

extern "C" {

// The mode is fetched here, since a variadic function cannot forward its arguments directly; Open
// receives it as an ordinary parameter.
int open(const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = ModeArgument(flags, arguments);
  va_end(arguments);
  return Open("open", path, flags, mode);
}

int open64(const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = ModeArgument(flags, arguments);
  va_end(arguments);
  return Open("open64", path, flags, mode);
}

int openat(int dirfd, const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = ModeArgument(flags, arguments);
  va_end(arguments);
  return OpenAt("openat", dirfd, path, flags, mode);
}

int openat64(int dirfd, const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = ModeArgument(flags, arguments);
  va_end(arguments);
  return OpenAt("openat64", dirfd, path, flags, mode);
}

// The checked forms that _FORTIFY_SOURCE builds call.
int __open_2(const char* path, int flags) { return Open("open", path, flags, 0); }
// The checked forms take no mode, so 0 is passed, and they go on to the plain function, whose
// signature Open expects.
int __open64_2(const char* path, int flags) { return Open("open64", path, flags, 0); }
int __openat_2(int dirfd, const char* path, int flags) { return OpenAt("openat", dirfd, path, flags, 0); }
int __openat64_2(int dirfd, const char* path, int flags) { return OpenAt("openat64", dirfd, path, flags, 0); }

FILE* fopen(const char* path, const char* how) { return OpenStream("fopen", path, how); }
FILE* fopen64(const char* path, const char* how) { return OpenStream("fopen64", path, how); }

int stat(const char* path, struct stat* status) noexcept {
  return AfterStat(Next<int (*)(const char*, struct stat*)>("stat")(path, status), AT_FDCWD, path, status, true);
}
int stat64(const char* path, struct stat64* status) noexcept {
  return AfterStat(Next<int (*)(const char*, struct stat64*)>("stat64")(path, status), AT_FDCWD, path, status, true);
}
// The lstat forms pass follow as false, so a link to the drive keeps its own type.
int lstat(const char* path, struct stat* status) noexcept {
  return AfterStat(Next<int (*)(const char*, struct stat*)>("lstat")(path, status), AT_FDCWD, path, status, false);
}
int lstat64(const char* path, struct stat64* status) noexcept {
  return AfterStat(Next<int (*)(const char*, struct stat64*)>("lstat64")(path, status), AT_FDCWD, path, status, false);
}
int fstat(int fd, struct stat* status) noexcept {
  return AfterFstat(Next<int (*)(int, struct stat*)>("fstat")(fd, status), fd, status);
}
int fstat64(int fd, struct stat64* status) noexcept {
  return AfterFstat(Next<int (*)(int, struct stat64*)>("fstat64")(fd, status), fd, status);
}

int fstatat(int dirfd, const char* path, struct stat* status, int flags) noexcept {
  const int result = Next<int (*)(int, const char*, struct stat*, int)>("fstatat")(dirfd, path, status, flags);
  return AfterFstatat(result, dirfd, path, status, flags);
}
int fstatat64(int dirfd, const char* path, struct stat64* status, int flags) noexcept {
  const int result = Next<int (*)(int, const char*, struct stat64*, int)>("fstatat64")(dirfd, path, status, flags);
  return AfterFstatat(result, dirfd, path, status, flags);
}

// The entry points that programs built against older C libraries call.
int __xstat(int version, const char* path, struct stat* status) {
  const int result = Next<int (*)(int, const char*, struct stat*)>("__xstat")(version, path, status);
  return AfterStat(result, AT_FDCWD, path, status, true);
}
int __xstat64(int version, const char* path, struct stat64* status) {
  const int result = Next<int (*)(int, const char*, struct stat64*)>("__xstat64")(version, path, status);
  return AfterStat(result, AT_FDCWD, path, status, true);
}
int __lxstat(int version, const char* path, struct stat* status) {
  const int result = Next<int (*)(int, const char*, struct stat*)>("__lxstat")(version, path, status);
  return AfterStat(result, AT_FDCWD, path, status, false);
}
int __lxstat64(int version, const char* path, struct stat64* status) {
  const int result = Next<int (*)(int, const char*, struct stat64*)>("__lxstat64")(version, path, status);
  return AfterStat(result, AT_FDCWD, path, status, false);
}
int __fxstat(int version, int fd, struct stat* status) {
  return AfterFstat(Next<int (*)(int, int, struct stat*)>("__fxstat")(version, fd, status), fd, status);
}
int __fxstat64(int version, int fd, struct stat64* status) {
  return AfterFstat(Next<int (*)(int, int, struct stat64*)>("__fxstat64")(version, fd, status), fd, status);
}
int __fxstatat(int version, int dirfd, const char* path, struct stat* status, int flags) {
  const int result = Next<int (*)(int, int, const char*, struct stat*, int)>("__fxstatat")(version, dirfd, path, status, flags);
  return AfterFstatat(result, dirfd, path, status, flags);
}
int __fxstatat64(int version, int dirfd, const char* path, struct stat64* status, int flags) {
  const int result =
      Next<int (*)(int, int, const char*, struct stat64*, int)>("__fxstatat64")(version, dirfd, path, status, flags);
  return AfterFstatat(result, dirfd, path, status, flags);
}

// Does the work of PoseAsDrive separately, because struct statx has its own field names and splits
// the device number into major and minor.
int statx(int dirfd, const char* path, int flags, unsigned int mask, struct statx* status) noexcept {
  const int result = Next<int (*)(int, const char*, int, unsigned int, struct statx*)>("statx")(dirfd, path, flags, mask, status);
  if (result != 0) return result;
  // An empty path with AT_EMPTY_PATH asks about dirfd itself. Otherwise the path decides, except
  // that a link examined with AT_SYMLINK_NOFOLLOW remains a link.
  const bool drive = *path == 0 && (flags & AT_EMPTY_PATH)
                         ? IsDriveFd(dirfd)
                         : ((!(flags & AT_SYMLINK_NOFOLLOW) || !S_ISLNK(status->stx_mode)) && IsDrivePath(dirfd, path));
  if (drive) {
    status->stx_mode = static_cast<__u16>(S_IFBLK | (status->stx_mode & 07777));
    status->stx_rdev_major = simdrive::MajorOfSr;
    status->stx_rdev_minor = 0;
    status->stx_size = 0;
    status->stx_blocks = 0;
  }
  return result;
}

// The third argument is taken as a pointer whatever the request; it is passed on unchanged when
// the drive does not answer.
int ioctl(int fd, unsigned long request, ...) noexcept {
  va_list arguments;
  va_start(arguments, request);
  void* argument = va_arg(arguments, void*);
  va_end(arguments);
  if (IsDriveFd(fd)) {
    const int answered = DriveIoctl(request, argument);
    // -1 is a genuine answer, a failure with errno set, and must be returned; only -2 falls
    // through to the real ioctl on the underlying file.
    if (answered != -2) return answered;
  }
  return Next<int (*)(int, unsigned long, ...)>("ioctl")(fd, request, argument);
}

}  // extern "C"
