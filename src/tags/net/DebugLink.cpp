#include "tags/net/DebugLink.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "base/Log.h"

namespace sorbeth {

namespace {

// A console started after the game is found within this many milliseconds.
constexpr uint32_t kLinkRetry = 1000;
// At shutdown, the last log text and "EXIT" may take this long to be taken by the console.
constexpr auto kExitWait = std::chrono::milliseconds(500);

}  // namespace

CDebugLink::~CDebugLink() {
  if (!IsLinkOpen()) return;
  // The lines of the last frame (the one that ended the game) go before "EXIT".
  SendLog();
  static const char kExit[] = "EXIT";
  link_->Send(kExit, sizeof(kExit));
  const auto deadline = std::chrono::steady_clock::now() + kExitWait;
  while (link_->IsBusy() && !link_->Poll() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void CDebugLink::OpenLink(uint32_t now) {
  if (IsLinkOpen() || (link_ && now < nextLinkTry_)) return;
  link_ = OpenProcessCommunication(setup_.debugLinkName);
  nextLinkTry_ = now + kLinkRetry;
}

void CDebugLink::Open(int mode, uint32_t now) {
  if (mode == 2) {
    OpenLink(now);
  } else if (mode == 3 && !server_ && !serverFailed_) {
    server_ = std::make_unique<CServerSocket>(factory_, setup_.debugServerPort);
  }
}

void CDebugLink::SendLog() {
  const std::string text = CLog::Instance().TakeOutgoing();
  if (text.empty()) return;
  // A frame's text larger than the console's block goes in several messages, each with its
  // terminating zero byte.
  const size_t piece = link_->MaxMessageSize() > 1 ? link_->MaxMessageSize() - 1 : 0;
  if (piece == 0) return;
  for (size_t at = 0; at < text.size(); at += piece) {
    std::string message = text.substr(at, piece);
    message.push_back('\0');
    if (link_->Send(message.data(), message.size())) break;
  }
}

void CDebugLink::Update(int mode, uint32_t now) {
  // A mode set in system.ini opens its channel as the tag would; a console may also start after
  // the game, or be restarted, so a link that is not open is looked for again now and then.
  Open(mode, now);
  if (mode == 2) {
    if (IsLinkOpen()) {
      SendLog();
      link_->Poll();
    }
  } else if (mode == 3 && server_ && !serverFailed_ && server_->Poll()) {
    serverFailed_ = true;
    // Mode 3 writes the log nowhere, so the one line about it goes to the standard error.
    std::fprintf(stderr, "sorbeth: デバッグサーバを開けません (port %u, error %d,%d)\n",
                 static_cast<unsigned>(setup_.debugServerPort), server_->GetErrorCode(),
                 server_->GetSystemError());
    Log(1, "デバッグサーバを開けません (port %d, error %d,%d)",
        static_cast<int>(setup_.debugServerPort), server_->GetErrorCode(),
        server_->GetSystemError());
    server_.reset();
  }
}

}  // namespace sorbeth
