/*
 * Splits a path at its last separator byte into directory, file name, base name and extension. It
 * also parses a URL into scheme, host, port, path and query, with the path normalised. Only
 * Normalise walks whole characters in the object's encoding; the getters search for raw bytes.
 */
#include "file/FileName.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "base/Numbers.h"

namespace sorbeth {

std::string CFileName::GetDirectory() const {
  size_t last = path_.rfind(separator_);
  // For "a\b\c.txt" the directory is "a\b".
  return last == std::string::npos ? std::string() : path_.substr(0, last);
}

std::string CFileName::GetDirectoryWithSeparator() const {
  std::string directory = GetDirectory();
  if (!directory.empty()) directory += separator_;
  return directory;
}

std::string CFileName::GetFileName() const {
  size_t last = path_.rfind(separator_);
  return last == std::string::npos ? path_ : path_.substr(last + 1);
}

std::string CFileName::GetBaseName() const {
  std::string name = GetFileName();
  // The dot is searched only in the file name, so for "d.x\file" the base name is "file".
  size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string CFileName::GetExtension() const {
  std::string name = GetFileName();
  size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

std::string CFileName::GetPathWithoutExtension() const {
  return GetDirectoryWithSeparator() + GetBaseName();
}

size_t CFileName::CharacterLength(unsigned char lead) const {
  // Only these encodings have multi-byte characters; any other value counts every byte as one
  // character.
  switch (encoding_) {
    case kShiftJis:
    case kEucJp:
    case kUtf8:
      return sorbeth::CharacterLength(static_cast<TextEncoding>(encoding_), lead);
    default:
      return 1;
  }
}

CUrl::CUrl(const std::string& text, int encoding) : CFileName(text, '/', encoding) {
  size_t hostStart = 0;
  std::string scheme;
  if (size_t mark = text.find("://"); mark != std::string::npos) {
    hostStart = mark + 3;
    scheme = text.substr(0, hostStart);
  }
  const size_t slash = text.find('/', hostStart);
  if (slash == std::string::npos) return;  // the whole text stays the path
  scheme_ = std::move(scheme);
  host_ = text.substr(hostStart, slash - hostStart);
  // "h:80" gives host "h" and port text "80".
  if (size_t colon = host_.find(':'); colon != std::string::npos) {
    port_ = host_.substr(colon + 1);
    host_.resize(colon);
  }
  std::string path;
  // The "?" is searched only from the path's slash on; query_ keeps the "?".
  if (size_t question = text.find('?', slash); question != std::string::npos) {
    path = text.substr(slash, question - slash);
    query_ = text.substr(question);
  } else {
    path = text.substr(slash);
  }
  // The path always starts with "/" here, so Normalise treats it as rooted.
  path_ = Normalise(path);
}

std::string CUrl::Normalise(const std::string& path) const {
  // Components are split at "/" between whole characters; the text before a leading "/" is an
  // empty first component standing for the root.
  std::vector<std::string> parts;
  std::string current;
  bool trailingSlash = false;
  for (size_t i = 0; i < path.size();) {
    // This ends true only when the last byte is "/"; a "/" byte inside a multi-byte character is
    // never seen here because i always steps over whole characters.
    trailingSlash = path[i] == '/';
    if (trailingSlash) {
      parts.push_back(std::move(current));
      current.clear();
      ++i;
      continue;
    }
    // The clamp keeps a truncated last character from reading past the end of the text.
    size_t length = std::min(CharacterLength(static_cast<unsigned char>(path[i])), path.size() - i);
    current.append(path, i, length);
    i += length;
  }
  // A trailing "/" adds no empty last component; it is appended again after the join.
  if (!trailingSlash) parts.push_back(std::move(current));

  std::vector<std::string> kept;
  const bool rooted = !path.empty() && path.front() == '/';
  for (size_t i = 0; i < parts.size(); ++i) {
    if (parts[i] == ".") continue;
    if (parts[i] == "..") {
      // The empty component of a leading "/" is the root: ".." cannot climb above it.
      if (!kept.empty() && !(rooted && kept.size() == 1)) kept.pop_back();
      continue;
    }
    kept.push_back(parts[i]);
  }
  std::string out;
  for (size_t i = 0; i < kept.size(); ++i) {
    if (i > 0) out += '/';
    out += kept[i];
  }
  if (trailingSlash) out += '/';
  // "/." keeps only the root component, which joins to "", so the result is "/".
  if (rooted && out.empty()) out = "/";
  return out;
}

int CUrl::GetPort() const {
  // Without port text the result is 0, and Atoi is not called.
  return port_.empty() ? 0 : Atoi(port_);
}

std::string CUrl::GetQuery(bool dropMark) const {
  return dropMark && !query_.empty() ? query_.substr(1) : query_;
}

}  // namespace sorbeth
