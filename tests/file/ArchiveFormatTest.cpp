// The archive format: the four versions, executable wrappers, numbered parts, damaged indexes.
#include <algorithm>
#include <random>

#include "FileTestSupport.h"
#include "file/ArchiveKey.h"
#include "file/PackFile.h"

namespace sorbeth::test {
namespace {

using Wrapper = CPackWriter::Wrapper;

std::string Le32(uint32_t v) {
  std::string out;
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  return out;
}
std::string Str(const std::string& s) {
  return Le32(static_cast<uint32_t>(s.size())) + s;
}

const EntryList kEntries = {
    {"a.png", "lower-case a"},
    {"A.png", "UPPER-CASE A"},
    {"dir\\b.txt", "bee"},
    {"empty", ""},
};

struct FormatCase {
  int version;
  Wrapper wrapper;
};

class ArchiveFormat : public FileLayerTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(ArchiveFormat, EveryEntryReadsBackFromItsAbsoluteOffset) {
  const std::string archive = BuildArchive(kEntries, GetParam().version, GetParam().wrapper);
  Write("root.pfs", archive);
  if (GetParam().wrapper == Wrapper::kMzTail) {
    ASSERT_EQ(archive.substr(28, 4), Le32(0));  // the tail form leaves position 28 empty
  }

  CSorbethPackFile file;
  for (const auto& [name, bytes] : kEntries) {
    SCOPED_TRACE(name);
    ASSERT_FALSE(file.Open(name));
    EXPECT_EQ(file.GetArchiveName(), "root.pfs");
    EXPECT_EQ(file.GetSize(), static_cast<int64_t>(bytes.size()));
    EXPECT_EQ(ReadRest(file), bytes);
    // Offsets in the table are positions in the file, whatever the version stored.
    if (!bytes.empty()) {
      EXPECT_EQ(archive.substr(file.GetHeader().offset, bytes.size()), bytes);
    }
    EXPECT_EQ(file.GetHeader().name, GetParam().version >= 2 ? name : "");
  }
  std::vector<std::string> names;
  ASSERT_FALSE(file.ListEntries("root.pfs", names));
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"A.png", "a.png", "dir\\b.txt", "empty"}));
  EXPECT_TRUE(file.Open("a.PNG")) << "entry names are exact";
}

std::string FormatCaseName(const ::testing::TestParamInfo<FormatCase>& info) {
  static const char* const kWrappers[] = {"", "Mz28", "MzTail"};
  return "pf" + std::to_string(info.param.version) +
         kWrappers[static_cast<int>(info.param.wrapper)];
}

INSTANTIATE_TEST_SUITE_P(
    VersionsAndWrappers, ArchiveFormat,
    ::testing::Values(FormatCase{0, Wrapper::kNone}, FormatCase{1, Wrapper::kNone},
                      FormatCase{2, Wrapper::kNone}, FormatCase{3, Wrapper::kNone},
                      FormatCase{0, Wrapper::kMzHeader}, FormatCase{2, Wrapper::kMzHeader},
                      FormatCase{0, Wrapper::kMzTail}, FormatCase{2, Wrapper::kMzTail},
                      FormatCase{3, Wrapper::kMzTail}),
    FormatCaseName);

// Archives written by hand from the documented layout, independently of the writer.
TEST_F(FileLayerTest, HandWrittenIndexesOfEachVersionLoad) {
  const std::string data = "0123456789";
  // pf0 behind an executable header (base 32 in its last four bytes); offsets relative to it.
  std::string pf0 = "MZ" + std::string(30, '\0');
  std::string record = "x.txt" + std::string(255, '\0') + Le32(7 + 268) + Le32(4);
  pf0 += "pf0" + Le32(1) + record + data + Le32(32);
  // pf1: key table 0, count, then name, offset, size.
  std::string index1 = Le32(0) + Le32(1) + Str("x.txt");
  std::string pf1 = "pf1" + Le32(static_cast<uint32_t>(index1.size() + 8)) + index1;
  pf1 += Le32(static_cast<uint32_t>(pf1.size() + 8)) + Le32(4);  // the data follows the index
  pf1 += data;
  // pf2: the entry's header is a nested record with its own (empty) key table.
  const uint32_t pf2Data = 3 + 4 + 4 + 4 + (4 + 5) + 4 + (4 + (4 + 5) + 4 + 4);
  std::string nested = Le32(0) + Str("x.txt") + Le32(pf2Data) + Le32(4);
  std::string index2 = Le32(0) + Le32(1) + Str("x.txt") + Str(nested);
  std::string pf2 = "pf2" + Str(index2) + data;
  ASSERT_EQ(pf2.size(), pf2Data + data.size());
  // pf3: the same index XORed with the key, which cycles every 20 bytes.
  std::string index3 = index2;
  ASSERT_GT(index3.size(), 40u);
  for (size_t i = 0; i < index3.size(); ++i) index3[i] ^= kArchiveIndexKey[i % 20];
  std::string pf3 = "pf3" + Str(index3) + data;

  for (const auto& [name, bytes] : EntryList{{"v0", pf0}, {"v1", pf1}, {"v2", pf2}, {"v3", pf3}}) {
    SCOPED_TRACE(name);
    Write(name + ".pfs", bytes);
    CSorbethPackFile file;
    ASSERT_FALSE(file.Open(name + "/x.txt"));
    EXPECT_EQ(ReadRest(file), "0123") << "the entry is the four bytes at its offset";
  }
}

