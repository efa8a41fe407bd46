/*
 * Validates the start-up settings and the boot scenario before the window opens, collecting every
 * problem as an English line in the fatal or the warning list rather than stopping at the first.
 * CheckSettings reads the configuration section: the screen sides must parse as whole numbers in
 * range, and BOOT must not be empty. An unknown CHARSET or a negative SURFACE_CACHE_SIZE only
 * warns. CheckBootFile tries the name as given and with .iet. When neither reads, WhyMissing
 * inspects the disk and the root archive to tell a folder, an unreadable or damaged archive, or
 * plain absence apart.
 */
#include "app/StartChecks.h"

#include <cctype>
#include <filesystem>

#include "app/Configuration.h"
#include "base/Numbers.h"
#include "file/ArchiveTable.h"
#include "file/DiskFiles.h"
#include "file/GameFile.h"

namespace sorbeth {

namespace {

constexpr const char* kBootExtension = ".iet";  // added when the boot name has none

// A whole number as system.ini's reader takes it: optional blanks and sign, digits, then the end
// or a blank (a comment may follow, as "1280 ; wide").
bool IsWholeNumber(const std::string& value) {
  // Example " +12 ; wide": i lands on '+' and steps past it, two digits follow, then a blank, so
  // the value is whole; "12px" stops at 'p' and fails, and "+" alone has no digits.
  size_t i = value.find_first_not_of(" \t");
  if (i == std::string::npos) return false;
  if (value[i] == '-' || value[i] == '+') ++i;
  const size_t digits = i;
  while (i < value.size() && std::isdigit(static_cast<unsigned char>(value[i]))) ++i;
  // Ten or more digits are refused outright; nine digits are at most 999999999, which fits an int.
  if (i == digits || i - digits > 9) return false;  // no digits, or past what an int holds
  return i == value.size() || value[i] == ' ' || value[i] == '\t';
}

void CheckScreenSide(const CIni& ini, const char* key, CStartProblems& problems) {
  const std::string value = ini.ReadString(kConfigurationSection, key, "");
  // An absent or empty key keeps the default and is not checked.
  if (value.empty()) return;  // the default
  const int side = Atoi(value);
  // Both tests are needed: IsWholeNumber refuses trailing text such as "12px", whatever Atoi makes
  // of it, and the range refuses 0, negatives and anything above kMaxScreenSide.
  if (IsWholeNumber(value) && side >= 1 && side <= kMaxScreenSide) return;
  problems.fatal.push_back(std::string(key) + "=" + value +
                           " in system.ini is not a screen size: a whole number of pixels from 1 "
                           "to " + std::to_string(kMaxScreenSide) + " is needed");
}

bool IsKnownCharset(const std::string& value) {
  std::string lower = value;
  // The comparison ignores case, so "UTF-8" and "SJIS" match the list.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const char* name : {"utf-8", "shift_jis", "shift-jis", "sjis", "cp932", "windows-31j"}) {
    if (lower == name) return true;
  }
  return false;
}

// Why `name` is not a readable game file.
std::string WhyMissing(const std::string& name, const std::string& rootArchive) {
  std::error_code error;
  // Both names that CheckBootFile tries are checked; the error_code overload keeps is_directory
  // from throwing.
  for (const std::string& candidate : {name, name + kBootExtension}) {
    if (std::filesystem::is_directory(ToDiskSeparators(candidate), error)) {
      return candidate + " in the game folder is a folder, not a file";
    }
  }
  // Without a .pfs archive the root archive is the executable, which may carry one appended.
  const std::filesystem::path archivePath(rootArchive);
  std::string extension = archivePath.extension().string();
  // Lowered first, so "DATA.PFS" also counts as a pack file.
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const bool isPackFile = extension == ".pfs";
  const std::string archiveName = archivePath.filename().string();
  const CArchiveCheck archive = CheckArchive(rootArchive);
  // Reported only for a .pfs root; an executable with no appended archive falls through to the
  // plain message at the end.
  if (archive.opened && isPackFile && !archive.isArchive) {
    return name + " is not in the game folder, and " + archiveName +
           " is not an archive that can be read";
  }
  // Checked before the general archive case, so a damaged index is not reported as the file merely
  // being absent.
  if (archive.opened && archive.isArchive && archive.damaged) {
    return name + " is not in the game folder, and the index of the archive " + archiveName +
           " is damaged (" + std::to_string(archive.entries) + " entries could be read)";
  }
  if (archive.opened && archive.isArchive) {
    return name + " is neither in the game folder nor in the archive " + archiveName;
  }
  // Also reached when the root archive could not be opened at all.
  return name + " is not in the game folder";
}

bool IsReadableGameFile(const std::string& name) {
  std::string bytes;
  // ReadGameFile reports failure with true, so the negation is true when the bytes were read.
  return !ReadGameFile(name, bytes);
}

}  // namespace

CStartProblems CheckSettings(const CIni& ini, bool found) {
  CStartProblems problems;
  // A missing file adds only this warning; the checks below still run.
  if (!found) {
    problems.warnings.push_back(
        "there is no system.ini in the game folder: every setting keeps its default");
  }
  CheckScreenSide(ini, "WIDTH", problems);
  CheckScreenSide(ini, "HEIGHT", problems);
  // With "main.iet" as the default, only a BOOT set to nothing gives an empty name.
  const std::string boot = ini.ReadString(kConfigurationSection, "BOOT", "main.iet");
  if (boot.empty()) problems.fatal.push_back("BOOT in system.ini names no boot scenario");
  const std::string charset = ini.ReadString(kConfigurationSection, "CHARSET", "");
  if (!charset.empty() && !IsKnownCharset(charset)) {
    problems.warnings.push_back("CHARSET=" + charset +
                                " in system.ini names no known encoding: the scenarios are read "
                                "as Shift_JIS (UTF-8 text needs CHARSET=UTF-8)");
  }
  const std::string cache = ini.ReadString(kConfigurationSection, "SURFACE_CACHE_SIZE", "");
  // Only a negative value warns; text that is not a number gets no line here.
  if (!cache.empty() && Atoi(cache) < 0) {
    problems.warnings.push_back("SURFACE_CACHE_SIZE=" + cache +
                                " in system.ini is negative: it is read as 0");
  }
  return problems;
}

void CheckBootFile(const std::string& boot, const std::string& rootArchive,
                   CStartProblems& problems) {
  // An empty name is skipped because CheckSettings already reports it; otherwise, for example,
  // BOOT=start tries "start" and then "start.iet".
  if (!boot.empty() && !IsReadableGameFile(boot) && !IsReadableGameFile(boot + kBootExtension)) {
    problems.fatal.push_back("the boot scenario cannot be read: " + WhyMissing(boot, rootArchive));
  }
}

}  // namespace sorbeth
