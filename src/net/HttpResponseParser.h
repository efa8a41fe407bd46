// Reads one HTTP/1.1 response from bytes as they arrive: the status line and the headers, then a
// body of known length, a chunked body, or a body that runs until the peer closes. It works on
// plain byte buffers (no socket), so that any split of the input can be tested and fuzzed.
//
// Everything is checked before it is used: the status line, every header line, the length and
// every chunk size. A response that breaks a rule, or grows past the limits, fails with an error
// code of net/NetErrors.h and nothing more is read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace sorbeth {

struct CHttpLimits {
  // The status line and the headers together.
  size_t maxHeaderBytes = 64 * 1024;
  // The body, in memory or in a file.
  uint64_t maxBodyBytes = 64ull * 1024 * 1024;
};

class CHttpResponseParser {
 public:
  // Receives the body as it arrives; returns true when it cannot take the bytes.
  using BodySink = std::function<bool(std::string_view bytes)>;

  explicit CHttpResponseParser(CHttpLimits limits = {}) : limits_(limits) {}

  void SetLimits(CHttpLimits limits) { limits_ = limits; }
  // Where the body goes; without a sink the body is counted and dropped.
  void SetBodySink(BodySink sink) { sink_ = std::move(sink); }

  // Takes bytes and answers how many it used. It stops right after the headers (so that the
  // caller can look at the status before the body), at the end of the response and at an error;
  // the rest of the input is then for the next call (or, after the end, not part of it).
  size_t Feed(std::string_view bytes);
  // The peer closed the connection: ends a body that runs until the close, otherwise a response
  // that is not complete fails.
  void FinishInput();
  // Back to the start, for a new response.
  void Reset();

  bool HeadersDone() const { return headersDone_; }
  bool IsComplete() const { return state_ == State::kComplete; }
  bool Failed() const { return state_ == State::kFailed; }
  int ErrorCode() const { return error_; }

  int StatusCode() const { return status_; }
  // Header names are lower case (ASCII letters only); repeated headers are joined.
  const std::map<std::string, std::string>& Headers() const { return headers_; }
  // The value of the header `lowerCaseName`, or empty.
  std::string Header(const std::string& lowerCaseName) const;
  uint64_t BodySize() const { return bodySize_; }

 private:
  enum class State {
    kHeaders,
    kFixedBody,
    kChunkSize,
    kChunkData,
    kChunkDataEnd,
    kUntilClose,
    kComplete,
    kFailed,
  };

  size_t FeedHeaders(std::string_view bytes);
  bool ParseHeaders();
  bool ParseStatusLine(std::string_view line);
  bool ParseHeaderLine(std::string_view line);
  bool ChooseBody();
  size_t FeedChunkSize(std::string_view bytes);
  bool ParseChunkSize();
  bool DeliverBody(std::string_view bytes, int writeError);
  void Fail(int code);

  CHttpLimits limits_;
  BodySink sink_;
  State state_ = State::kHeaders;
  int error_ = 0;
  bool headersDone_ = false;
  std::string headerText_;
  int status_ = 0;
  std::map<std::string, std::string> headers_;
  int contentLengthCount_ = 0;
  uint64_t contentLength_ = 0;
  uint64_t bodySize_ = 0;
  uint64_t chunkLeft_ = 0;
  std::string chunkLine_;
  int chunkEndSeen_ = 0;
};

}  // namespace sorbeth
