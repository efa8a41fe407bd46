// Shared set-up of the file layer tests: a fresh working directory and fresh process-wide archive
// state for every test, and archives built in memory by the archive writer.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "file/ArchiveTable.h"
#include "file/File.h"
#include "file/PackWriter.h"
#include "support/TestSupport.h"

namespace sorbeth::test {

using EntryList = std::vector<std::pair<std::string, std::string>>;

inline std::string BuildArchive(const EntryList& entries, int version = 2,
                                CPackWriter::Wrapper wrapper = CPackWriter::Wrapper::kNone) {
  CPackWriter writer;
  writer.SetVersion(version);
  writer.SetWrapper(wrapper);
  for (const auto& [name, bytes] : entries) writer.AddData(name, bytes);
  std::string out, error;
  EXPECT_FALSE(writer.Build(out, error)) << error;
  return out;
}

// Reads everything from the file's current position.
inline std::string ReadRest(CFile& file) {
  std::string out;
  char buffer[4096];
  while (size_t got = file.Read(buffer, sizeof(buffer))) out.append(buffer, got);
  return out;
}

class FileLayerTest : public ::testing::Test {
 protected:
  FileLayerTest() : cwd_(dir_.Path()) { ResetArchiveState(); }
  ~FileLayerTest() override { ResetArchiveState(); }

  static void ResetArchiveState() {
    ClearArchiveCaches();
    SetRootArchivePath("root.pfs");
  }

  void Write(const std::string& name, const std::string& bytes) {
    WriteFileBytes(dir_ / name, bytes);
  }
  std::string Read(const std::string& name) { return ReadFileBytes(dir_ / name); }

  CTempDir dir_;
  CWorkingDir cwd_;
};

}  // namespace sorbeth::test
