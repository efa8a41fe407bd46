// The tag schema behind docs/REFERENCE.md is held to the engine: every registered tag and `var`
// function is described and nothing else, the required attributes are the parser's, every
// attribute name a handler reads is described, every described attribute is read, and the
// reference's generated section is the schema's text.
#include "tags/TagSchema.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "EngineHarness.h"
#include "platform/headless/HeadlessSound.h"
#include "script/SorbethParser.h"
#include "support/TestSupport.h"
#include "tags/backlog/BacklogModule.h"
#include "tags/display/ScreenModule.h"
#include "tags/net/NetModule.h"
#include "tags/script/VarFunctions.h"
#include "tags/sound/SoundModule.h"
#include "tags/text/MessageModule.h"
#include "tags/text/TextModule.h"
#include "tags/ui/UIModule.h"
#include "tags/video/VideoModule.h"

namespace sorbeth::test {
namespace {

namespace fs = std::filesystem;
using Names = std::set<std::string>;

// The markers around the generated part of docs/REFERENCE.md.
constexpr const char* kBegin = "<!-- generated from src/tags/TagSchema.cpp: begin -->\n";
constexpr const char* kEnd = "<!-- generated: end -->\n";

// A tag the engine executes without a handler (a "print" tag is shown as text).
const Names kBuiltInTags = {"print"};

Names RegisteredTags() {
  CEngineHarness h(Files{{"main.iet", "[stop]"}});
  CSorbeth engine(CEngineSetup::FromConfiguration());
  engine.AddModule(std::make_unique<CEngineTagsModule>());
  engine.AddModule(std::make_unique<CScreenModule>(std::make_unique<CScreenContext>()));
  engine.AddModule(std::make_unique<CNetModule>());
  engine.AddModule(std::make_unique<CLuaModule>());
  engine.AddModule(
      std::make_unique<CSoundModule>(std::make_shared<CHeadlessSoundFactory>(SharedClock())));
  engine.AddModule(std::make_unique<CTextModule>());
  engine.AddModule(std::make_unique<CMessageModule>());
  engine.AddModule(std::make_unique<CBacklogModule>());
  engine.AddModule(std::make_unique<CVideoModule>(nullptr, CVideoSetup{}));
  engine.AddModule(std::make_unique<CUIModule>(nullptr));
  engine.AddModule(std::make_unique<CTweenModule>());
  const std::vector<std::string> names = engine.Registry().Names();
  return Names(names.begin(), names.end());
}

Names Difference(const Names& a, const Names& b) {
  Names only;
  std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::inserter(only, only.end()));
  return only;
}

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The sources in which handlers read attributes: the tag handlers, the display and control-flow
// helpers they call, the text-style reader of `font` and the backlog's replay of text tags.
std::vector<fs::path> HandlerSources() {
  std::vector<fs::path> files;
  for (const char* folder : {"src/tags", "src/display", "src/engine"}) {
    for (const auto& entry : fs::recursive_directory_iterator(SourceDir() / folder)) {
      if (entry.path().extension() == ".cpp" || entry.path().extension() == ".h")
        files.push_back(entry.path());
    }
  }
  files.push_back(SourceDir() / "src/text/FontProperty.cpp");
  files.push_back(SourceDir() / "src/text/BackLog.cpp");
  std::sort(files.begin(), files.end());
  return files;
}

// Every attribute name read in `text`, in each of the forms the handlers use: command.Get("x")
// (also Has, and Int and Flag of a `var` call), AttrInt/FlagValue/HasFlag/ApplySwitch(command,
// "x"), the reader lambdas number/flag/value/set/find("x"), field tables {"x", &CClass::field},
// Attribute(attributes, "x") of the file tag, and Numbered("x", n) of the HTTP tags, which the
// schema writes xN.
Names AttributesRead(const std::string& text) {
  static const std::regex kRead(
      R"re((?:\b\w+\.(?:Get|Has|Int|Flag)\("([a-z_0-9]+)"\))|)re"
      R"re((?:\b(?:AttrInt|FlagValue|HasFlag|ApplySwitch)\(\w+, "([a-z_0-9]+)")|)re"
      R"re((?:\{"([a-z_0-9]+)", &C\w+::\w+\})|)re"
      R"re((?:(?:^|[^.>\w])(?:number|flag|value|set|find)\("([a-z_0-9]+)"[,)])|)re"
      R"re((?:\bAttribute\(attributes, "([a-z_0-9]+)"\))|)re"
      R"re((?:\bNumbered\("([a-z_0-9]+)", ))re");
  Names names;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    // The regular expression is slow in this build: only lines that may read are given to it.
    static const char* const kHints[] = {"Get(", "Has(", "Int(", "Flag(", "Switch(", "&C",
                                         "(\"", "Value(", "Attribute(",
                                         "Numbered("};
    if (line.find('"') == std::string::npos ||
        std::none_of(std::begin(kHints), std::end(kHints),
                     [&](const char* hint) { return line.find(hint) != std::string::npos; }))
      continue;
    for (auto it = std::sregex_iterator(line.begin(), line.end(), kRead);
         it != std::sregex_iterator(); ++it) {
      for (size_t group = 1; group < it->size(); ++group) {
        if ((*it)[group].matched) names.insert((*it)[group].str() + (group == 6 ? "N" : ""));
      }
    }
  }
  return names;
}

