// Where the bytes of a disc image's rows come from: the open image file
// (InputStream), or a source that makes them (a compressed image's decoded
// hunks). The copier, the stream search and the data track read through
// this one seam, at offsets within the row's file.
#pragma once

#include <cstddef>
#include <cstdint>

class ByteStream;

class SectorSource {
 public:
  virtual ~SectorSource() = default;
  // Reads up to `length` bytes at `offset` into `destination` and returns
  // how many arrived; fewer means the end. A fault ends the run.
  virtual std::size_t ReadAt(void* destination, std::size_t length, std::uint64_t offset) = 0;
  // The length of the source in bytes.
  virtual std::uint64_t Size() = 0;
  // The reads that follow lie below `end` until this is said again: a
  // source that works ahead of the reads does no work past it.
  virtual void ReadAheadTo(std::uint64_t end) = 0;
  // The file that holds the bytes as they are read, for the kernel's copy
  // between files; nullptr when the source makes them.
  virtual const ByteStream* File() const = 0;
};

// The source the reads go to: InputStream, unless UseInputSource named another.
SectorSource& InputSource();

// Makes `source` the one the reads go to; nullptr: InputStream again. The
// caller keeps `source` alive while it is in use.
void UseInputSource(SectorSource* source);
