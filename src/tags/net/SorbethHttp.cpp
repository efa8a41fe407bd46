/*
 * Carries one HTTP request at a time for httpget and httppost. Start builds the request from the
 * tag's url, headers, form fields and download file and begins sending. Poll pushes the remaining
 * bytes and reads the answer on each call. Finish stores a code and text in the tag's variables
 * and then runs the tag's handler. The code is the HTTP status on success, and -1, -2 or -3 when
 * sending was impossible, sending failed or receiving failed.
 */
#include "tags/net/SorbethHttp.h"

#include "base/Log.h"
#include "base/TextCodec.h"
#include "engine/Sorbeth.h"
#include "file/DiskFiles.h"
#include "file/File.h"
#include "file/FileName.h"
#include "net/Multipart.h"
#include "net/NetErrors.h"
#include "script/SorbethVariables.h"

namespace sorbeth {

namespace {

constexpr const char* kCannotSend = "ドメインが見つからないか、不正なURLです";
constexpr const char* kSendFailed = "サーバとの通信に失敗しました";
constexpr const char* kReceiveFailed = "サーバからの受信に失敗しました";

// Failures of these steps mean that the request could not be sent at all. The name lookup is
// among them although it now ends in a later frame (it never holds up a frame).
bool IsCannotSend(int error) {
  return error == net_error::kLookup || error == net_error::kSocket ||
         error == net_error::kConnect || error == net_error::kBadRequest;
}

// Numbered("header_key", 2) gives "header_key2".
std::string Numbered(const char* name, int n) {
  return name + std::to_string(n);
}

}  // namespace

bool CSorbethHttp::Start(const CScriptBlock& tag) {
  // While a request is running, a new one is ignored and the running one is left untouched.
  if (request_) return true;
  tag_ = tag;
  const CUrl url = RequestUrl(tag.Get("url"), engine_.Encoding());
  request_ = CHttpSocket::ForUrl(url, options_);

  std::map<std::string, std::string> headers;
  // Pairs are read from 0 up to the first index missing its key or its value: header_key0,
  // header_value0 and header_key2 send only pair 0.
  for (int n = 0; tag.Has(Numbered("header_key", n)) && tag.Has(Numbered("header_value", n)); ++n) {
    headers[tag.Get(Numbered("header_key", n))] = tag.Get(Numbered("header_value", n));
  }
  if (tag.Has("filename")) {
    // The name may come from a player's typed text: a download stays inside the game folder.
    // Refused, the request is not sent.
    if (LeavesFolder(tag.Get("filename"))) {
      engine_.LogAt(1, tag, "[%s filename=\"%s\"] ゲームフォルダーの外には保存できません。",
                    tag.name, tag.Get("filename"));
      // request_ was created above, which Fail needs because it takes the request over.
      Fail(-1, kCannotSend);
      return false;
    }
    request_->SetDownloadFile(tag.Get("filename"));
  }

  bool failed;
  if (tag.name == "httppost") {
    failed = SendPost(tag, url.GetRequestTarget(), headers);
  } else {
    request_->SetHeaders(std::move(headers));
    failed = request_->Get(url.GetRequestTarget());
  }
  if (failed) Fail(-1, kCannotSend);
  return false;
}

bool CSorbethHttp::SendPost(const CScriptBlock& tag, const std::string& target,
                            std::map<std::string, std::string>& headers) {
  std::string form;
  std::vector<CMimeMultiPart> parts;
  bool hasFile = false;
  // Fields are read from key0 up to the first missing key, and a value wins over a file with the
  // same index.
  for (int n = 0; tag.Has(Numbered("key", n)); ++n) {
    const std::string keyName = Numbered("key", n);
    const std::string valueName = Numbered("value", n);
    const std::string fileName = Numbered("file", n);
    const std::string& field = tag.Get(keyName);
    const std::string disposition = "Content-Disposition: form-data; name=\"" + field + "\"";
    if (tag.Has(valueName)) {
      if (!form.empty()) form += '&';
      form += field + "=" + tag.Get(valueName);
      parts.push_back({disposition, tag.Get(valueName), {}});
    } else if (tag.Has(fileName)) {
      CFile file;
      std::string bytes;
      if (file.Open(tag.Get(fileName))) {
        Log(0, "httppostタグ %sパラメータで指定されたファイルが見つかりません。", fileName);
        continue;
      }
      const int64_t size = file.GetSize();
      // A negative size reads as 0, and the buffer is cut to what Read returned.
      bytes.resize(size > 0 ? static_cast<size_t>(size) : 0);
      bytes.resize(file.Read(bytes.data(), bytes.size()));
      std::string path = tag.Get(fileName);
      // Slashes become backslashes so that the base name is split at '\\': data/a.png is sent as
      // a.png.
      for (char& c : path) {
        if (c == '/') c = '\\';
      }
      const std::string base = CFileName(path, '\\', engine_.Encoding()).GetFileName();
      parts.push_back({disposition + "; filename=\"" + base + "\"", {}, std::move(bytes)});
      hasFile = true;
    } else {
      Log(0, "httppostタグ %sパラメータに対応する %sパラメータまたは %sパラメータがありません。",
          keyName, valueName, fileName);
    }
  }
  // With no file part, the body is the plain form, such as k0=v0&k1=v1.
  if (!hasFile) {
    headers["Content-Type"] = "application/x-www-form-urlencoded";
    request_->SetHeaders(std::move(headers));
    return request_->Post(target, form);
  }
  CBinaryStream body;
  headers["Content-Type"] = "multipart/form-data; boundary=" + WriteMultipart(body, parts);
  request_->SetHeaders(std::move(headers));
  return request_->Post(target, std::string(body.View()));
}

bool CSorbethHttp::Poll() {
  // Returns true only when there is no request, so the wait ends on the poll after Finish, or at
  // once after a cancel.
  if (!request_) return true;
  if (engine_.Variables().GetInt("s.http.cancel") != 0) {
    // A cancelled request is dropped, so that the next request can start and no old answer runs
    // the old tag later.
    request_.reset();
    return true;
  }
  if (request_->PendingBytes() > 0) {
    if (request_->Flush()) {
      // An error from the sending steps counts as could not send (-1); any other error counts as a
      // failed send (-2).
      Fail(IsCannotSend(request_->GetErrorCode()) ? -1 : -2,
           IsCannotSend(request_->GetErrorCode()) ? kCannotSend : kSendFailed);
    }
    return false;
  }
  std::string body;
  bool complete = false;
  if (request_->ReadResponse(body, complete)) {
    const bool cannotSend = IsCannotSend(request_->GetErrorCode());
    Fail(cannotSend ? -1 : -3, cannotSend ? kCannotSend : kReceiveFailed);
    return false;
  }
  if (!complete) return false;
  const int status = request_->GetStatusCode();
  // Cleared before Finish so that a handler starting a new request is not turned away by Start.
  request_.reset();
  Finish(status, body);
  return false;
}

void CSorbethHttp::Fail(int code, const char* message) {
  // Takes the request over so that request_ is empty when the handler runs.
  std::unique_ptr<CHttpSocket> request = std::move(request_);
  if (!request->GetErrorText().empty()) {
    Log(3, "[%s] %s", tag_.name, Utf8Text{request->GetErrorText()});
  }
  // The text ends with the two error codes, as message(code,system error).
  Finish(code, Utf8ToGameText(message, engine_.Encoding()) + "(" +
                   std::to_string(request->GetErrorCode()) + "," +
                   std::to_string(request->GetSystemError()) + ")");
}

void CSorbethHttp::Finish(int code, const std::string& text) {
  CSorbethVariables& variables = engine_.Variables();
  if (tag_.Has("varname_code")) variables.SetInt(tag_.Get("varname_code"), code);
  if (tag_.Has("varname_data")) {
    if (code < 0) {
      variables.SetString(tag_.Get("varname_data"), text);
    } else {
      // A body that went to a file leaves the text empty; a body is text up to its first zero.
      variables.SetString(tag_.Get("varname_data"), text.substr(0, text.find('\0')));
    }
  }
  // A copy, because the handler may start a new request that overwrites tag_.
  const CScriptBlock tag = tag_;
  engine_.RunHandler(tag);
}

}  // namespace sorbeth
