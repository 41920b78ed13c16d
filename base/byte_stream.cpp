/*
 * Moves bytes between a file and a buffer lent by the caller. Every open first closes the previous
 * file, then Adopt resets position and failure state. Written bytes gather in the buffer until it
 * is full or an operation needs the file itself up to date, and then Flush sends them. The first
 * write failure sets writeFailed_, which stops further writing and makes Close return false. Close
 * completes an output by relaying it or renaming its temporary, while Abandon discards such an
 * output.
 */
#include "base/byte_stream.h"

#include <algorithm>
#include <cstring>

#include "base/console.h"
#include "base/output_replacement.h"

bool ByteStream::Adopt(SystemFile file, const std::string& path, bool writing) {
  file_ = file;
  if (file_ == NoFile) return false;
  writing_ = writing;
  name_ = path;
  writeFailed_ = false;
  bufferOffset_ = 0;
  bufferStart_ = bufferEnd_ = 0;
  return true;
}

bool ByteStream::OpenForReading(const std::string& path) {
  Close();
  return Adopt(OpenFileForReading(path), path, false);
}

bool ByteStream::AdoptOutput(OutputFile output, const std::string& name) {
  temporary_ = std::move(output.temporary);
  replaced_ = std::move(output.replaced);
  borrowed_ = output.borrowed;
  relayTo_ = output.relayTo;
  return Adopt(output.file, name, true);
}

bool ByteStream::OpenForWriting(const std::string& path) {
  Close();
  return AdoptOutput(OpenOutputFile(path), path);
}

bool ByteStream::OpenStandardOutput(const std::string& name, bool rewritesStart) {
  Close();
  return AdoptOutput(OpenStandardOutputFile(rewritesStart), name);
}

std::size_t ByteStream::ReadAt(void* destination, std::size_t length, std::uint64_t offset) {
  char* out = static_cast<char*>(destination);
  std::size_t done = 0;
  while (done < length) {
    const std::int64_t got = ReadFileAt(file_, out + done, length - done, offset + done);
    if (got < 0) Fatal("\n%s could not be read.\n", name_.c_str());
    // Zero bytes mean the end of the file; a merely short read goes round again for the rest.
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
      // The window is used up, so the next one starts where it ended. At the end of the file
      // bufferEnd_ is 0, and repeated reads leave the position unchanged.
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
    // A buffer filled exactly to its end waits for the next byte before it is flushed.
    if (bufferEnd_ == buffer_.size() && !Flush()) return;
    const std::size_t step = std::min(length, buffer_.size() - bufferEnd_);
    std::memcpy(buffer_.data() + bufferEnd_, in, step);
    bufferEnd_ += step;
    in += step;
    length -= step;
  }
}

void ByteStream::WriteAll(SystemFile to, const char* source, std::size_t length) {
  std::size_t done = 0;
  while (done < length && !writeFailed_) {
    const std::int64_t put = WriteToFile(to, source + done, length - done);
    if (put < 0)
      writeFailed_ = true;
    else
      done += static_cast<std::size_t>(put);
  }
}

void ByteStream::WriteGathered(const WritePart* parts, int count) {
  // The parts bypass the buffer, so what is buffered has to reach the file first to keep the
  // order.
  if (!Flush()) return;
  // A short write leaves the first parts done and maybe one part cut (or
  // the system took fewer parts than given): go on from there.
  while (count > 0 && !writeFailed_) {
    const std::int64_t put = WritePartsToFile(file_, parts, count);
    if (put < 0) {
      writeFailed_ = true;
      return;
    }
    bufferOffset_ += static_cast<std::uint64_t>(put);
    auto left = static_cast<std::size_t>(put);
    // With parts of 100, 50 and 30 bytes and 120 written, the first is done and left is 20;
    // WriteAll then sends the other 30 bytes of the second, and the third goes round again.
    while (count > 0 && left >= parts->length) {
      left -= parts->length;
      ++parts;
      --count;
    }
    if (count == 0) return;
    if (left == 0) continue;
    WriteAll(file_, static_cast<const char*>(parts->data) + left, parts->length - left);
    bufferOffset_ += parts->length - left;
    ++parts;
    --count;
  }
}

