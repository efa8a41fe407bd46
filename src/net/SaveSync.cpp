/*
 * Runs the save synchronisation protocol through Exchange, a blocking helper around CHttpSocket.
 * An info request yields the server's time, and comparing it with the local file's last-write time
 * chooses a download, an upload or nothing. Exchange flushes the request, reads until the response
 * is complete and sorts failures so that Synchronize can pick a connection message or a transfer
 * message. SplitItems splits the server's answers on commas. The engine's own messages are
 * converted to the game's text encoding before they are returned.
 */
#include "net/SaveSync.h"

#include <sys/stat.h>

#include <cstdlib>
#include <thread>
#include <vector>

#include "base/TextCodec.h"
#include "file/FileName.h"
#include "net/Multipart.h"
#include "net/NetErrors.h"

namespace sorbeth {

namespace {

// The messages returned to the script are stored as UTF-8 and converted by Utf8ToGameText before
// they leave Synchronize.
constexpr const char* kConnectFailed = "サーバへの接続に失敗しました";
constexpr const char* kTransferFailed = "サーバとの通信中に問題が発生しました";
constexpr const char* kBadInfo = "情報取得中にサーバが不正な応答を返しました";
constexpr const char* kCannotOpen = "指定されたファイルが開けません";
constexpr const char* kBadUpload = "アップロード中にサーバが不正な応答を返しました";

// kCannotSend means the request never reached the server and kFailed means it broke during the
// exchange; fail in Synchronize maps them to the connection message and the transfer message.
enum class Outcome { kDone, kCannotSend, kFailed };

// A failed name lookup, socket creation or connect, or a line break in the request, means nothing
// was exchanged with the server.
bool IsConnectError(int code) {
  return code == net_error::kLookup || code == net_error::kSocket || code == net_error::kConnect ||
         code == net_error::kBadRequest;
}

// Sends one request and waits for the whole answer; the socket's time limit bounds the wait.
Outcome Exchange(CHttpSocket& socket, const std::string& target, const std::string* post,
                 std::string& body, int& status) {
  // Get and Post return true when the request cannot even be started, and that is reported as a
  // connection failure.
  if (post ? socket.Post(target, *post) : socket.Get(target)) return Outcome::kCannotSend;
  const auto pause = [] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); };
  // The request may need several Flush calls to go out; the 1 ms pause between them keeps the loop
  // from spinning.
  while (socket.PendingBytes() > 0) {
    if (socket.Flush()) {
      return IsConnectError(socket.GetErrorCode()) ? Outcome::kCannotSend : Outcome::kFailed;
    }
    if (socket.PendingBytes() > 0) pause();
  }
  while (true) {
    bool complete = false;
    if (socket.ReadResponse(body, complete)) {
      return IsConnectError(socket.GetErrorCode()) ? Outcome::kCannotSend : Outcome::kFailed;
    }
    if (complete) break;
    // A redirect sends a new request first.
    if (socket.PendingBytes() > 0 && socket.Flush()) {
      return IsConnectError(socket.GetErrorCode()) ? Outcome::kCannotSend : Outcome::kFailed;
    }
    pause();
  }
  status = socket.GetStatusCode();
  return Outcome::kDone;
}

// The answer's items; a line end or blanks after the answer are not part of its last item.
std::vector<std::string> SplitItems(std::string text) {
  // Trimming first keeps "OK,123\r\n" from giving the item "123\r\n".
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' ||
                           text.back() == '\t')) {
    text.pop_back();
  }
  std::vector<std::string> items;
  size_t start = 0;
  while (true) {
    const size_t comma = text.find(',', start);
    // When no comma is left, comma is npos and the length npos - start takes the rest of the text.
    // "OK,123" gives "OK" and "123", and an empty text gives one empty item, so the result is
    // never empty.
    items.push_back(text.substr(start, comma - start));
    if (comma == std::string::npos) return items;
    start = comma + 1;
  }
}

// The file's last-write time in calendar seconds; 0 when it cannot be opened.
long long LocalFileTime(const std::string& path) {
  FileStream file = OpenDiskFileForReading(path);
  struct stat info;
  // A missing file gives 0, which is older than any positive server time, so the server's copy is
  // downloaded.
  if (!file || fstat(fileno(file.get()), &info) != 0) return 0;
  return static_cast<long long>(info.st_mtime);
}

bool ReadWholeFile(const std::string& path, std::string& bytes) {
  FileStream file = OpenDiskFileForReading(path);
  // True means failure: the file cannot be opened, or a read error stopped the loop.
  if (!file) return true;
  char buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof(buffer), file.get())) > 0) bytes.append(buffer, n);
  return std::ferror(file.get()) != 0;
}

}  // namespace

std::string PercentEncode(const std::string& text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
        c == '.' || c == '_' || c == '~') {
      out += c;
    } else {
      out += '%';
      out += kHex[byte >> 4];
      // Each escaped byte gives two digits, from its high and low four bits: a space becomes
      // "%20".
      out += kHex[byte & 15];
    }
  }
  return out;
}

