// A simulated CD drive for the tests: libsorvela_sim_drive.so, loaded with
// LD_PRELOAD, makes one path of the test's scratch folder a CD drive that
// answers from a CUE/BIN. The program under test runs its own code and its
// own system calls; only the drive is imagined.
//
// USING IT FROM A TEST
//   #include "tests/support/simulated_drive.h"
//   SimulatedDrive drive(scratch / "drive", scratch / "disc.cue");  // "" for no disc
//   drive.faults.failing = {{12345, 12347, -1}};  // optional: see Faults, Identity,
//   drive.maxBlocks = 1;                            //   maxBlocks, denied
//   RunResult run = RunSorvela({"-cue2mpg", drive.Name(), "movie"}, scratch.path(), drive.Wrapper());
// The drive's own files (sr0, its log, the Windows build's wine prefix) stay
// in the folder given first, so that the test's folder can be compared as it
// should be without them. Name() is the drive's path, or "D:" when the tests
// run the Windows build (SimulatedDrive then makes the wine prefix whose D:
// is the drive, with wine_drive.sh, and starts and ends its server).
// Wrapper() is `env VAR=... ` with the settings below (and, for a sanitized
// program, the ASan runtime first in LD_PRELOAD), for RunSorvela's wrapper
// argument. Log() reads back the commands the drive answered, to check
// e.g. that a retry asked for one sector at a lower speed. A fault that
// counts (N failures, N not-ready answers) counts within one process.
// Under wine, IOCTL_SCSI_GET_CAPABILITIES is wine's own answer (32 KiB
// whatever the drive takes), so maxBlocks below that shows there as error 87
// (EINVAL) on the larger commands.
// Linux: a program learns the maximum transfer from BLKSECTGET or
// SG_GET_RESERVED_SIZE; /sys/dev/block/11:0 does not exist for this drive.
//
// WHAT THE PROGRAM SEES
// - open/open64/openat (and their _2 forms), fopen: the path opens (it must
//   exist: the helper makes an empty file). Every descriptor of that file is
//   the drive, whoever opened it: each call on a descriptor looks at
//   /proc/self/fd, so a descriptor that wine's server opened and passed over
//   a socket is the drive too (nothing is kept per open, so close is not
//   interposed). Without a disc, an open without O_NONBLOCK fails ENOMEDIUM.
// - stat/lstat/fstat/fstatat/statx and glibc's __xstat family: a block
//   device, major 11 minor 0 (an sr device), mode bits of the file.
// - ioctl: CDROM_GET_CAPABILITY, CDROM_DRIVE_STATUS, CDROM_DISC_STATUS,
//   CDROMREADTOCHDR, CDROMREADTOCENTRY, CDROMMULTISESSION,
//   CDROM_SELECT_SPEED, CDROM_LOCKDOOR, CDROM_MEDIA_CHANGED; BLKSECTGET (the
//   maximum transfer in 512-byte sectors, unsigned short), BLKSSZGET,
//   BLKGETSIZE64; SG_GET_VERSION_NUM, SG_GET_RESERVED_SIZE (the maximum
//   transfer in bytes), SG_EMULATED_HOST, SG_GET/SET_TIMEOUT,
//   SCSI_IOCTL_GET_IDLUN; and SG_IO (no iovec lists) with TEST UNIT READY,
//   REQUEST SENSE, INQUIRY, READ CAPACITY, READ TOC/PMA/ATIP formats 0, 1, 2,
//   READ CD and READ CD MSF (any expected type, any byte 9 selection incl.
//   F8h and C2 bytes as zeros, sub-channel 0, 1 raw P-W or 2 formatted Q),
//   SET CD SPEED, PREVENT ALLOW MEDIUM REMOVAL, START STOP UNIT; any other
//   command is 5/20/00. An SG_IO whose dxfer_len passes the maximum
//   transfer fails with EINVAL, as the block layer refuses it. A failed
//   command transfers nothing (resid = dxfer_len) and puts fixed-format
//   sense in sbp (a medium error names its sector in the information field).
// - The disc: the sheet's FILE/TRACK/INDEX/PREGAP/FLAGS lines and
//   "REM SESSION nn" (later tracks in session nn, 11,250 sectors of lead-out
//   and lead-in before its first sector); the BINs end to end from LBA 0.
//   PREGAP sectors read as empty sectors of the track's mode (Mode 2 ones
//   Form 2 with a zero EDC, Mode 1 ones without ECC).
//   Formatted Q: CONTROL<<4|ADR(1), track, index, relative M:S:F (counting
//   down to 0 at a pregap's last sector), 0, absolute M:S:F, all BCD, then
//   the inverted CRC-16 big-endian and four zeros; a lead-out's names track
//   AAh. Full TOC (format 2): A0/A1/A2 then the tracks, per session, binary
//   M:S:F, disc type 20h when a track is Mode 2.
//
// SETTINGS (environment)
//   SIMDRIVE_PATH         the path that is the drive (required)
//   SIMDRIVE_CUE          the CUE sheet it answers from (required unless NO_DISC)
//   SIMDRIVE_VENDOR, SIMDRIVE_PRODUCT, SIMDRIVE_REVISION  INQUIRY strings
//                         (default "SORVSIM", "CD-ROM SIM", "1.0")
//   SIMDRIVE_FAIL         failing sectors: "LBA[-LBA][:N],..." fail N commands
//                         each with 3/11/00, then read; without :N never read
//   SIMDRIVE_NO_DISC=1    no disc: 2/3A/00, CDS_NO_DISC, ENOMEDIUM
//   SIMDRIVE_NOT_READY=N  the first N medium commands answer 2/04/01
//   SIMDRIVE_MEDIUM_CHANGED=N  the next N answer 6/28/00 (a disc just put in)
//   SIMDRIVE_MAX_BLOCKS=N the maximum transfer: N blocks of 2352 bytes with Q,
//                         rounded up to 512 bytes (default 64 KiB)
//   SIMDRIVE_DELAY_MS=N   a delay before each READ CD (benchmarks only)
//   SIMDRIVE_Q_NEXT=1     Q describes the sector after the one read
//   SIMDRIVE_FIXED_SPEED=1 SET CD SPEED refused with 5/24/00
//   SIMDRIVE_DENY=1       opening the path fails EACCES (stat still works)
//   SIMDRIVE_LOG          a file that gets one line per SG_IO command:
//                         the CDB in hex, "->", the sense key/ASC/ASCQ
//
// A bad setting or a sheet it cannot read ends the program with a message
// on standard error ("simulated drive: ...").
#pragma once

