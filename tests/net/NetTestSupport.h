// Helpers of the network tests: driving a request to its end within a bounded time, and a test
// certificate authority made with the openssl program.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "net/HttpSocket.h"
#include "support/TestSupport.h"

namespace sorbeth::test {

struct CHttpOutcome {
  bool failed = false;
  int error = 0;
  int status = 0;
  std::string body;
};

// Polls `socket` as the frame loop does until the response ends or fails (at most 20 s).
inline CHttpOutcome RunRequest(CHttpSocket& socket) {
  CHttpOutcome out;
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < limit) {
    if (socket.PendingBytes() > 0) {
      if (socket.Flush()) break;
    } else {
      bool complete = false;
      if (socket.ReadResponse(out.body, complete)) break;
      if (complete) {
        out.status = socket.GetStatusCode();
        return out;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  out.failed = true;
  out.error = socket.GetErrorCode();
  return out;
}

// A certificate authority and a server certificate for 127.0.0.1 signed by it, made by the
// openssl program in `dir`: ca.pem, server.pem, server.key; and other.pem, other.key, signed by the
// same authority for the address 127.0.0.9 instead. True on failure.
inline bool MakeTestCertificates(const std::filesystem::path& dir) {
  const std::string d = dir.string();
  WriteFileBytes(dir / "ext.cnf", "subjectAltName=IP:127.0.0.1\n");
  WriteFileBytes(dir / "other.cnf", "subjectAltName=IP:127.0.0.9\n");
  const std::vector<std::vector<std::string>> steps = {
      {"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
       "-nodes", "-keyout", d + "/ca.key", "-out", d + "/ca.pem", "-days", "2", "-subj",
       "/CN=Sorbeth Test CA"},
      {"openssl", "req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
       "-keyout", d + "/server.key", "-out", d + "/server.csr", "-subj", "/CN=127.0.0.1"},
      {"openssl", "x509", "-req", "-in", d + "/server.csr", "-CA", d + "/ca.pem", "-CAkey",
       d + "/ca.key", "-CAcreateserial", "-out", d + "/server.pem", "-days", "2", "-extfile",
       d + "/ext.cnf"},
      {"openssl", "req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
       "-keyout", d + "/other.key", "-out", d + "/other.csr", "-subj", "/CN=127.0.0.9"},
      {"openssl", "x509", "-req", "-in", d + "/other.csr", "-CA", d + "/ca.pem", "-CAkey",
       d + "/ca.key", "-CAcreateserial", "-out", d + "/other.pem", "-days", "2", "-extfile",
       d + "/other.cnf"},
  };
  for (const auto& argv : steps) {
    if (RunCommand(argv).status != 0) return true;
  }
  return false;
}

}  // namespace sorbeth::test
