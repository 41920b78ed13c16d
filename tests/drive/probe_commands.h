// What the drive probes ask, the same on Linux (SG_IO) and Windows (SCSI
// pass-through), and how they print it, so that the two can be compared.
//   probe DRIVE info                    INQUIRY and READ TOC formats 0, 1, 2
//   probe DRIVE read LBA COUNT SUB OUT [TIMES]
//       READ CD F8h (SUB 0 none, 2 formatted Q) into OUT, TIMES times over
//       (a drive's faults count the commands of one process)
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

struct ProbeReply {
  int status = -1;  // SCSI status, or -1 when the call itself failed
  std::uint8_t key = 0, asc = 0, ascq = 0;
  std::vector<std::uint8_t> data;
};

// Sends a command block that reads up to `length` bytes.
using ProbeTransport = std::function<ProbeReply(const std::vector<std::uint8_t>& cdb, std::size_t length)>;

inline std::string ProbeHex(const std::vector<std::uint8_t>& bytes) {
  std::string text;
  char pair[4];
  for (std::uint8_t byte : bytes) {
    std::snprintf(pair, sizeof pair, "%02x", byte);
    text += pair;
  }
  return text;
}

inline void PrintReply(const char* what, const ProbeReply& reply) {
  std::printf("%s: status %d sense %x/%02x/%02x data %s\n", what, reply.status, reply.key, reply.asc, reply.ascq,
              ProbeHex(reply.data).c_str());
}

inline std::uint8_t Byte(long value, int shift) { return static_cast<std::uint8_t>(value >> shift); }

// Runs the probe's command (argv[0] is "info" or "read"); the exit status.
inline int RunProbe(int argc, char** argv, const ProbeTransport& send) {
  const std::string command = argc > 0 ? argv[0] : "";
  if (command == "info") {
    PrintReply("inquiry", send({0x12, 0, 0, 0, 36, 0}, 36));
    for (std::uint8_t format = 0; format <= 2; ++format) {
      const std::string what = "toc " + std::to_string(format);
      const std::uint8_t msf = format == 2 ? 2 : 0;
      PrintReply(what.c_str(), send({0x43, msf, format, 0, 0, 0, static_cast<std::uint8_t>(format == 2 ? 1 : 0), 0x03, 0x24, 0}, 804));
    }
    return 0;
  }
  if (command == "read" && (argc == 5 || argc == 6)) {
    const long lba = std::stol(argv[1]), count = std::stol(argv[2]), sub = std::stol(argv[3]);
    const long times = argc == 6 ? std::stol(argv[5]) : 1;
    const std::size_t block = 2352 + (sub == 2 ? 16 : 0);
    ProbeReply reply;
    for (long time = 0; time < times; ++time) {
      reply = send({0xBE, 0, Byte(lba, 24), Byte(lba, 16), Byte(lba, 8), Byte(lba, 0), Byte(count, 16), Byte(count, 8),
                    Byte(count, 0), 0xF8, static_cast<std::uint8_t>(sub), 0},
                   block * static_cast<std::size_t>(count));
      std::printf("read: status %d sense %x/%02x/%02x bytes %zu\n", reply.status, reply.key, reply.asc, reply.ascq,
                  reply.data.size());
    }
    std::FILE* out = std::fopen(argv[4], "wb");
    if (out == nullptr) return 2;
    std::fwrite(reply.data.data(), 1, reply.data.size(), out);
    return std::fclose(out) == 0 ? 0 : 2;
  }
  std::fprintf(stderr, "usage: probe DRIVE info | probe DRIVE read LBA COUNT SUB OUT [TIMES]\n");
  return 2;
}
