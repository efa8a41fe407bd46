#include "net/NameLookup.h"

#include <arpa/inet.h>
#include <netdb.h>

#include <cstring>
#include <vector>

namespace sorbeth {

// One background lookup. The C library writes into it from a helper thread until the request
// has ended, so it may only be freed once gai_error no longer answers EAI_INPROGRESS.
struct CNameLookup::CRequest {
  std::string host;
  addrinfo hints{};
  gaicb block{};

  ~CRequest() {
    if (block.ar_result) freeaddrinfo(block.ar_result);
  }
};

namespace {

// Lookups abandoned while the C library still worked on them; freed when they have ended. Never
// destroyed: at process exit a helper thread may still be writing into one of them.
std::vector<std::unique_ptr<CNameLookup::CRequest>>& Abandoned() {
  static auto* list = new std::vector<std::unique_ptr<CNameLookup::CRequest>>();
  return *list;
}

void ReapAbandoned() {
  auto& list = Abandoned();
  for (size_t i = 0; i < list.size();) {
    if (gai_error(&list[i]->block) != EAI_INPROGRESS) {
      list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
}

}  // namespace

CNameLookup::CNameLookup() = default;

CNameLookup::~CNameLookup() {
  Clear();
}

void CNameLookup::Clear() {
  if (request_ && status_ == Status::kPending) {
    gai_cancel(&request_->block);
    if (gai_error(&request_->block) == EAI_INPROGRESS) Abandoned().push_back(std::move(request_));
  }
  request_.reset();
  status_ = Status::kIdle;
}

void CNameLookup::Start(const std::string& host) {
  Clear();
  ReapAbandoned();
  address_ = in_addr{};
  if (host.empty()) {
    status_ = Status::kFailed;
    return;
  }
  if (inet_pton(AF_INET, host.c_str(), &address_) == 1) {
    status_ = Status::kDone;
    return;
  }
  request_ = std::make_unique<CRequest>();
  request_->host = host;
  request_->hints.ai_family = AF_INET;
  request_->hints.ai_socktype = SOCK_STREAM;
  request_->block.ar_name = request_->host.c_str();
  request_->block.ar_request = &request_->hints;
  gaicb* list[1] = {&request_->block};
  if (getaddrinfo_a(GAI_NOWAIT, list, 1, nullptr) != 0) {
    request_.reset();
    status_ = Status::kFailed;
    return;
  }
  status_ = Status::kPending;
}

CNameLookup::Status CNameLookup::Poll() {
  if (status_ != Status::kPending) return status_;
  const int result = gai_error(&request_->block);
  if (result == EAI_INPROGRESS) return status_;
  status_ = Status::kFailed;
  if (result == 0) {
    for (addrinfo* entry = request_->block.ar_result; entry; entry = entry->ai_next) {
      if (entry->ai_family != AF_INET || entry->ai_addrlen < sizeof(sockaddr_in)) continue;
      std::memcpy(&address_, &reinterpret_cast<sockaddr_in*>(entry->ai_addr)->sin_addr,
                  sizeof(address_));
      status_ = Status::kDone;
      break;
    }
  }
  request_.reset();
  return status_;
}

}  // namespace sorbeth