#include <string>
#include <vector>

#include "tests/drive/mmc_answers.h"

namespace simdrive {

inline constexpr const char* PathVariable = "SIMDRIVE_PATH";
inline constexpr const char* CueVariable = "SIMDRIVE_CUE";
inline constexpr const char* VendorVariable = "SIMDRIVE_VENDOR";
inline constexpr const char* ProductVariable = "SIMDRIVE_PRODUCT";
inline constexpr const char* RevisionVariable = "SIMDRIVE_REVISION";
inline constexpr const char* FailVariable = "SIMDRIVE_FAIL";
inline constexpr const char* NoDiscVariable = "SIMDRIVE_NO_DISC";
inline constexpr const char* NotReadyVariable = "SIMDRIVE_NOT_READY";
inline constexpr const char* MediumChangedVariable = "SIMDRIVE_MEDIUM_CHANGED";
inline constexpr const char* MaxBlocksVariable = "SIMDRIVE_MAX_BLOCKS";
inline constexpr const char* DelayVariable = "SIMDRIVE_DELAY_MS";
inline constexpr const char* QNextVariable = "SIMDRIVE_Q_NEXT";
inline constexpr const char* FixedSpeedVariable = "SIMDRIVE_FIXED_SPEED";
inline constexpr const char* DenyVariable = "SIMDRIVE_DENY";
inline constexpr const char* LogVariable = "SIMDRIVE_LOG";

inline constexpr int DefaultMaxTransfer = 64 * 1024;
inline constexpr int MajorOfSr = 11;

// "LBA[-LBA][:N],...": throws std::invalid_argument on anything else.
std::vector<FailingSectors> ParseFailingSectors(const std::string& text);
// The inverse, for the test helper.
std::string FailingSectorsText(const std::vector<FailingSectors>& failing);

// The transfer limit in bytes of SIMDRIVE_MAX_BLOCKS=blocks.
int MaxTransferOfBlocks(int blocks);

// Everything the settings say but the path; throws std::invalid_argument.
struct Settings {
  std::string cue, log;
  Faults faults;
  Identity identity;
  int maxTransfer = DefaultMaxTransfer;
};
Settings SettingsFromEnvironment();

}  // namespace simdrive
