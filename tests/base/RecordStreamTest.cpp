/*
 * Round-trips values through CRecordStream and pins its byte layout: a keyed record starts with a
 * little-endian int32 count and a table of (key, offset) int32 pairs, and the field data follows
 * at those offsets. Key 0 fields get no table entry and are read back in write order. Reads check
 * offsets, counts and lengths against the loaded data. Whatever does not decode whole sets
 * Damaged() and may leave the target unchanged, partial or empty, while an absent key is no
 * damage. Read returns false for a field it decoded, and true for one that is absent or damaged.
 */
#include "base/RecordStream.h"

#include <gtest/gtest.h>

#include "support/TestSupport.h"

namespace sorbeth {
namespace {

using test::Bytes;

// Serializes its two fields under keys 1 and 2, so a stream holds it as a nested keyed record;
// operator== lets the round-trip checks compare whole vectors of points.
struct CPoint : ISerializable {
  int32_t x = 0;
  std::string label;
  void Serialize(CRecordStream& out) const override {
    out.Write(1, x);
    out.Write(2, label);
  }
  void Deserialize(CRecordStream& in) override {
    in.Read(1, x);
    in.Read(2, label);
  }
  bool operator==(const CPoint& o) const { return x == o.x && label == o.label; }
};

TEST(RecordStream, KeyedFieldsHaveTheDocumentedBytes) {
  CRecordStream out;
  out.Write(1, int32_t{7});
  out.Write(3, std::string("ab"));
  // Offsets count from the record's first byte: 4 bytes of count plus two 8-byte entries put the
  // int at 20, the string's length prefix at 24 and its characters at 28.
  out.Finish();
  // count 2; (1, 20); (3, 24); int 7; length 2, "ab"
  EXPECT_EQ(out.Bytes(), Bytes({2, 0,  0, 0, 1, 0, 0, 0, 20, 0, 0, 0, 3, 0,   0,
                                0, 24, 0, 0, 0, 7, 0, 0, 0,  2, 0, 0, 0, 'a', 'b'}));

  CRecordStream in;
  in.Load(out.Bytes().data(), out.Bytes().size());
  std::string s;
  int32_t i = 0, untouched = 99;
  // Keys are looked up in the table, so reading key 3 before key 1 still finds both fields.
  EXPECT_FALSE(in.Read(3, s));
  EXPECT_FALSE(in.Read(1, i));
  EXPECT_TRUE(in.Read(2, untouched));  // no such key: the target keeps its value
  EXPECT_EQ(s, "ab");
  EXPECT_EQ(i, 7);
  EXPECT_EQ(untouched, 99);
}

TEST(RecordStream, KeyZeroFieldsAreReadInSequence) {
  CRecordStream out;
  // Key 0 adds no table entry, so the count stays 0 and the three fields lie back to back right
  // after it.
  out.Write(0, int32_t{-5});
  out.Write(0, true);
  out.Write(0, std::string("xyz"));
  out.Finish();
  EXPECT_EQ(out.Bytes().substr(0, 4), Bytes({0, 0, 0, 0}));

  CRecordStream in;
  in.Load(out.Bytes().data(), out.Bytes().size());
  int32_t i = 0;
  bool b = false;
  std::string s;
  // Each key-0 read takes the next field in sequence, so these reads must come in write order.
  in.Read(0, i);
  in.Read(0, b);
  in.Read(0, s);
  EXPECT_EQ(i, -5);
  EXPECT_TRUE(b);
  EXPECT_EQ(s, "xyz");
}

TEST(RecordStream, UnkeyedRecordHasNoTable) {
  // false makes an unkeyed record: no count, no table, and the key passed to Write is not stored,
  // which leaves only the int's four bytes.
  CRecordStream out(false);
  out.Write(5, int32_t{1});
  out.Finish();
  EXPECT_EQ(out.Bytes(), Bytes({1, 0, 0, 0}));
}

TEST(RecordStream, NestedRecordsAndContainersRoundTrip) {
  std::vector<CPoint> points(2);
  points[0].x = 1;
  points[0].label = "one";
  points[1].x = -2;
  std::map<std::string, int32_t> map{{"b", 2}, {"a", 1}};
  std::set<int32_t> set{3, 1, 2};
  std::list<std::string> list{"p", "q"};
  std::deque<bool> deque{true, false};
  std::queue<int32_t> queue;
  queue.push(4);
  queue.push(5);
  std::stack<int32_t> stack;
  stack.push(6);
  stack.push(7);

  CRecordStream out;
  out.Write(1, points);
  out.Write(2, map);
  out.Write(3, set);
  out.Write(4, list);
  out.Write(5, deque);
  out.Write(6, queue);
  out.Write(7, stack);
  out.Write(8, points[0]);
  out.Finish();

  CRecordStream in;
  in.Load(out.Bytes().data(), out.Bytes().size());
  std::vector<CPoint> points2;
  std::map<std::string, int32_t> map2;
  std::set<int32_t> set2;
  std::list<std::string> list2;
  std::deque<bool> deque2;
  std::queue<int32_t> queue2;
  std::stack<int32_t> stack2;
  CPoint single;
  in.Read(1, points2);
  in.Read(2, map2);
  in.Read(3, set2);
  in.Read(4, list2);
  in.Read(5, deque2);
  in.Read(6, queue2);
  in.Read(7, stack2);
  in.Read(8, single);
  EXPECT_EQ(points2, points);
  EXPECT_EQ(map2, map);
  EXPECT_EQ(set2, set);
  EXPECT_EQ(list2, list);
  EXPECT_EQ(deque2, deque);
  // std::queue and std::stack compare their underlying containers, so these checks also prove that
  // element order survives.
  EXPECT_EQ(queue2, queue);
  EXPECT_EQ(stack2, stack);
  EXPECT_EQ(single, points[0]);
}

TEST(RecordStream, MapAndSetAreWrittenInAscendingOrder) {
  CRecordStream out;
  // Inserted as 2 then 1 but written as 1 then 2: after the record's 0 count come the map's count
  // 2, then each int32 key followed by its bool as one byte (1 with 0, then 2 with 1).
  out.Write(0, std::map<int32_t, bool>{{2, true}, {1, false}});
  out.Finish();
  EXPECT_EQ(out.Bytes(), Bytes({0, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 0, 2, 0, 0, 0, 1}));
}

TEST(RecordStream, NestedRecordCanBeSkippedByLength) {
  CPoint p;
  p.x = 3;
  CRecordStream out;
  out.Write(0, p);
  out.Write(0, int32_t{42});
  out.Finish();

  // A reader that does not know the nested class reads its length and jumps over it.
  CRecordStream in;
  in.Load(out.Bytes().data(), out.Bytes().size());
  int32_t length = 0;
  // The nested point was written as an int32 length before its record, so reading that length and
  // advancing the position by it lands exactly on 42.
  in.Read(0, length);
  in.Stream().SetPosition(in.Stream().Position() + length);
  int32_t after = 0;
  in.Read(0, after);
  EXPECT_EQ(after, 42);
}

TEST(RecordStream, TruncatedDataKeepsPreviousValues) {
  CRecordStream out;
  out.Write(1, int32_t{7});
  out.Write(2, std::string("hello"));
  out.Write(3, int32_t{9});
  out.Finish();
  std::string bytes(out.Bytes());

  struct Case {
    size_t cut;
    int32_t first;
    std::string second;
    int32_t third;
  };
  // Header is 4 + 3 * 8 = 28 bytes; 7 at 28, string length at 32, "hello" at 36, 9 at 41.
  // Every cut marks the record damaged; the whole record does not.
  const Case cases[] = {
      {45, 7, "hello", 9},
      {44, 7, "hello", -1},               // the last int is cut
      {40, 7, std::string(5, '\0'), -1},  // string length present, bytes missing
      {30, -1, "keep", -1},               // the first int is cut
      {10, -1, "keep", -1},               // the key table itself is cut
      {0, -1, "keep", -1},
  };
  // Loading only the first cut bytes makes every field that ends past the cut fail to decode. At
  // 40, the table and the string's length 5 at 32 fit but bytes 36 to 40 do not, and the string
  // takes length 5 with NUL bytes. At 30, the int at 28 needs bytes up to 31.
  for (const Case& c : cases) {
    CRecordStream in;
    in.Load(bytes.data(), c.cut);
    int32_t first = -1, third = -1;
    std::string second = "keep";
    in.Read(1, first);
    in.Read(2, second);
    in.Read(3, third);
    EXPECT_EQ(first, c.first) << "cut at " << c.cut;
    EXPECT_EQ(second, c.second) << "cut at " << c.cut;
    EXPECT_EQ(third, c.third) << "cut at " << c.cut;
    // Damaged holds for every length short of the full 45 bytes, even at 44 where two of the three
    // fields decoded.
    EXPECT_EQ(in.Damaged(), c.cut != bytes.size()) << "cut at " << c.cut;
  }
}

TEST(RecordStream, DamageIsWhatDoesNotDecodeWholeNotWhatIsMissing) {
  CPoint written;
  written.x = 5;
  written.label = "in";
  CRecordStream out;
  out.Write(1, written);
  out.Write(2, std::vector<int32_t>{1, 2});
  out.Finish();
  const std::string good(out.Bytes());
  // Header 4 + 2 * 8 = 20; the point's length at 20, its record at 24 (its own table of two
  // entries: 20 bytes, then 5 at 44, the label's length at 48); the list's count at 54.
  auto with = [&good](size_t at, std::string bytes) {
    // Overwrites bytes in place from offset at, keeping the total size, so each case changes
    // exactly one value.
    std::string changed = good;
    changed.replace(at, bytes.size(), bytes);
    return changed;
  };
  struct Case {
    const char* name;
    std::string bytes;
    bool damaged;
  };
  const Case cases[] = {
      {"whole", good, false},
      {"a key the reader does not ask for is no damage", with(4, Bytes({9})), false},
      {"a table entry before the table's end", with(8, Bytes({4, 0, 0, 0})), true},
      {"a table entry past the data", with(16, Bytes({100, 0, 0, 0})), true},
      {"a negative count", with(54, Bytes({-1, -1, -1, -1})), true},
      {"a count beyond the data", with(54, Bytes({3, 0, 0, 0})), true},
      {"the nested record's own table is cut", with(20, Bytes({8, 0, 0, 0})), true},
      {"a nested field runs past its record", with(48, Bytes({9, 0, 0, 0})), true},
      {"a nested length beyond the data", with(20, Bytes({-1, -1, -1, 0x7f})), true},
  };
  // Setting byte 4, the first entry's key, from 1 to 9 only hides the point, which stays default.
  // The label length 9 at 48 would end at 61: inside the 66-byte data but past the point's record,
  // which spans 24 to 54. A nested length of 8 is shorter than that record's own 20-byte table.
  for (const Case& c : cases) {
    CRecordStream in;
    in.Load(c.bytes.data(), c.bytes.size());
    CPoint point;
    std::vector<int32_t> list;
    in.Read(1, point);
    in.Read(2, list);
    EXPECT_EQ(in.Damaged(), c.damaged) << c.name;
  }
}

TEST(RecordStream, HostileCountsAndLengthsDoNotAllocateOrLoop) {
  // A list count of 0x7fffffff followed by a single element.
  std::string listBytes = Bytes({0, 0, 0, 0, -1, -1, -1, 0x7f, 1, 0, 0, 0});
  CRecordStream listIn;
  listIn.Load(listBytes.data(), listBytes.size());
  std::vector<int32_t> list;
  // The count claims 0x7fffffff elements but only one follows. The reader keeps that one element
  // and reports damage, without allocating or looping for the full count.
  EXPECT_TRUE(listIn.Read(0, list));
  EXPECT_EQ(list, std::vector<int32_t>{1});
  EXPECT_TRUE(listIn.Damaged());

  // A string length of 2 GiB.
  std::string stringBytes = Bytes({0, 0, 0, 0, -1, -1, -1, 0x7f, 'a'});
  CRecordStream stringIn;
  stringIn.Load(stringBytes.data(), stringBytes.size());
  std::string s = "keep";
  EXPECT_TRUE(stringIn.Read(0, s));
  // A length beyond the data leaves the string empty: neither the old "keep" nor the one byte
  // present.
  EXPECT_TRUE(s.empty());
  EXPECT_TRUE(stringIn.Damaged());
}

}  // namespace
}  // namespace sorbeth