KernelCopy ByteStream::CopyFrom(const ByteStream& input, std::uint64_t offset, std::uint64_t length) {
  // The kernel appends behind the buffer's back, so buffered bytes go first. The input's own
  // position and buffer play no part.
  if (!Flush()) return {};
  const KernelCopy result = CopyBetweenFiles(input.file_, offset, file_, length);
  bufferOffset_ += result.copied;
  if (result.failed) writeFailed_ = true;
  return result;
}

bool ByteStream::Flush() {
  // For a reading stream this succeeds without touching the buffer, whose bytes came from the
  // file.
  if (!writing_ || writeFailed_) return !writeFailed_;
  WriteAll(file_, buffer_.data(), bufferEnd_);
  bufferOffset_ += bufferEnd_;
  bufferEnd_ = 0;
  return !writeFailed_;
}

bool ByteStream::Seek(std::uint64_t offset) {
  if (writing_) {
    // Buffered bytes belong at the old position and must be written before it moves.
    if (!Flush() || !SeekFile(file_, offset)) return false;
    bufferOffset_ = offset;
    return true;
  }
  // A seek inside the buffered bytes keeps them: the locator steps back a
  // few bytes after every window.
  if (offset >= bufferOffset_ && offset <= bufferOffset_ + bufferEnd_) {
    // With 4096 bytes buffered from offset 1000, seeking to 1010 sets bufferStart_ to 10. Seeking
    // to 5096 empties the window, and the next Read refills from there.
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
  // Otherwise the length would leave out the bytes still buffered.
  if (writing_) Flush();
  const std::uint64_t length = SeekFileToEnd(file_).value_or(0);
  bufferOffset_ = length;
  bufferStart_ = bufferEnd_ = 0;
  return length;
}

// Borrows buffer_ for the copy, so it may run only after a successful Flush has emptied it.
void ByteStream::Relay() {
  for (std::uint64_t offset = 0; !writeFailed_;) {
    const std::int64_t got = ReadFileAt(file_, buffer_.data(), buffer_.size(), offset);
    if (got <= 0) {
      writeFailed_ = got < 0;
      return;
    }
    WriteAll(relayTo_, buffer_.data(), static_cast<std::size_t>(got));
    offset += static_cast<std::uint64_t>(got);
  }
}

bool ByteStream::Close() {
  if (file_ == NoFile) return true;
  if (Flush() && relayTo_ != NoFile) Relay();
  // A borrowed file is not closed here and counts as closed.
  const bool closed = borrowed_ || CloseFile(file_);
  bool ok = closed && !writeFailed_;
  // The rename waits for the close, so a failure reported that late still leaves the replaced file
  // untouched.
  if (!temporary_.empty()) {
    if (ok)
      ok = ReplaceWithTemporary(temporary_, replaced_);
    else
      RemoveTemporary(temporary_);
  }
  // Clears writeFailed_ too, which is why the result was taken into ok beforehand.
  Release();
  return ok;
}

void ByteStream::Abandon() {
  if (file_ == NoFile) return;
  if (temporary_.empty() && relayTo_ == NoFile) {
    Close();
    return;
  }
  // No Flush comes first: the buffered bytes are dropped with the rest of the output.
  CloseFile(file_);
  if (!temporary_.empty()) RemoveTemporary(temporary_);
  Release();
}

void ByteStream::Release() {
  file_ = NoFile;
  temporary_.clear();
  replaced_.clear();
  borrowed_ = false;
  relayTo_ = NoFile;
  writeFailed_ = false;
  bufferOffset_ = 0;
  bufferStart_ = bufferEnd_ = 0;
}
