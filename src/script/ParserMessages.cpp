/*
 * Serves the parser's fixed messages in each scenario encoding: the UTF-8 strings are converted
 * once, on first use, into a table with one row per encoding that ParserText indexes.
 */
#include "script/ParserMessages.h"

#include <array>

namespace sorbeth {
namespace {

constexpr size_t kMessageCount = static_cast<size_t>(ParserMessage::Count);

// Indexed by ParserMessage value, so the entries must follow the enum's order; adjacent literals
// join into one message.
constexpr std::array<const char*, kMessageCount> kUtf8Messages = {
    "不正なタグです。",
    "[ERROR] タグ ",
    " の必須パラメータ ",
    " が見つかりません。このタグは無視されます。",
    "[ERROR] &scpsupport modeパラメータが不正です。",
    "[ERROR] 未知のプリプロセッサが見つかりました。無視されます。",
    "[ERROR] "
    "スクリプト内にラインタグを見つけましたが、タグ設定ファイルが見つからないため、無視されま"
    "す。",
    "[ERROR] "
    "スクリプト内にラインタグを見つけましたが、タグ設定ファイルに該当のタグの設定が見つからな"
    "いか、不足しているため、無視されます。",
};

using MessageTable = std::array<std::array<std::string, kMessageCount>, 3>;

// Converted once per process; the parser runs for every scenario file that is loaded.
const MessageTable& Table() {
  static const MessageTable table = [] {
    MessageTable t;
    for (int encoding = kShiftJis; encoding <= kUtf8; ++encoding)
      for (size_t i = 0; i < kMessageCount; ++i)
        t[encoding][i] = Utf8ToGameText(kUtf8Messages[i], static_cast<TextEncoding>(encoding));
    return t;
  }();
  return table;
}

}  // namespace

const std::string& ParserText(ParserMessage message, TextEncoding encoding) {
  // An encoding outside the converted range reads the UTF-8 row instead of indexing past the
  // table.
  int row = (encoding >= kShiftJis && encoding <= kUtf8) ? encoding : kUtf8;
  return Table()[row][static_cast<size_t>(message)];
}

}  // namespace sorbeth
