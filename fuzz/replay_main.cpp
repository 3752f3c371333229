// Runs a fuzz target on saved inputs, without libFuzzer: every file named on
// the command line, and every file in every folder named there. A build that
// cannot read gzip or zstd skips the inputs that hold such a stream, whose
// runs end in the message that names the format instead.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "io/byte_source.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

int skipped = 0;

// Whether `input` holds the magic number of a compressed stream that this
// build cannot read, anywhere: the run and report targets put the schedule
// after the trace.
bool needs_missing_decoder(const std::string& input) {
  const struct {
    tessivo::Compression compression;
    std::string_view magic;
  } formats[] = {{tessivo::Compression::kGzip, "\x1f\x8b"},
                 {tessivo::Compression::kZstd, "\x28\xb5\x2f\xfd"}};
  for (const auto& format : formats) {
    if (!tessivo::can_decode(format.compression) &&
        input.find(format.magic) != std::string::npos) {
      return true;
    }
  }
  return false;
}

void replay(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string input((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (needs_missing_decoder(input)) {
    ++skipped;
    return;
  }
  LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
}

}  // namespace

int main(int argc, char** argv) {
  int inputs = 0;
  for (int k = 1; k < argc; ++k) {
    const std::filesystem::path path(argv[k]);
    if (std::filesystem::is_directory(path)) {
      std::vector<std::filesystem::path> files;
      for (const auto& entry : std::filesystem::directory_iterator(path)) {
        if (entry.is_regular_file()) files.push_back(entry.path());
      }
      for (const auto& file : files) replay(file);
      inputs += static_cast<int>(files.size());
    } else {
      replay(path);
      ++inputs;
    }
  }
  std::printf("replayed %d inputs", inputs - skipped);
  if (skipped > 0) std::printf(", skipped %d that this build cannot decompress", skipped);
  std::printf("\n");
  return inputs > 0 ? 0 : 1;
}