Names SchemaAttributes() {
  Names names;
  for (const TagSchema& tag : TagSchemas()) {
    for (const AttributeSchema& attribute : tag.attributes) names.insert(attribute.name);
  }
  for (const VarFunctionSchema& function : VarFunctionSchemas()) {
    for (const AttributeSchema& attribute : function.attributes) names.insert(attribute.name);
  }
  return names;
}

TEST(TagSchema, DescribesEveryRegisteredTagAndNoOther) {
  Names described;
  for (const TagSchema& tag : TagSchemas()) {
    EXPECT_TRUE(described.insert(tag.name).second) << "described twice: " << tag.name;
    EXPECT_FALSE(tag.meaning.empty()) << tag.name;
    EXPECT_EQ(tag.example.rfind("[" + tag.name, 0), 0u) << tag.name << ": " << tag.example;
  }
  Names engine = RegisteredTags();
  engine.insert(kBuiltInTags.begin(), kBuiltInTags.end());
  EXPECT_EQ(Difference(engine, described), Names()) << "registered but not in the schema";
  EXPECT_EQ(Difference(described, engine), Names()) << "in the schema but not registered";
}

TEST(TagSchema, DescribesEveryVarFunctionAndNoOther) {
  VarFunctionTable table;
  AddTextFunctions(table);
  AddEncodingFunctions(table);
  AddSystemFunctions(table);
  AddFileFunctions(table);
  AddMessageFunctions(table);
  Names engine, described;
  for (const auto& entry : table) engine.insert(entry.first);
  for (const VarFunctionSchema& function : VarFunctionSchemas()) described.insert(function.name);
  EXPECT_EQ(Difference(engine, described), Names()) << "functions not in the schema";
  EXPECT_EQ(Difference(described, engine), Names()) << "in the schema but no function";
}

TEST(TagSchema, RequiredAttributesAreTheParsers) {
  for (const TagSchema& tag : TagSchemas()) {
    Names schema;
    for (const AttributeSchema& attribute : tag.attributes) {
      if (attribute.required) schema.insert(attribute.name);
    }
    const std::vector<std::string>& parser = RequiredAttributes(tag.name);
    EXPECT_EQ(schema, Names(parser.begin(), parser.end())) << tag.name;
    // An attribute the parser requires must be described at all.
    for (const std::string& name : parser)
      EXPECT_NE(FindAttributeSchema(tag, name), nullptr) << tag.name << " " << name;
  }
}

TEST(TagSchema, EveryAttributeAHandlerReadsIsDescribedAndEveryDescribedOneIsRead) {
  Names read, readByVarFunctions;
  for (const fs::path& file : HandlerSources()) {
    const Names names = AttributesRead(ReadText(file));
    read.insert(names.begin(), names.end());
    if (file.filename().string().rfind("Var", 0) == 0)
      readByVarFunctions.insert(names.begin(), names.end());
  }
  ASSERT_GT(read.size(), 100u) << "the source scan found too little; were the sources moved?";
  const Names described = SchemaAttributes();
  EXPECT_EQ(Difference(read, described), Names()) << "read by a handler, not in the schema";

  // Attributes only the parser checks count as read (the ignored `dir` of `direction`).
  Names readOrRequired = read;
  for (const TagSchema& tag : TagSchemas()) {
    for (const std::string& name : RequiredAttributes(tag.name)) readOrRequired.insert(name);
  }
  EXPECT_EQ(Difference(described, readOrRequired), Names()) << "in the schema, read by nothing";

  // The `var` functions read only the attributes their schema gives them.
  Names varAttributes;
  for (const VarFunctionSchema& function : VarFunctionSchemas()) {
    for (const AttributeSchema& attribute : function.attributes)
      varAttributes.insert(attribute.name);
  }
  for (const AttributeSchema& attribute : FindTagSchema("var")->attributes)
    varAttributes.insert(attribute.name);
  EXPECT_EQ(Difference(readByVarFunctions, varAttributes), Names());
}

