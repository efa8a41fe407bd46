// The `var` functions that convert text between the Japanese encodings and compute digests.
#include <nettle/base64.h>
#include <nettle/hmac.h>

#include "base/TextCodec.h"
#include "engine/Sorbeth.h"
#include "tags/script/VarFunctions.h"

namespace sorbeth {

namespace {

// iconv's names for the encodings a scenario names. CP932 rather than SHIFT_JIS: it keeps 0x5C a
// backslash and knows the vendor characters that Windows text uses.
const char* EncodingName(const std::string& name) {
  if (name == "sjis") return "CP932";
  if (name == "euc") return "EUC-JP";
  if (name == "jis") return "ISO-2022-JP";
  if (name == "utf8") return "UTF-8";
  return nullptr;
}

// Bytes that are not valid in the source encoding (or have no counterpart in the target) become
// one "?" each; the rest of the text is converted.
void ConvertEncoding(const CVarCall& call) {
  const std::string& from = call.Get("from");
  const std::string& to = call.Get("to");
  if (from.empty() || to.empty()) {
    call.Engine().LogAt(1, call.Command(),
                        "[var system=\"convert_encoding\"] "
                        "変換元文字コード(from)または変換先文字コード(to)の指定がありません。");
    return;
  }
  const char* target = EncodingName(to);
  if (!target || to == from) {
    call.Engine().LogAt(1, call.Command(),
                        "[var system=\"convert_encoding\"] "
                        "変換先文字コード(to)に未知の文字コードが指定されています。");
    return;
  }
  const char* source = EncodingName(from);
  if (!source) {
    call.Engine().LogAt(1, call.Command(),
                        "[var system=\"convert_encoding\"] "
                        "変換元文字コード(from)に未知の文字コードが指定されています。");
    return;
  }
  call.SetString(ConvertText(call.Get("source"), source, target));
}

void ToUtf8(const CVarCall& call) {
  call.SetString(ConvertText(call.Get("source"), "CP932", "UTF-8"));
}

void ToSjis(const CVarCall& call) {
  call.SetString(ConvertText(call.Get("source"), "UTF-8", "CP932"));
}

std::string Base64(std::string_view bytes) {
  std::string out(BASE64_ENCODE_RAW_LENGTH(bytes.size()), '\0');
  base64_encode_raw(reinterpret_cast<char*>(out.data()), bytes.size(),
                    reinterpret_cast<const uint8_t*>(bytes.data()));
  return out;
}

void Base64Encode(const CVarCall& call) {
  call.SetString(Base64(call.Get("source")));
}

// A key shorter than the digest is refused (the result is empty), as scenarios expect.
void HmacSha1Base64(const CVarCall& call) {
  const std::string& key = call.Get("key");
  if (key.size() < SHA1_DIGEST_SIZE) {
    call.SetString("");
    return;
  }
  const std::string& message = call.Get("message");
  hmac_sha1_ctx context;
  hmac_sha1_set_key(&context, key.size(), reinterpret_cast<const uint8_t*>(key.data()));
  hmac_sha1_update(&context, message.size(), reinterpret_cast<const uint8_t*>(message.data()));
  uint8_t digest[SHA1_DIGEST_SIZE];
  hmac_sha1_digest(&context, sizeof(digest), digest);
  call.SetString(Base64(std::string_view(reinterpret_cast<const char*>(digest), sizeof(digest))));
}

}  // namespace

void AddEncodingFunctions(VarFunctionTable& table) {
  table["convert_encoding"] = ConvertEncoding;
  table["to_utf8"] = ToUtf8;
  table["to_sjis"] = ToSjis;
  table["base64_encode"] = Base64Encode;
  table["hmac_sha1_base64"] = HmacSha1Base64;
}

}  // namespace sorbeth
