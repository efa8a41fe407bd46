#include "base/TextCodec.h"

#include <iconv.h>

#include <cerrno>
#include <functional>
#include <map>
#include <utility>

namespace sorbeth {
namespace {

// iconv descriptors are costly to open; the engine runs on one thread, so one cache serves all.
class CIconvCache {
 public:
  ~CIconvCache() {
    for (auto& [key, cd] : cache_) iconv_close(cd);
  }
  iconv_t Get(const char* from, const char* to) {
    auto key = std::make_pair(std::string(from), std::string(to));
    auto it = cache_.find(key);
    if (it != cache_.end()) {
      iconv(it->second, nullptr, nullptr, nullptr, nullptr);  // reset shift state
      return it->second;
    }
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return cd;
    cache_.emplace(std::move(key), cd);
    return cd;
  }

 private:
  std::map<std::pair<std::string, std::string>, iconv_t> cache_;
};

CIconvCache& Cache() {
  static CIconvCache cache;
  return cache;
}

// Runs the conversion, handing converted text to `text` and every byte that is invalid (or part of
// an incomplete character at the end, unless `eachTailByte` is false: then only its first byte) to
// `invalid`; the conversion goes on after each such byte, so it never loops. Returns the number of invalid bytes, or -1 when the encodings are not
// supported.
long Convert(std::string_view input, const char* from, const char* to,
             const std::function<void(std::string_view)>& text,
             const std::function<void(unsigned char)>& invalid, bool eachTailByte) {
  iconv_t cd = Cache().Get(from, to);
  if (cd == reinterpret_cast<iconv_t>(-1)) return -1;
  long bad = 0;
  char* in = const_cast<char*>(input.data());
  size_t inLeft = input.size();
  char buffer[4096];
  while (inLeft > 0) {
    char* outPtr = buffer;
    size_t outLeft = sizeof(buffer);
    size_t r = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    text(std::string_view(buffer, outPtr - buffer));
    if (r != static_cast<size_t>(-1) || errno == E2BIG) continue;
    // EILSEQ: an invalid sequence; EINVAL: an incomplete one at the end. The offending byte is
    // handed over and the conversion resumes after it.
    ++bad;
    invalid(static_cast<unsigned char>(*in));
    if (errno == EINVAL && !eachTailByte) break;
    ++in;
    --inLeft;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  // A stateful target (ISO-2022-JP) ends in its initial shift state: its closing escape sequence
  // is only written by this flush.
  char* outPtr = buffer;
  size_t outLeft = sizeof(buffer);
  iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
  text(std::string_view(buffer, outPtr - buffer));
  return bad;
}

// The conversion into `out`, with one '?' for each invalid byte.
long Convert(std::string_view input, const char* from, const char* to, std::string& out) {
  out.clear();
  return Convert(
      input, from, to, [&](std::string_view t) { out += t; }, [&](unsigned char) { out += '?'; }, false);
}

}  // namespace

std::string ConvertText(std::string_view text, const char* from, const char* to, bool* ok) {
  std::string out;
  long r = Convert(text, from, to, out);
  if (ok) *ok = r >= 0;
  if (r < 0) return std::string(text);
  return out;
}

bool ConvertTextStrict(std::string_view text, const char* from, const char* to, std::string& out) {
  return Convert(text, from, to, out) != 0;
}

const char* IconvName(TextEncoding encoding) {
  switch (encoding) {
    case kEucJp:
      return "EUC-JP";
    case kUtf8:
      return "UTF-8";
    case kShiftJis:
    default:
      return "CP932";
  }
}

std::string GameTextToUtf8(std::string_view text, TextEncoding encoding) {
  if (encoding == kUtf8 || IsAscii(text)) return std::string(text);
  return ConvertText(text, IconvName(encoding), "UTF-8");
}

long GameTextToUtf8(std::string_view text, TextEncoding encoding,
                    const std::function<void(std::string_view)>& utf8,
                    const std::function<void(unsigned char)>& invalid) {
  if (IsAscii(text)) {
    utf8(text);
    return 0;
  }
  return Convert(text, IconvName(encoding), "UTF-8", utf8, invalid, true);
}

std::string Utf8ToGameText(std::string_view text, TextEncoding encoding) {
  if (encoding == kUtf8 || IsAscii(text)) return std::string(text);
  return ConvertText(text, "UTF-8", IconvName(encoding));
}

}  // namespace sorbeth
