// Path helpers: file names and URLs.
#include <gtest/gtest.h>

#include "file/FileName.h"

namespace sorbeth {
namespace {

// One row of expectations: a path, the separator CFileName is built with, and the value each
// getter must return for it.
struct NameCase {
  const char* path;
  char separator;
  const char* directory;
  const char* directoryWithSeparator;
  const char* fileName;
  const char* baseName;
  const char* extension;
  const char* withoutExtension;
};

// Open returns false on success here, so ASSERT_FALSE means the file was found. The disk copy
// answers for both the slash and the backslash spelling. It reports an empty archive name and a
// header built from "", 0 and the file's own size.
TEST(FileName, SplitsAtTheLastSeparatorAndTheLastDot) {
  const NameCase cases[] = {
      {"image\\bg\\sky.png", '\\', "image\\bg", "image\\bg\\", "sky.png", "sky", "png",
       "image\\bg\\sky"},
      {"sky.png", '\\', "", "", "sky.png", "sky", "png", "sky"},
      {"a.b\\c", '\\', "a.b", "a.b\\", "c", "c", "", "a.b\\c"},
      {"archive.tar.gz", '\\', "", "", "archive.tar.gz", "archive.tar", "gz", "archive.tar"},
      {"dir\\", '\\', "dir", "dir\\", "", "", "", "dir\\"},
      {"\\root.txt", '\\', "", "", "root.txt", "root", "txt", "root"},
      {".hidden", '\\', "", "", ".hidden", "", "hidden", ""},
      {"a/b\\c.d", '/', "a", "a/", "b\\c.d", "b\\c", "d", "a/b\\c"},
      {"", '\\', "", "", "", "", "", ""},
  };
  // All rows share one test, so the trace labels every failure with the path that caused it.
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.path);
    CFileName name(c.path, c.separator);
    EXPECT_EQ(name.GetPath(), c.path);
    EXPECT_EQ(name.GetDirectory(), c.directory);
    EXPECT_EQ(name.GetDirectoryWithSeparator(), c.directoryWithSeparator);
    EXPECT_EQ(name.GetFileName(), c.fileName);
    EXPECT_EQ(name.GetBaseName(), c.baseName);
    EXPECT_EQ(name.GetExtension(), c.extension);
    EXPECT_EQ(name.GetPathWithoutExtension(), c.withoutExtension);
  }
}

// The port is 0 when the text names none or leaves it empty after the colon.
struct UrlCase {
  const char* text;
  const char* scheme;
  const char* host;
  int port;
  const char* path;
  const char* query;
  const char* target;
};

// The first row traces as "/a/./b/../c": the "." is dropped and ".." removes "b", leaving "/a/c".
// The query is kept apart from the path and is never normalised, as "?q=/../x" shows. The scheme
// keeps its "://". A text with no scheme still yields a host and a port when a "/" follows them.
TEST(Url, ParsesAndNormalisesThePath) {
  const UrlCase cases[] = {
      {"http://example.com:8080/a/./b/../c?x=1", "http://", "example.com", 8080, "/a/c", "?x=1",
       "/a/c?x=1"},
      {"https://host/", "https://", "host", 0, "/", "", "/"},
      {"http://host/dir/sub/", "http://", "host", 0, "/dir/sub/", "", "/dir/sub/"},
      {"http://host/a//b/./", "http://", "host", 0, "/a//b/", "", "/a//b/"},
      {"http://host/a/b/..", "http://", "host", 0, "/a", "", "/a"},
      {"http://host/a/..", "http://", "host", 0, "/", "", "/"},
      // ".." cannot climb above the root.
      {"http://host/../a", "http://", "host", 0, "/a", "", "/a"},
      {"http://host/p?q=/../x", "http://", "host", 0, "/p", "?q=/../x", "/p?q=/../x"},
      {"host:81/x", "", "host", 81, "/x", "", "/x"},
      {"http://host:/x", "http://", "host", 0, "/x", "", "/x"},
      // Without a "/" after the host nothing is parsed: the whole text is the path.
      {"http://host:8080", "", "", 0, "http://host:8080", "", "http://host:8080"},
      {"http://host?x=1", "", "", 0, "http://host?x=1", "", "http://host?x=1"},
  };
  // The request target is the normalised path followed by the query with its "?".
  for (const UrlCase& c : cases) {
    SCOPED_TRACE(c.text);
    CUrl url(c.text);
    EXPECT_EQ(url.GetScheme(), c.scheme);
    EXPECT_EQ(url.GetHost(), c.host);
    EXPECT_EQ(url.GetPort(), c.port);
    EXPECT_EQ(url.GetPath(), c.path);
    EXPECT_EQ(url.GetQuery(false), c.query);
    EXPECT_EQ(url.GetRequestTarget(), c.target);
  }
  // GetQuery(true) drops the leading "?". Without a query, both forms are empty.
  EXPECT_EQ(CUrl("http://h/p?x=1").GetQuery(true), "x=1");
  EXPECT_EQ(CUrl("http://h/p").GetQuery(true), "");
  EXPECT_EQ(CUrl("http://h/dir/file.txt").GetFileName(), "file.txt");
}

// The path is split between whole characters of the URL's encoding.
TEST(Url, SplitsThePathBetweenWholeCharacters) {
  // A Shift_JIS lead byte followed by "/" forms one (invalid) character: no split there.
  EXPECT_EQ(CUrl("http://h/a/\x81/../b", kShiftJis).GetPath(), "/a/\x81/../b");
  // Under UTF-8 the "/" after \x81 is a character of its own, so ".." removes the \x81 segment.
  EXPECT_EQ(CUrl("http://h/a/\x81/../b", kUtf8).GetPath(), "/a/b");
  // A three-byte UTF-8 character stays whole while the "./" after it is removed.
  EXPECT_EQ(CUrl("http://h/\xE3\x81\x82/./x", kUtf8).GetPath(), "/\xE3\x81\x82/x");
}

}  // namespace
}  // namespace sorbeth
