// Real Japanese prose (Shift_JIS and UTF-8) parses into one text command per line, with no
// errors, even though many of its Shift_JIS characters carry "\" or "[" as their second byte.
#include <gtest/gtest.h>

#include "ParserTestSupport.h"
#include "support/TestSupport.h"

namespace sorbeth::test {
namespace {

void CheckProse(const std::filesystem::path& folder, TextEncoding encoding) {
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    std::string prose = ReadFileBytes(entry.path());
    ASSERT_FALSE(prose.empty()) << entry.path();
    ++files;
    // Some lines of these texts begin with ASCII, which would make them line tags.
    const std::string head = "[&linetag allow=0]\n";
    auto records = ParseExact(head + prose, encoding);

    std::vector<CScriptBlock> expected;
    int line = 2;
    size_t start = 0;
    while (start < prose.size()) {
      size_t end = prose.find('\n', start);
      bool lineEnds = end != std::string::npos;
      if (!lineEnds) end = prose.size();
      std::string text = prose.substr(start, end - start);
      std::erase(text, '\r');
      text.erase(0, text.find_first_not_of(" \t") == std::string::npos
                        ? text.size()
                        : text.find_first_not_of(" \t"));
      if (lineEnds) ++line;
      if (!text.empty()) expected.push_back(TextAt(line, text));
      start = end + 1;
    }
    ASSERT_GT(expected.size(), 20u);
    EXPECT_EQ(Describe(records), Describe(expected)) << entry.path();
  }
  EXPECT_EQ(files, 3);
}

TEST(ParserRealText, ShiftJisProseIsText) {
  SORBETH_REQUIRE_SHARED_TESTDATA();
  CheckProse(SharedTestData() / "text/aozora/sjis", kShiftJis);
}

TEST(ParserRealText, Utf8ProseIsText) {
  SORBETH_REQUIRE_SHARED_TESTDATA();
  CheckProse(SharedTestData() / "text/aozora/utf8", kUtf8);
}

}  // namespace
}  // namespace sorbeth::test
