// A buffered binary file stream with 64-bit positions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "base/system_file.h"

struct OutputFile;  // base/output_replacement.h

class ByteStream {
 public:
  // The stream buffers through `buffer`, which must outlive the stream. Large
  // buffers keep a conversion to a few system calls per MiB.
  explicit ByteStream(std::span<char> buffer) : buffer_(buffer) {}
  ByteStream(const ByteStream&) = delete;
  ByteStream& operator=(const ByteStream&) = delete;
  // A stream that was never closed did not finish its output.
  ~ByteStream() { Abandon(); }

  // Opens an existing file for reading. A directory does not open.
  bool OpenForReading(const std::string& path);
  // Opens an output. A regular or new file is written into a temporary
  // beside it that Close renames over it (see output_replacement.h); other
  // files are written in place.
  bool OpenForWriting(const std::string& path);
  // Opens standard output as the output, named `name` in messages; see
  // OpenStandardOutputFile for `rewritesStart`.
  bool OpenStandardOutput(const std::string& name, bool rewritesStart);
  bool IsOpen() const { return file_ != NoFile; }
  const std::string& Name() const { return name_; }

  // Reads up to `length` bytes and returns how many arrived; fewer means the
  // end of the file. A read error ends the run with "could not be read".
  std::size_t Read(void* destination, std::size_t length);
  // Writes `length` bytes. A failure is remembered: later writes are skipped
  // and Flush and Close report it.
  void Write(const void* source, std::size_t length);
  bool WriteFailed() const { return writeFailed_; }
  // Writes the parts in order, after the buffered bytes, with as few system
  // calls as the parts allow; a failure is remembered as for Write.
  void WriteGathered(const WritePart* parts, int count);
  // Reads up to `length` bytes at `offset` straight into `destination`,
  // past the buffer and without moving the stream; fewer means the end of
  // the file. A read error ends the run with "could not be read".
  std::size_t ReadAt(void* destination, std::size_t length, std::uint64_t offset);
  // Has the kernel append `length` bytes of `input` from `offset` to this
  // stream. Fewer bytes are copied when the input ends first or the kernel
  // refuses (always, where the system has no such copy); any other failure
  // is a write failure.
  KernelCopy CopyFrom(const ByteStream& input, std::uint64_t offset, std::uint64_t length);
  // Hands the buffered bytes to the system; false once any write failed.
  bool Flush();

  bool Seek(std::uint64_t offset);
  std::uint64_t Tell() const;
  // Seeks to the end and returns that position, the length of the file.
  std::uint64_t SeekToEnd();

  // Closes the stream; false when any write, the flush, the close, the
  // rename over the replaced file or the copy to standard output failed.
  // Then the replaced file stays as it was and the temporary is gone.
  bool Close();
  // Closes the stream without keeping an output written through a
  // temporary: the file it would have replaced stays as it was, and nothing
  // of an output meant for standard output whole goes there. An output
  // written in place is closed as by Close.
  void Abandon();

  // The open file's identity; nothing when no file is open.
  std::optional<FileIdentity> Identity() const { return IdentityOfFile(file_); }

 private:
  bool Adopt(SystemFile file, const std::string& path, bool writing);
  // Takes over what OpenOutputFile or OpenStandardOutputFile opened.
  bool AdoptOutput(OutputFile output, const std::string& name);
  // Forgets the closed descriptor and everything buffered.
  void Release();
  // Writes to `to` until all is written or a write fails.
  void WriteAll(SystemFile to, const char* source, std::size_t length);
  // Copies the complete file from its start to relayTo_.
  void Relay();

  std::span<char> buffer_;
  SystemFile file_ = NoFile;
  bool writing_ = false;
  std::string name_;
  bool writeFailed_ = false;
  // Set while an output goes through a temporary: its name and the name of
  // the file it becomes.
  std::string temporary_;
  std::string replaced_;
  // Standard output, written but not closed; or where the file goes whole.
  bool borrowed_ = false;
  SystemFile relayTo_ = NoFile;
  // Reading: buffer_[bufferStart_, bufferEnd_) holds the file's bytes from
  // offset bufferOffset_ + bufferStart_ on. Writing: buffer_[0, bufferEnd_)
  // goes to the file at offset bufferOffset_.
  std::uint64_t bufferOffset_ = 0;
  std::size_t bufferStart_ = 0;
  std::size_t bufferEnd_ = 0;
};
