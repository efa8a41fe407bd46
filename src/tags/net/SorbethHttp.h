// The HTTP job of the engine: the one request of `httpget` or `httppost` that runs while the
// engine waits in `HttpWait`. The frame loop polls it; when the answer is there (or the request
// failed) the result goes into the tag's variables and the tag runs as a handler command.
#pragma once

#include <memory>
#include <string>

#include "net/HttpSocket.h"
#include "script/ScriptBlock.h"

namespace sorbeth {

class CSorbeth;

class CSorbethHttp {
 public:
  CSorbethHttp(CSorbeth& engine, CHttpOptions options)
      : engine_(engine), options_(std::move(options)) {}

  // Begins the request the tag describes; true when a request is already held (nothing is done
  // then).
  bool Start(const CScriptBlock& tag);
  // Advances the request; true when the wait is over (no request held, or cancelled through
  // "s.http.cancel", which drops the request).
  bool Poll();
  // Stores the result in the tag's variables and runs the tag as a handler command.
  void Finish(int code, const std::string& text);
  bool IsHeld() const { return request_ != nullptr; }

 private:
  bool SendPost(const CScriptBlock& tag, const std::string& target,
                std::map<std::string, std::string>& headers);
  // Finish with a failure code and the request's error numbers, and drop the request.
  void Fail(int code, const char* message);

  CSorbeth& engine_;
  CHttpOptions options_;
  std::unique_ptr<CHttpSocket> request_;
  CScriptBlock tag_;
};

}  // namespace sorbeth
