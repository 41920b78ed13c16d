#include "base/run_settings.h"

namespace {

// About 1 MiB each: a 700 MB conversion then costs a few thousand system calls.
constexpr std::size_t StreamBufferSize = 1 << 20;
char InputBuffer[StreamBufferSize];
char OutputBuffer[StreamBufferSize];
char CueBuffer[1 << 16];

}  // namespace

RunSettingsRecord RunSettings;

ByteStream CueStream{CueBuffer};
ByteStream InputStream{InputBuffer};
ByteStream OutputStream{OutputBuffer};

std::uint64_t GetFileSize(ByteStream& stream) {
  std::uint64_t length = stream.SeekToEnd();
  stream.Seek(0);
  return length;
}
