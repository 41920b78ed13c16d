#include "base/byte_stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "base/console.h"
#include "base/output_replacement.h"

bool ByteStream::Adopt(int fd, const std::string& path, bool writing) {
  fd_ = fd;
  if (fd_ < 0) return false;
  writing_ = writing;
  name_ = path;
  writeFailed_ = false;
  bufferOffset_ = 0;
  bufferStart_ = bufferEnd_ = 0;
  return true;
}

bool ByteStream::OpenForReading(const std::string& path) {
  Close();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat status;
  if (fd >= 0 && fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)) {
    ::close(fd);
    return false;
  }
  return Adopt(fd, path, false);
}

bool ByteStream::OpenForWriting(const std::string& path) {
  Close();
  OutputFile output = OpenOutputFile(path);
  temporary_ = std::move(output.temporary);
  replaced_ = std::move(output.replaced);
  return Adopt(output.descriptor, path, true);
}

std::size_t ByteStream::ReadAt(void* destination, std::size_t length, std::uint64_t offset) {
  char* out = static_cast<char*>(destination);
  std::size_t done = 0;
  while (done < length) {
    ssize_t got = ::pread(fd_, out + done, length - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) Fatal("\n%s could not be read.\n", name_.c_str());
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return done;
}

std::size_t ByteStream::Read(void* destination, std::size_t length) {
  char* out = static_cast<char*>(destination);
  std::size_t done = 0;
  while (done < length) {
    if (bufferStart_ == bufferEnd_) {
      bufferOffset_ += bufferEnd_;
      bufferStart_ = 0;
      bufferEnd_ = ReadAt(buffer_.data(), buffer_.size(), bufferOffset_);
      if (bufferEnd_ == 0) break;
    }
    const std::size_t step = std::min(length - done, bufferEnd_ - bufferStart_);
    std::memcpy(out + done, buffer_.data() + bufferStart_, step);
    bufferStart_ += step;
    done += step;
  }
  return done;
}

void ByteStream::Write(const void* source, std::size_t length) {
  const char* in = static_cast<const char*>(source);
  while (length > 0 && !writeFailed_) {
    if (bufferEnd_ == buffer_.size() && !Flush()) return;
    const std::size_t step = std::min(length, buffer_.size() - bufferEnd_);
    std::memcpy(buffer_.data() + bufferEnd_, in, step);
    bufferEnd_ += step;
    in += step;
    length -= step;
  }
}

void ByteStream::WriteAll(const char* source, std::size_t length) {
  std::size_t done = 0;
  while (done < length && !writeFailed_) {
    ssize_t put = ::write(fd_, source + done, length - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0)
      writeFailed_ = true;
    else
      done += static_cast<std::size_t>(put);
  }
}

void ByteStream::WriteGathered(const iovec* parts, int count) {
  if (!Flush()) return;
  // A partial write leaves the first parts done and one part cut: go on
  // from the cut with the parts that follow it.
  while (count > 0 && !writeFailed_) {
    ssize_t put = ::writev(fd_, parts, count);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      writeFailed_ = true;
      return;
    }
    bufferOffset_ += static_cast<std::uint64_t>(put);
    auto left = static_cast<std::size_t>(put);
    while (count > 0 && left >= parts->iov_len) {
      left -= parts->iov_len;
      ++parts;
      --count;
    }
    if (count == 0) return;
    WriteAll(static_cast<const char*>(parts->iov_base) + left, parts->iov_len - left);
    bufferOffset_ += parts->iov_len - left;
    ++parts;
    --count;
  }
}

KernelCopy ByteStream::CopyFrom(const ByteStream& input, std::uint64_t offset, std::uint64_t length) {
  KernelCopy result;
  if (!Flush()) return result;
  auto from = static_cast<off_t>(offset);
  while (result.copied < length) {
    ssize_t put = ::copy_file_range(input.fd_, &from, fd_, nullptr, length - result.copied, 0);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) {
      const bool refused = errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP ||
                           errno == EBADF || errno == ETXTBSY;
      if (refused)
        result.refused = true;
      else
        writeFailed_ = true;
      break;
    }
    if (put == 0) break;
    result.copied += static_cast<std::uint64_t>(put);
    bufferOffset_ += static_cast<std::uint64_t>(put);
  }
  return result;
}

bool ByteStream::Flush() {
  if (!writing_ || writeFailed_) return !writeFailed_;
  WriteAll(buffer_.data(), bufferEnd_);
  bufferOffset_ += bufferEnd_;
  bufferEnd_ = 0;
  return !writeFailed_;
}

bool ByteStream::Seek(std::uint64_t offset) {
  if (writing_) {
    if (!Flush() || ::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0) return false;
    bufferOffset_ = offset;
    return true;
  }
  // A seek inside the buffered bytes keeps them: the locator steps back a
  // few bytes after every window.
  if (offset >= bufferOffset_ && offset <= bufferOffset_ + bufferEnd_) {
    bufferStart_ = static_cast<std::size_t>(offset - bufferOffset_);
  } else {
    bufferOffset_ = offset;
    bufferStart_ = bufferEnd_ = 0;
  }
  return true;
}

std::uint64_t ByteStream::Tell() const {
  return writing_ ? bufferOffset_ + bufferEnd_ : bufferOffset_ + bufferStart_;
}

std::uint64_t ByteStream::SeekToEnd() {
  if (writing_) Flush();
  off_t end = ::lseek(fd_, 0, SEEK_END);
  const std::uint64_t length = end < 0 ? 0 : static_cast<std::uint64_t>(end);
  bufferOffset_ = length;
  bufferStart_ = bufferEnd_ = 0;
  return length;
}

bool ByteStream::Close() {
  if (fd_ < 0) return true;
  const bool flushed = Flush();
  const bool closed = ::close(fd_) == 0;
  bool ok = flushed && closed && !writeFailed_;
  if (!temporary_.empty()) {
    if (ok)
      ok = ReplaceWithTemporary(temporary_, replaced_);
    else
      RemoveTemporary(temporary_);
  }
  Release();
  return ok;
}

void ByteStream::Abandon() {
  if (fd_ < 0) return;
  if (temporary_.empty()) {
    Close();
    return;
  }
  ::close(fd_);
  RemoveTemporary(temporary_);
  Release();
}

void ByteStream::Release() {
  fd_ = -1;
  temporary_.clear();
  replaced_.clear();
  writeFailed_ = false;
  bufferOffset_ = 0;
  bufferStart_ = bufferEnd_ = 0;
}

bool ByteStream::IsSameFileAs(const std::string& path) const {
  struct stat mine, other;
  if (fd_ < 0 || fstat(fd_, &mine) != 0) return false;
  if (stat(path.c_str(), &other) != 0) return false;
  return mine.st_dev == other.st_dev && mine.st_ino == other.st_ino;
}
