// Sounds: a WAVE or an Ogg Vorbis file opened the way the loaders open a game file, then decoded
// to its end (or a bound of PCM, so that one input stays quick).
#include <memory>
#include <vector>

#include "FuzzInput.h"
#include "file/MemoryFile.h"
#include "sound/Vorbis.h"
#include "sound/Wave.h"

using namespace sorbeth;

namespace {

constexpr int64_t kMaxPcmBytes = 4 << 20;

void Decode(std::unique_ptr<ISound> sound, const char* name, std::string_view bytes) {
  if (sound->Open(CMemoryFile::OpenBytes(name, std::string(bytes)))) return;
  fuzz::Require(sound->GetChannels() == 1 || sound->GetChannels() == 2, "1 or 2 channels");
  fuzz::Require(sound->GetBits() == 8 || sound->GetBits() == 16, "8 or 16 bits");
  fuzz::Require(sound->GetRate() > 0, "a positive rate");
  std::vector<char> buffer(4096);
  int64_t total = 0;
  for (int pass = 0; pass < 2; ++pass) {
    while (total < kMaxPcmBytes) {
      const int n = sound->Read(buffer.data(), static_cast<int>(buffer.size()));
      fuzz::Require(n <= static_cast<int>(buffer.size()), "no read beyond the request");
      if (n <= 0) break;
      total += n;
    }
    sound->Rewind();
  }
}

}  // namespace

// The input is the file: each decoder opens it as the loaders would and refuses what it does not
// read.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view file = fuzz::AsText(data, size);
  Decode(std::make_unique<CWave>(), "fuzz.wav", file);
  Decode(std::make_unique<CVorbis>(), "fuzz.ogg", file);
  return 0;
}
