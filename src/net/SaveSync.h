// The exchange of one save file with a synchronisation server: ask the server for the time of
// its copy, then download or upload the file so that the newer copy wins. Blocking, as the tag
// that runs it; every request ends within the time limit of its options.
//
// The server speaks a small protocol over HTTP: GET with "mode=info" answers "OK,<time>" or
// "NG,<reason>"; GET with "mode=down" answers the file; a multipart POST with "mode=up" answers
// "OK" or "NG,<reason>".
#pragma once

#include <string>

#include "base/TextEncoding.h"
#include "net/HttpSocket.h"

namespace sorbeth {

struct CSyncRequest {
  std::string file;  // the save file, relative to the save folder
  std::string server;
  std::string appname;
  std::string id;
  std::string pass;
};

// "%" and two upper-case hexadecimal digits for every byte but letters, digits, "-._~".
std::string PercentEncode(const std::string& text);

// Runs the exchange for `request` against the files in `saveFolder`. Returns the empty string on
// success, otherwise the reason in the game's text encoding (the server's own reason as it sent
// it). `downloaded` tells whether the local file was replaced by the server's copy.
std::string Synchronize(const CSyncRequest& request, const std::string& saveFolder,
                        const CHttpOptions& options, TextEncoding encoding, bool& downloaded);

}  // namespace sorbeth
