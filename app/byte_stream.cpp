/*
 * Wraps one stdio file, open for reading or writing, around a buffer the stream supplies. Both
 * opens first close what was open before, then hand buffer_ to stdio and keep the path for
 * messages. A failed write or flush sets writeFailed_, which turns later writes into no-ops and
 * makes Flush and Close report false. Reading, writing and seeking need an open stream.
 */
#include "app/byte_stream.h"

#include <sys/stat.h>

#include "app/console.h"

namespace {

// On some systems fopen opens a directory for reading and only the first read fails, so the kind
// is asked beforehand.
bool IsDirectory(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace

bool ByteStream::OpenForReading(const std::string& path) {
  Close();
  if (IsDirectory(path)) return false;
  file_ = std::fopen(path.c_str(), "rb");
  if (file_ == nullptr) return false;
  // setvbuf has to precede the first read or write on the file.
  std::setvbuf(file_, buffer_.data(), _IOFBF, buffer_.size());
  name_ = path;
  return true;
}

bool ByteStream::OpenForWriting(const std::string& path) {
  Close();
  file_ = std::fopen(path.c_str(), "wb");
  if (file_ == nullptr) return false;
  std::setvbuf(file_, buffer_.data(), _IOFBF, buffer_.size());
  name_ = path;
  writeFailed_ = false;
  return true;
}

std::size_t ByteStream::Read(void* destination, std::size_t length) {
  std::size_t got = std::fread(destination, 1, length, file_);
  // A short count means the end of the file or an error; ferror tells them apart.
  if (got < length && std::ferror(file_)) Fatal("\n%s could not be read.\n", name_.c_str());
  return got;
}

void ByteStream::Write(const void* source, std::size_t length) {
  if (writeFailed_) return;
  if (std::fwrite(source, 1, length, file_) != length) writeFailed_ = true;
}

bool ByteStream::Flush() {
  if (std::fflush(file_) != 0) writeFailed_ = true;
  return !writeFailed_;
}

bool ByteStream::Seek(std::uint64_t offset) {
  return fseeko(file_, static_cast<off_t>(offset), SEEK_SET) == 0;
}

std::uint64_t ByteStream::Tell() {
  off_t position = ftello(file_);
  return position < 0 ? 0 : static_cast<std::uint64_t>(position);
}

std::uint64_t ByteStream::SeekToEnd() {
  fseeko(file_, 0, SEEK_END);
  return Tell();
}

bool ByteStream::Close() {
  if (file_ == nullptr) return true;
  bool flushed = std::fflush(file_) == 0 && !std::ferror(file_);
  bool closed = std::fclose(file_) == 0;
  file_ = nullptr;
  bool ok = !writeFailed_ && flushed && closed;
  writeFailed_ = false;
  return ok;
}

bool ByteStream::IsSameFileAs(const std::string& path) const {
  struct stat mine, other;
  if (file_ == nullptr || fstat(fileno(file_), &mine) != 0) return false;
  if (stat(path.c_str(), &other) != 0) return false;
  return mine.st_dev == other.st_dev && mine.st_ino == other.st_ino;
}