// The tags a source file registers by a literal name (Register("lyc", ...)).
Names TagsRegisteredIn(const std::string& text) {
  static const std::string kRegister = "Register(\"";
  Names names;
  for (size_t at = text.find(kRegister); at != std::string::npos;
       at = text.find(kRegister, at + 1)) {
    const size_t begin = at + kRegister.size();
    const size_t end = text.find('"', begin);
    if (end != std::string::npos) names.insert(text.substr(begin, end - begin));
  }
  return names;
}

// Closer than the whole schema: an attribute read in a file that registers tags belongs to one of
// those tags (a handler's target attributes count for every tag that runs as a handler).
TEST(TagSchema, AttributesReadBesideTheirTagsBelongToThoseTags) {
  int filesChecked = 0;
  for (const fs::path& file : HandlerSources()) {
    const std::string text = ReadText(file);
    const Names tags = TagsRegisteredIn(text);
    if (tags.empty()) continue;
    ++filesChecked;
    for (const std::string& name : AttributesRead(text)) {
      const bool described = std::any_of(tags.begin(), tags.end(), [&](const std::string& tag) {
        const TagSchema* schema = FindTagSchema(tag);
        return schema && FindAttributeSchema(*schema, name);
      });
      EXPECT_TRUE(described) << file.filename() << " reads " << name
                             << ", which none of its tags describes";
    }
  }
  EXPECT_GT(filesChecked, 15);
}

TEST(TagSchema, TheScanFindsEachFormOfReading) {
  const Names found = AttributesRead(
      "const std::string& id = command.Get(\"id\");\n"
      "if (tag_.Has(\"varname_code\")) x = call.Flag(\"caps\") + call.Int(\"page\");\n"
      "const int t = AttrInt(command, \"time\"); ApplySwitch(command, \"allow\", rules.a);\n"
      "number(\"left\", &IDisplayObject::SetLeft); if (const auto* v = find(\"size\")) {}\n"
      "    {\"color\", &CTextProperty::color},\n"
      "Attribute(attributes, \"src\"); Numbered(\"key\", n);\n"
      "text.find(\"entire\"); config.GetString(\"ini.Width\");\n");
  EXPECT_EQ(found, (Names{"id", "varname_code", "caps", "page", "time", "allow", "left", "size",
                          "color", "src", "keyN"}));
}

// Each example is one valid tag as the parser reads it, with attributes its schema describes.
TEST(TagSchema, EveryExampleParsesAsItsTag) {
  for (const TagSchema& tag : TagSchemas()) {
    CSorbethParser parser(kUtf8);
    parser.Parse(tag.example);
    const std::vector<CScriptBlock>& records = parser.Records();
    ASSERT_FALSE(records.empty()) << tag.example;
    const CScriptBlock& command = records.front();
    EXPECT_EQ(command.kind, CScriptBlock::Tag) << tag.example << ": " << command.name;
    EXPECT_EQ(command.name, tag.name) << tag.example;
    if (tag.passesOthers || tag.name == "lua") continue;  // [lua] holds its block as "script"
    for (const auto& [name, value] : command.attributes) {
      // Numbered attributes (key0, header_value1) are described as keyN, header_valueN.
      const std::string numbered = name.substr(0, name.find_last_not_of("0123456789") + 1) + "N";
      EXPECT_TRUE(FindAttributeSchema(tag, name) || FindAttributeSchema(tag, numbered))
          << tag.example << ": " << name;
    }
  }
}

TEST(TagSchema, TheReferenceHoldsTheGeneratedText) {
  const fs::path path = SourceDir() / "docs" / "REFERENCE.md";
  std::string text = ReadText(path);
  const size_t begin = text.find(kBegin);
  const size_t end = text.find(kEnd);
  ASSERT_TRUE(begin != std::string::npos && end != std::string::npos && begin < end)
      << path << " lacks the markers of its generated section";
  const size_t from = begin + std::string(kBegin).size();
  const std::string expected = ReferenceText();
  if (text.compare(from, end - from, expected) == 0) return;
  if (std::getenv("SORBETH_UPDATE_REFERENCE")) {
    text.replace(from, end - from, expected);
    WriteFileBytes(path, text);
    GTEST_SKIP() << "rewrote the generated section of " << path;
  }
  ADD_FAILURE() << "docs/REFERENCE.md is not the schema's text. Run this test with "
                   "SORBETH_UPDATE_REFERENCE=1 to rewrite its generated section, or paste:\n"
                << expected;
}

}  // namespace
}  // namespace sorbeth::test
