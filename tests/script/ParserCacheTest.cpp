// Loading scenario files into the script cache: name resolution with ".iet", the label index, Lua
// blocks run at load time, and tag.ini read for every file.
#include <gtest/gtest.h>

#include "ParserTestSupport.h"
#include "base/Log.h"
#include "script/ScriptCache.h"

namespace sorbeth::test {
namespace {

// Game files held in memory, with a count of reads per name.
struct CMemoryFiles {
  // File name to content; a name absent here reads as not found.
  std::map<std::string, std::string> files;
  // Counts every request for a name, including requests that find nothing.
  std::map<std::string, int> reads;
  CScriptCache::FileReader Reader() {
    // Follows the reader convention of the cache: true when the file is absent, false with the
    // bytes filled in.
    return [this](const std::string& name, std::string& bytes) {
      ++reads[name];
      auto it = files.find(name);
      if (it == files.end()) return true;
      bytes = it->second;
      return false;
    };
  }
};

// A tag.ini reader good enough for tests: "[section]" lines and "key=value" lines.
TagConfig ParseTestIni(const std::string& bytes, TextEncoding) {
  IniData data;
  std::string section;
  size_t start = 0;
  // Lines are split at '\n' only, so a CR would stay at the end of a value.
  while (start < bytes.size()) {
    size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    std::string line = bytes.substr(start, end - start);
    start = end + 1;
    // A key line before any section header is stored under the empty section name.
    if (line.size() > 2 && line.front() == '[' && line.back() == ']') {
      section = line.substr(1, line.size() - 2);
    } else if (size_t eq = line.find('='); eq != std::string::npos) {
      data[section][line.substr(0, eq)] = line.substr(eq + 1);
    }
  }
  return MakeTagConfig(std::move(data));
}

class ScriptCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    cache.SetReader(files.Reader());
    cache.SetEncoding(kUtf8);
  }
  CMemoryFiles files;
  CScriptCache cache;
};

TEST_F(ScriptCacheTest, FindsFilesWithOrWithoutTheExtension) {
  files.files["main.iet"] = "\\あ\n*start\n[r]\n";
  files.files["plain"] = "[x]";

  std::string name = "main";
  // LoadScript returns false on success and rewrites the name to the one that resolved, here with
  // ".iet" added.
  EXPECT_FALSE(cache.LoadScript(name));
  EXPECT_EQ(name, "main.iet");
  ASSERT_NE(cache.Find("main.iet"), nullptr);
  EXPECT_EQ(Describe(*cache.Find("main.iet")),
            Describe({TextAt(2, "あ"), LabelAt(3, "start"), TagAt(3, "r")}));
  // Scripts are keyed only by their resolved name.
  EXPECT_EQ(cache.Find("main"), nullptr);

  // Cached now: both spellings resolve without reading the file again.
  name = "main";
  EXPECT_FALSE(cache.LoadScript(name));
  EXPECT_EQ(name, "main.iet");
  name = "main.iet";
  EXPECT_FALSE(cache.LoadScript(name));
  // Both spellings were served from the cache, so the file was read once.
  EXPECT_EQ(files.reads["main.iet"], 1);

  name = "plain";
  EXPECT_FALSE(cache.LoadScript(name));
  EXPECT_EQ(name, "plain");
  // "plain" exists as given, so "plain.iet" is never tried.
  EXPECT_EQ(files.reads["plain.iet"], 0);

  name = "missing";
  // An unresolved name is a true return and is left unchanged after "missing.iet" was tried once.
  EXPECT_TRUE(cache.LoadScript(name));
  EXPECT_EQ(name, "missing");
  EXPECT_EQ(files.reads["missing.iet"], 1);
  EXPECT_EQ(cache.Find("missing"), nullptr);
}

TEST_F(ScriptCacheTest, EmptyFileLoadsWithNoCommands) {
  files.files["empty.iet"] = "";
  std::string name = "empty.iet";
  EXPECT_FALSE(cache.LoadScript(name));
  ASSERT_NE(cache.Find(name), nullptr);
  EXPECT_TRUE(cache.Find(name)->empty());
}

