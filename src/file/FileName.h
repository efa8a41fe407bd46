// Path helpers: a file name split at its separator, and a URL.
#pragma once

#include <string>

#include "base/TextCodec.h"

namespace sorbeth {

// A path with its separator (`\` unless told) and the text encoding used where the path is split
// into characters. The "last separator" is the last occurrence of the separator byte.
class CFileName {
 public:
  explicit CFileName(std::string path = {}, char separator = '\\', int encoding = kShiftJis)
      : path_(std::move(path)), separator_(separator), encoding_(encoding) {}
  virtual ~CFileName() = default;

  std::string GetPath() const { return path_; }
  // Everything before the last separator; empty when there is none.
  std::string GetDirectory() const;
  // GetDirectory plus one separator, unless it is empty.
  std::string GetDirectoryWithSeparator() const;
  // Everything after the last separator; the whole path when there is none.
  std::string GetFileName() const;
  // GetFileName cut before its last "."; unchanged when it has none.
  std::string GetBaseName() const;
  // The part of GetFileName after its last "."; empty when it has none.
  std::string GetExtension() const;
  // GetDirectoryWithSeparator followed by GetBaseName.
  std::string GetPathWithoutExtension() const;

  char GetSeparator() const { return separator_; }
  int GetEncoding() const { return encoding_; }

 protected:
  // The byte length of the character that starts with `lead` in this object's encoding.
  size_t CharacterLength(unsigned char lead) const;

  std::string path_;
  char separator_;
  int encoding_;
};

// A URL: scheme (up to and including "://"), host, port, path and query (with its "?"). The path
// is normalised: "." components are dropped and ".." removes the component before it, but never
// the root: "/../a" is "/a".
class CUrl : public CFileName {
 public:
  explicit CUrl(const std::string& text, int encoding = kShiftJis);

  std::string GetScheme() const { return scheme_; }
  std::string GetHost() const { return host_; }
  // The port as a decimal number; 0 when there is none.
  int GetPort() const;
  std::string GetPortText() const { return port_; }
  // The query; without its "?" when `dropMark` is true.
  std::string GetQuery(bool dropMark = false) const;
  // The path followed by the query.
  std::string GetRequestTarget() const { return path_ + query_; }

 private:
  std::string Normalise(const std::string& path) const;

  std::string scheme_;
  std::string host_;
  std::string port_;
  std::string query_;
};

}  // namespace sorbeth