std::string Synchronize(const CSyncRequest& request, const std::string& saveFolder,
                        const CHttpOptions& options, TextEncoding encoding, bool& downloaded) {
  downloaded = false;
  auto message = [encoding](const char* text) { return Utf8ToGameText(text, encoding); };
  // Forward slashes become backslashes so that CFileName, splitting on '\\', finds the base name
  // in either kind of path.
  std::string separated = request.file;
  for (char& c : separated) {
    if (c == '/') c = '\\';
  }
  const std::string baseName = CFileName(separated, '\\', encoding).GetFileName();
  // Each value is percent-encoded, so an '&' or '=' inside it cannot start another field of the
  // query.
  const std::string query =
      "&appname=" + PercentEncode(request.appname) + "&id=" + PercentEncode(request.id) +
      "&pass=" + PercentEncode(request.pass) + "&filename=" + PercentEncode(baseName);
  const auto fail = [&](Outcome outcome) {
    return message(outcome == Outcome::kCannotSend ? kConnectFailed : kTransferFailed);
  };

  // 1. The time of the server's copy.
  std::string body;
  int status = 0;
  {
    const CUrl url = RequestUrl(request.server + "?mode=info" + query, encoding);
    auto socket = CHttpSocket::ForUrl(url, options);
    const Outcome outcome = Exchange(*socket, url.GetRequestTarget(), nullptr, body, status);
    if (outcome != Outcome::kDone) return fail(outcome);
  }
  std::vector<std::string> items = SplitItems(body);
  if (items.size() >= 2 && items[0] == "NG") return items[1];
  // Anything other than "OK" followed by a second item, a lone "OK" included, is a malformed info
  // answer.
  if (items.size() < 2 || items[0] != "OK") return message(kBadInfo);
  // strtoll gives 0 for a time that is not a number, which then counts as the oldest possible
  // server copy.
  const long long serverTime = std::strtoll(items[1].c_str(), nullptr, 10);

  const std::string path = JoinDiskPath(saveFolder, request.file);
  const long long localTime = LocalFileTime(path);
  // Equal times leave both copies alone and end in success.
  if (localTime < serverTime) {
    // 2. The server's copy is newer: it replaces the local file, but only when it came whole in
    // a successful answer (an error page or an empty answer is not a save file).
    const CUrl url = RequestUrl(request.server + "?mode=down" + query, encoding);
    auto socket = CHttpSocket::ForUrl(url, options);
    const Outcome outcome = Exchange(*socket, url.GetRequestTarget(), nullptr, body, status);
    if (outcome != Outcome::kDone) return fail(outcome);
    if (status < 200 || status >= 300 || body.empty()) return message(kTransferFailed);
    // ReplaceFileContents returns true on failure, and that is reported as a file that cannot be
    // opened.
    if (ReplaceFileContents(path, body)) return message(kCannotOpen);
    downloaded = true;
  } else if (localTime > serverTime) {
    // 3. The local copy is newer: it goes up.
    std::string bytes;
    if (ReadWholeFile(path, bytes)) return message(kCannotOpen);
    const auto field = [](const std::string& name, const std::string& value) {
      return CMimeMultiPart{"Content-Disposition: form-data; name=\"" + name + "\"", value, {}};
    };
    // The form repeats the fields of the query, adds the local time and carries the file itself as
    // a binary part under its relative path.
    std::vector<CMimeMultiPart> parts = {
        field("mode", "up"),
        field("appname", request.appname),
        field("id", request.id),
        field("pass", request.pass),
        field("filename", baseName),
        field("filetime", std::to_string(localTime)),
        CMimeMultiPart{"Content-Disposition: form-data; name=\"file\"; filename=\"" + request.file +
                           "\"\r\nContent-Type: application/octet-stream",
                       {},
                       bytes},
    };
    CBinaryStream stream;
    // WriteMultipart returns the boundary it used; the Content-Type header must name it so the
    // server can split the parts.
    const std::string boundary = WriteMultipart(stream, parts);
    const CUrl url = RequestUrl(request.server, encoding);
    auto socket = CHttpSocket::ForUrl(url, options);
    socket->SetHeaders({{"Content-Type", "multipart/form-data; boundary=" + boundary}});
    const std::string post(stream.View());
    const Outcome outcome = Exchange(*socket, url.GetRequestTarget(), &post, body, status);
    if (outcome != Outcome::kDone) return fail(outcome);
    items = SplitItems(body);
    if (items.size() >= 2 && items[0] == "NG") return items[1];
    // SplitItems never returns an empty list, so items[0] exists; a bare "OK" is accepted here,
    // unlike in the info answer.
    if (items[0] != "OK") return message(kBadUpload);
  }
  return {};
}

}  // namespace sorbeth
