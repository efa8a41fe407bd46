// The `var` functions about files: whether one exists, when it was written, its CRC-32.
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <vector>

#include "base/TextEncoding.h"
#include "engine/Sorbeth.h"
#include "file/DiskFiles.h"
#include "file/PackFile.h"
#include "script/ScriptParser.h"
#include "tags/script/VarFunctions.h"

namespace sorbeth {

namespace {

// A game file (loose or in an archive) relative to the game folder; with `save`, a file of the
// save folder (save data never lives in archives).
void FileExist(const CVarCall& call) {
  const std::string& file = call.Get("file");
  bool exists = false;
  if (call.Flag("save")) {
    exists =
        OpenDiskFileForReading(JoinDiskPath(call.Engine().Setup().saveDataPath, file)) != nullptr;
  } else {
    CSorbethPackFile pack;
    exists = !file.empty() && !pack.Open(file);
  }
  call.SetInt(exists ? 1 : 0);
}

void FileUpdateTime(const CVarCall& call) {
  std::string diskPath;
  FileStream stream = OpenDiskFileForReading(
      JoinDiskPath(call.Engine().Setup().saveDataPath, call.Get("file")), &diskPath);
  std::error_code error;
  const auto written = stream ? std::filesystem::last_write_time(diskPath, error)
                              : std::filesystem::file_time_type();
  if (!stream || error) {
    call.SetString(call.Get("noexist"));
    return;
  }
  const std::time_t seconds = std::chrono::system_clock::to_time_t(
      std::chrono::time_point_cast<std::chrono::system_clock::duration>(
          std::chrono::file_clock::to_sys(written)));
  std::tm local{};
  localtime_r(&seconds, &local);
  const CDateTime time{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                       local.tm_hour,        local.tm_min,     local.tm_sec};
  const std::string& format = call.Get("format");
  call.SetString(FormatFileTime(format.empty() ? "yyyy/MM/dd hh:mm:ss" : format, time,
                                call.Engine().Encoding() == kShiftJis));
}

// The IEEE 802.3 CRC of zlib over the disk file (archives are not consulted), read a megabyte at
// a time.
void FileCrc(const CVarCall& call) {
  FileStream stream = OpenDiskFileForReading(call.Get("file"));
  if (!stream) {
    call.SetString("");
    return;
  }
  std::vector<unsigned char> buffer(1048576);
  uLong crc = crc32(0L, Z_NULL, 0);
  size_t read = 0;
  while ((read = std::fread(buffer.data(), 1, buffer.size(), stream.get())) > 0) {
    crc = crc32(crc, buffer.data(), static_cast<uInt>(read));
  }
  char text[16];
  const char* format = call.Flag("caps") ? (call.Flag("zerox") ? "0x%lX" : "%lX")
                                         : (call.Flag("zerox") ? "0x%lx" : "%lx");
  std::snprintf(text, sizeof(text), format, static_cast<unsigned long>(crc));
  call.SetString(text);
}

// Replaces every occurrence of `pattern` by `value`, except one that would begin on the second
// byte of a Shift_JIS character (when the text is Shift_JIS).
std::string ReplaceAll(const std::string& text, std::string_view pattern, std::string_view value,
                       bool shiftJis) {
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    if (text.compare(i, pattern.size(), pattern) == 0) {
      out += value;
      i += pattern.size();
      continue;
    }
    size_t length = shiftJis ? CharacterLength(kShiftJis, static_cast<unsigned char>(text[i])) : 1;
    length = std::min(std::max<size_t>(length, 1), text.size() - i);
    out.append(text, i, length);
    i += length;
  }
  return out;
}

bool Contains(const std::string& text, std::string_view pattern, bool shiftJis) {
  return ReplaceAll(text, pattern, "\x01", shiftJis) != text;
}

}  // namespace

// "yyyy" is the year, or else "yy" the year's last two digits; then "MM" or else "M" the month,
// "dd"/"d" the day, "hh"/"h" the hour (0-23), "mm"/"m" the minute and "ss"/"s" the second, each
// applied to the result of the ones before.
std::string FormatFileTime(std::string_view format, const CDateTime& time, bool shiftJis) {
  std::string text(format);
  auto two = [](int value) {
    char digits[16];
    std::snprintf(digits, sizeof(digits), "%02d", value);
    return std::string(digits);
  };
  if (Contains(text, "yyyy", shiftJis)) {
    text = ReplaceAll(text, "yyyy", std::to_string(time.year), shiftJis);
  } else {
    text = ReplaceAll(text, "yy", two(time.year % 100), shiftJis);
  }
  const std::pair<const char*, int> fields[] = {{"MM", time.month},
                                                {"dd", time.day},
                                                {"hh", time.hour},
                                                {"mm", time.minute},
                                                {"ss", time.second}};
  for (const auto& [pattern, value] : fields) {
    if (Contains(text, pattern, shiftJis)) {
      text = ReplaceAll(text, pattern, two(value), shiftJis);
    } else {
      text = ReplaceAll(text, std::string_view(pattern, 1), std::to_string(value), shiftJis);
    }
  }
  return text;
}

void AddFileFunctions(VarFunctionTable& table) {
  table["file_exist"] = FileExist;
  table["file_update_time"] = FileUpdateTime;
  table["file_crc"] = FileCrc;
}

}  // namespace sorbeth