TEST_F(ScriptCacheTest, LabelIndexPointsAtTheLabelCommand) {
  files.files["a.iet"] = "*one\n[r]\n*two\n*one\n\\x";
  std::string name = "a.iet";
  ASSERT_FALSE(cache.LoadScript(name));
  // Labels map to the index of their label command: "*one" is 0, "*two" 2, the second "*one" 3.
  EXPECT_EQ(cache.FindLabel("a.iet", "two"), 2u);
  EXPECT_EQ(cache.FindLabel("a.iet", "one"), 3u);  // a later label of the same name wins
  // The index holds names without the leading star.
  EXPECT_EQ(cache.FindLabel("a.iet", "*two"), std::nullopt);
  EXPECT_EQ(cache.FindLabel("a.iet", "three"), std::nullopt);
  EXPECT_EQ(cache.FindLabel("b.iet", "one"), std::nullopt);

  // Reloading after the cache was dropped overwrites only the labels that still exist.
  cache.ClearScripts();
  EXPECT_EQ(cache.Find("a.iet"), nullptr);
  files.files["a.iet"] = "*two\n";
  ASSERT_FALSE(cache.LoadScript(name));
  EXPECT_EQ(cache.FindLabel("a.iet", "two"), 0u);
  // "one" no longer exists in the file, yet the old index 3 survives from the first load.
  EXPECT_EQ(cache.FindLabel("a.iet", "one"), 3u);
  EXPECT_EQ(files.reads["a.iet"], 2);
}

TEST_F(ScriptCacheTest, LuaBlocksRunAtLoadAndTheirFailuresAreLogged) {
  // The text line "lua" is not a Lua block.
  files.files["l.iet"] = "[lua]ok()[/lua]\n\\lua\n[lua a=1]\nbad(\n[/lua]";
  std::vector<std::string> chunks;
  std::vector<int> firstLines;
  cache.SetLuaRunner(
      [&](const std::string& chunk, const std::string& file, int firstLine, std::string& error) {
        EXPECT_EQ(file, "l.iet");
        chunks.push_back(chunk);
        firstLines.push_back(firstLine);
        // Returning true reports the chunk as failed, with its message in error.
        if (chunk.find("bad") == std::string::npos) return false;
        error = "unexpected symbol";
        return true;
      });
  CLog& log = CLog::Instance();
  log.Reset();
  log.SetMode(2);
  log.SetLevel(1);
  log.SetEncoding(kUtf8);
  std::vector<std::string> lines;
  // Log lines are captured through the observer instead of being written out.
  log.SetObserver([&lines](const std::string& line) { lines.push_back(line); });

  std::string name = "l";
  ASSERT_FALSE(cache.LoadScript(name));
  // The log is reset right after loading so the observer does not outlive the captured vector.
  log.Reset();

  EXPECT_EQ(chunks, (std::vector<std::string>{"ok()", "\nbad(\n"}));
  EXPECT_EQ(firstLines, (std::vector<int>{1, 3}));
  EXPECT_EQ(lines, (std::vector<std::string>{"l.iet(5): [Lua] unexpected symbol"}));
  EXPECT_EQ(Describe(*cache.Find("l.iet")),
            Describe({TagAt(1, "lua", {{"script", ""}}), TextAt(3, "lua"),
                      TagAt(5, "lua", {{"a", "1"}, {"script", ""}})}));
}

TEST_F(ScriptCacheTest, TagConfigurationIsReadForEveryFile) {
  cache.SetTagConfigLoader(ParseTestIni);
  files.files["a.iet"] = "face smile,left\n";
  files.files["b.iet"] = "face smile\n";
  std::string a = "a.iet", b = "b.iet";
  ASSERT_FALSE(cache.LoadScript(a));
  // Without tag.ini a line tag becomes an error command instead of a tag.
  EXPECT_EQ(Describe(*cache.Find("a.iet")),
            Describe({ErrorAt(2,
                              "[ERROR] スクリプト内にラインタグを見つけましたが、タグ設定ファイルが"
                              "見つからないため、無視されます。")}));

  // The "face" section maps positional argument 0 to "name" and 1 to "pos".
  files.files["tag.ini"] = "[face]\n0=name\n1=pos\n";
  ASSERT_FALSE(cache.LoadScript(b));
  // With one argument only "name" is set.
  EXPECT_EQ(Describe(*cache.Find("b.iet")), Describe({TagAt(2, "face", {{"name", "smile"}})}));
  // tag.ini was requested once per loaded file, the first request finding nothing.
  EXPECT_EQ(files.reads["tag.ini"], 2);
}

}  // namespace
}  // namespace sorbeth::test
