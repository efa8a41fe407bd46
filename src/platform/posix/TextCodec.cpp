#include "base/TextCodec.h"

#include <iconv.h>

#include <cerrno>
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

// Runs the conversion; returns the number of invalid or incomplete inputs met (each replaced by
// '?'), or -1 when the encodings are not supported.
long Convert(std::string_view text, const char* from, const char* to, std::string& out) {
  out.clear();
  iconv_t cd = Cache().Get(from, to);
  if (cd == reinterpret_cast<iconv_t>(-1)) return -1;
  long bad = 0;
  char* in = const_cast<char*>(text.data());
  size_t inLeft = text.size();
  char buffer[4096];
  while (true) {
    char* outPtr = buffer;
    size_t outLeft = sizeof(buffer);
    size_t r = inLeft ? iconv(cd, &in, &inLeft, &outPtr, &outLeft)
                      : iconv(cd, nullptr, nullptr, &outPtr, &outLeft);  // flush shift state
    out.append(buffer, outPtr - buffer);
    if (r != static_cast<size_t>(-1)) {
      if (inLeft == 0) break;
      continue;
    }
    if (errno == E2BIG) continue;
    // EILSEQ: an invalid sequence; EINVAL: an incomplete one at the end. Either way, one '?'
    // stands for the offending byte and the conversion goes on after it, so it never loops.
    ++bad;
    out.push_back('?');
    if (errno == EINVAL) break;
    if (inLeft == 0) break;
    ++in;
    --inLeft;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  // A stateful target (ISO-2022-JP) ends in its initial shift state: its closing escape sequence
  // is only written by this flush.
  char* outPtr = buffer;
  size_t outLeft = sizeof(buffer);
  iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
  out.append(buffer, outPtr - buffer);
  return bad;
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

std::string Utf8ToGameText(std::string_view text, TextEncoding encoding) {
  if (encoding == kUtf8 || IsAscii(text)) return std::string(text);
  return ConvertText(text, "UTF-8", IconvName(encoding));
}

}  // namespace sorbeth
