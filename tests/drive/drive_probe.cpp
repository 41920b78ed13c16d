// Asks a Linux CD drive (or the simulated one) what it holds, through SG_IO.
#include <fcntl.h>
#include <linux/cdrom.h>
#include <scsi/sg.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "tests/drive/probe_commands.h"

namespace {

// When the ioctl itself fails, status keeps its default of -1 and the data is emptied. That sets
// the case apart from a command the drive refused, which comes back with a SCSI status and sense.
ProbeReply SendThroughSgIo(int fd, const std::vector<std::uint8_t>& cdb, std::size_t length) {
  ProbeReply reply;
  reply.data.resize(length);
  std::uint8_t sense[32] = {};
  sg_io_hdr header{};
  header.interface_id = 'S';
  header.dxfer_direction = SG_DXFER_FROM_DEV;
  header.cmd_len = static_cast<unsigned char>(cdb.size());
  header.cmdp = const_cast<std::uint8_t*>(cdb.data());
  header.dxfer_len = static_cast<unsigned>(length);
  header.dxferp = reply.data.data();
  header.mx_sb_len = sizeof sense;
  header.sbp = sense;
  header.timeout = 30000;
  if (ioctl(fd, SG_IO, &header) != 0) {
    std::printf("SG_IO: %s\n", std::strerror(errno));
    reply.data.clear();
    return reply;
  }
  reply.status = header.status;
  // Fixed-format sense holds ASC and ASCQ in bytes 12 and 13, so at least 14 bytes must have been
  // written before they mean anything.
  if (header.sb_len_wr >= 14) {
    reply.key = sense[2] & 0x0F;
    reply.asc = sense[12];
    reply.ascq = sense[13];
  }
  // resid counts the bytes that were not transferred: 804 asked with a resid of 756 leaves 48
  // bytes of data.
  reply.data.resize(length - static_cast<std::size_t>(header.resid));
  return reply;
}

}  // namespace

int main(int argc, char** argv) {
  // With no arguments RunProbe prints the usage and returns 2 before it would call the transport,
  // so a null one will do.
  if (argc < 3) return RunProbe(0, nullptr, nullptr);
  // O_NONBLOCK lets a CD device be opened even with no disc in it.
  const int fd = open(argv[1], O_RDONLY | O_NONBLOCK);
  if (fd < 0) {
    std::printf("open: %s\n", std::strerror(errno));
    return 1;
  }
  struct stat status {};
  if (fstat(fd, &status) == 0 && S_ISBLK(status.st_mode))
    std::printf("block device %u:%u\n", major(status.st_rdev), minor(status.st_rdev));
  std::printf("CD drive: %s\n", ioctl(fd, CDROM_GET_CAPABILITY, 0) >= 0 ? "yes" : "no");
  const int result = RunProbe(argc - 2, argv + 2, [fd](const std::vector<std::uint8_t>& cdb, std::size_t length) {
    return SendThroughSgIo(fd, cdb, length);
  });
  close(fd);
  return result;
}