TEST_F(FileLayerTest, Pf0NameFieldWithoutNulTakesItsFull260Bytes) {
  const std::string longName(259, 'n');
  std::string archive = BuildArchive({{longName, "payload"}}, 0);
  ASSERT_EQ(archive[7 + 259], '\0');
  archive[7 + 259] = 'z';  // the field's terminating NUL becomes a name byte
  Write("root.pfs", archive);
  CSorbethPackFile file;
  std::vector<std::string> names;
  ASSERT_FALSE(file.ListEntries("root.pfs", names));
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(names[0], longName + "z");
  ASSERT_FALSE(file.Open(longName + "z"));
  EXPECT_EQ(ReadRest(file), "payload");
}

TEST_F(FileLayerTest, Pf0WithoutEntriesFailsOnceThenCountsAsLoaded) {
  Write("zero.pfs", "pf0" + Le32(0));
  CSorbethPackFile file;
  EXPECT_TRUE(file.LoadArchive("zero.pfs"));
  std::vector<std::string> names = {"untouched"};
  EXPECT_FALSE(file.ListEntries("zero.pfs", names));
  EXPECT_TRUE(names.empty());
}

TEST_F(FileLayerTest, MissingArchiveLeavesNoTraceAndIsTriedAgain) {
  CSorbethPackFile file;
  std::vector<std::string> names = {"untouched"};
  EXPECT_TRUE(file.ListEntries("later.pfs", names));
  EXPECT_EQ(names, std::vector<std::string>{"untouched"});
  EXPECT_EQ(CArchiveTable::Instance().Find("later.pfs"), nullptr);
  Write("later.pfs", BuildArchive({{"x", "1"}}));
  EXPECT_FALSE(file.ListEntries("later.pfs", names));
  EXPECT_EQ(names, std::vector<std::string>{"x"});
}

TEST_F(FileLayerTest, EmptyIndexLoadsWithoutEntries) {
  for (const char* magic : {"pf1", "pf2", "pf3"}) {
    Write(std::string(magic) + ".pfs", magic + Le32(0));
    CSorbethPackFile file;
    std::vector<std::string> names = {"untouched"};
    EXPECT_FALSE(file.ListEntries(std::string(magic) + ".pfs", names)) << magic;
    EXPECT_TRUE(names.empty()) << magic;
  }
}

TEST_F(FileLayerTest, UnknownMagicFailsOnceThenCountsAsLoaded) {
  Write("bad.pfs", "pf9" + Le32(0));
  Write("mz.pfs", "MZ" + std::string(26, '\0') + Le32(4000));  // base beyond the file
  CSorbethPackFile file;
  for (const char* path : {"bad.pfs", "mz.pfs"}) {
    EXPECT_TRUE(file.LoadArchive(path)) << path;
    EXPECT_FALSE(file.LoadArchive(path)) << path;
  }
}

// root.pfs.000 and root.pfs.002 override the archive in number order; the gap at 001 does not
// end the search. Each entry's bytes come from the file that supplied it.
TEST_F(FileLayerTest, NumberedPartsOverrideInNumberOrderAndAreReadFromThemselves) {
  Write("root.pfs", BuildArchive({{"a", "main a"}, {"b", "main b"}, {"c", "main c"}}));
  Write("root.pfs.000", BuildArchive({{"b", "part 0 b"}, {"c", "part 0 c"}}, 0));
  Write("root.pfs.002", BuildArchive({{"c", "part 2 c"}, {"d", "part 2 d"}}, 3, Wrapper::kMzTail));
  CSorbethPackFile file;
  for (const auto& [name, bytes] :
       EntryList{{"a", "main a"}, {"b", "part 0 b"}, {"c", "part 2 c"}, {"d", "part 2 d"}}) {
    ASSERT_FALSE(file.Open(name)) << name;
    EXPECT_EQ(ReadRest(file), bytes) << name;
    EXPECT_EQ(file.GetArchiveName(), "root.pfs") << name;
  }
  EXPECT_NE(CArchiveTable::Instance().Find("root.pfs.002"), nullptr);
  EXPECT_EQ(CArchiveTable::Instance().Find("root.pfs.001"), nullptr);

  // A part added later is found once the caches are cleared.
  Write("root.pfs.001", BuildArchive({{"a", "part 1 a"}, {"e", "part 1 e"}}));
  EXPECT_TRUE(file.Open("e"));
  ClearArchiveCaches();
  ASSERT_FALSE(file.Open("e"));
  EXPECT_EQ(ReadRest(file), "part 1 e");
  ASSERT_FALSE(file.Open("a"));
  EXPECT_EQ(ReadRest(file), "part 1 a");
}

