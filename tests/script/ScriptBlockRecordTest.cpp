// The saved form of a scenario command: kind, line, name and attributes under keys 1 to 4.
#include <gtest/gtest.h>

#include "support/TestSupport.h"

#include "base/RecordStream.h"
#include "script/ScriptBlock.h"

namespace sorbeth {
namespace {

using test::Bytes;

TEST(ScriptBlockRecord, HasTheDocumentedBytes) {
  CScriptBlock block(CScriptBlock::Tag, 7, "ab", {{"k", "v"}});
  CRecordStream out;
  block.Serialize(out);
  out.Finish();
  EXPECT_EQ(out.Bytes(), Bytes({4, 0, 0, 0,                  // four keys
                                1, 0, 0, 0, 36,  0,   0, 0,  // kind
                                2, 0, 0, 0, 40,  0,   0, 0,  // line
                                3, 0, 0, 0, 44,  0,   0, 0,  // name
                                4, 0, 0, 0, 50,  0,   0, 0,  // attributes
                                2, 0, 0, 0, 7,   0,   0, 0,  // Tag, line 7
                                2, 0, 0, 0, 'a', 'b',        // "ab"
                                1, 0, 0, 0, 1,   0,   0, 0, 'k', 1, 0, 0, 0, 'v'}));
}

TEST(ScriptBlockRecord, ReadsBackAndKeepsMissingFields) {
  CScriptBlock block(CScriptBlock::Error, -3, std::string("x\0y", 3), {{"b", ""}, {"a", "1"}});
  CRecordStream out;
  block.Serialize(out);
  out.Finish();
  CRecordStream in;
  in.Load(out.Bytes().data(), out.Bytes().size());
  CScriptBlock copy;
  copy.Deserialize(in);
  EXPECT_EQ(copy, block);

  // A record with only the name: the rest keeps the values of a new command.
  CRecordStream partial;
  partial.Write(CScriptBlock::kKeyName, std::string("r"));
  partial.Finish();
  CRecordStream partialIn;
  partialIn.Load(partial.Bytes().data(), partial.Bytes().size());
  CScriptBlock fresh;
  fresh.Deserialize(partialIn);
  EXPECT_EQ(fresh, CScriptBlock(CScriptBlock::Tag, 0, "r"));
}

TEST(ScriptBlockRecord, AbsentAttributesReadAsEmpty) {
  CScriptBlock block(CScriptBlock::Tag, 1, "t", {{"a", "1"}});
  EXPECT_TRUE(block.Has("a"));
  EXPECT_FALSE(block.Has("b"));
  EXPECT_EQ(block.Get("a"), "1");
  EXPECT_EQ(block.Get("b"), "");
  EXPECT_EQ(CScriptBlock().kind, CScriptBlock::Tag);
}

}  // namespace
}  // namespace sorbeth
