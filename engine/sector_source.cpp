/*
 * Forwards reads to one current source, at first the open image file; that source keeps no state
 * and acts on whatever InputStream has open at the call.
 */
#include "engine/sector_source.h"

#include "base/run_settings.h"

namespace {

// The open image file as it lies.
class FileSource final : public SectorSource {
 public:
  std::size_t ReadAt(void* destination, std::size_t length, std::uint64_t offset) override {
    return InputStream.ReadAt(destination, length, offset);
  }
  std::uint64_t Size() override { return GetFileSize(InputStream); }
  // Nothing works ahead here, so the bound is ignored.
  void ReadAheadTo(std::uint64_t) override {}
  const ByteStream* File() const override { return &InputStream; }
};

FileSource InputFile;
SectorSource* Current = &InputFile;

}  // namespace

SectorSource& InputSource() { return *Current; }

void UseInputSource(SectorSource* source) { Current = source != nullptr ? source : &InputFile; }