// Every entry that a damaged archive still yields lies inside the file, and nothing reads past
// the index or allocates what the index merely claims.
void ExpectSaneArchive(const std::string& path, size_t fileSize) {
  CSorbethPackFile file;
  file.LoadArchive(path, true);  // parts are not needed here
  const CArchiveEntries* entries = CArchiveTable::Instance().Find(path);
  if (!entries) return;
  for (const auto& [name, entry] : *entries) {
    ASSERT_GE(entry.header.offset, 0);
    ASSERT_GE(entry.header.size, 0);
    ASSERT_LE(static_cast<size_t>(entry.header.offset) + entry.header.size, fileSize);
  }
}

struct DamageCase {
  const char* label;
  int version;
  size_t position;  // where the damage goes (from the start of the archive)
  std::string bytes;
  bool loads;
  size_t entries;  // entries left when it loads
};

TEST_F(FileLayerTest, DamagedIndexesYieldFewerEntriesOrFail) {
  const EntryList entries = {{"one", "11111"}, {"two", "22222"}};
  const std::string huge = Le32(0xFFFFFFF0u);
  const std::vector<DamageCase> cases = {
      {"pf0 count larger than the records", 0, 3, Le32(1000000), false, 2},
      {"pf0 offset outside the file", 0, 7 + 260, Le32(0x7FFFFF00), true, 1},
      {"pf0 negative size", 0, 7 + 264, Le32(0xFFFFFFFFu), true, 1},
      {"pf1 index length beyond the file", 1, 3, huge, true, 2},
      {"pf1 entry count beyond the index", 1, 11, huge, true, 2},
      {"pf1 name length beyond the index", 1, 15, huge, true, 0},
      {"pf2 key table count beyond the index", 2, 7, Le32(0x7FFFFFF0), true, 0},
      {"pf2 negative key table count (read as none)", 2, 7, huge, true, 2},
      {"pf2 nested record length beyond the index", 2, 7 + 8 + 7, huge, true, 0},
      {"pf2 index length beyond the file", 2, 3, huge, true, 2},
      {"pf3 index length beyond the file", 3, 3, huge, true, 2},
  };
  for (const DamageCase& c : cases) {
    SCOPED_TRACE(c.label);
    ClearArchiveCaches();
    std::string archive = BuildArchive(entries, c.version);
    archive.replace(c.position, c.bytes.size(), c.bytes);
    Write("damaged.pfs", archive);
    CSorbethPackFile file;
    std::vector<std::string> names;
    EXPECT_EQ(file.LoadArchive("damaged.pfs"), !c.loads);
    ASSERT_FALSE(file.ListEntries("damaged.pfs", names));
    EXPECT_EQ(names.size(), c.entries);
    ExpectSaneArchive("damaged.pfs", archive.size());
  }
}

// Every truncation and many random byte changes of an archive of each version: the reader must
// neither crash nor yield an entry outside the file (run under the sanitizers to see it).
TEST_F(FileLayerTest, TruncatedAndScrambledArchivesStayInsideTheirBytes) {
  const EntryList entries = {{"alpha", "aaaa"}, {"beta\\gamma", "bbbbbbbb"}, {"d", "d"}};
  std::mt19937 random(12345);
  for (int version = 0; version <= 3; ++version) {
    for (Wrapper wrapper : {Wrapper::kNone, Wrapper::kMzHeader}) {
      const std::string archive = BuildArchive(entries, version, wrapper);
      // pf0 records are 268 bytes of little interest each: a coarser step covers them.
      const size_t step = version == 0 ? 7 : 1;
      Write("t.pfs", archive);
      for (size_t length = archive.size(); length-- > 0;) {
        if (length % step != 0) continue;
        ClearArchiveCaches();
        std::filesystem::resize_file(dir_ / "t.pfs", length);
        ExpectSaneArchive("t.pfs", length);
      }
      for (int round = 0; round < 100; ++round) {
        std::string damaged = archive;
        for (int flips = 1 + round % 4; flips > 0; --flips) {
          damaged[random() % damaged.size()] = static_cast<char>(random());
        }
        ClearArchiveCaches();
        Write("t.pfs", damaged);
        ExpectSaneArchive("t.pfs", damaged.size());
      }
    }
  }
}

}  // namespace
}  // namespace sorbeth::test
