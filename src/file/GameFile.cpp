/*
 * Reads a whole game file through CSorbethPackFile, loose or archived. It sizes the buffer from
 * GetSize and fails on a short read. On failure `bytes` is left unchanged.
 */
#include "file/GameFile.h"

#include "file/PackFile.h"

namespace sorbeth {

bool ReadGameFile(const std::string& name, std::string& bytes) {
  CSorbethPackFile file;
  if (file.Open(name)) return true;
  const int64_t size = file.GetSize();
  if (size < 0) return true;
  std::string data(static_cast<size_t>(size), '\0');
  if (file.Read(data.data(), data.size()) != data.size()) return true;
  bytes = std::move(data);
  return false;
}

}  // namespace sorbeth
