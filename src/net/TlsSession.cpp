/*
 * Wraps an OpenSSL client session around an already-created socket. Create builds a context and a
 * session that verify the peer and check the host, and attaches a custom BIO that reads and writes
 * the socket directly. Handshake, Write and Read each make one non-blocking attempt and pass
 * failures to Fail, which turns OpenSSL's result into kWantIo, kClosed or kFailed and records an
 * error code and a text. CState owns the OpenSSL objects and frees them with the session.
 */
#include "net/TlsSession.h"

#include <arpa/inet.h>
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>

#include <cerrno>

namespace sorbeth {

namespace {

// A socket BIO that sends with MSG_NOSIGNAL: OpenSSL's own socket BIO writes with write(), and a
// peer that has gone away would then raise SIGPIPE and end the process.
int SocketFd(BIO* bio) {
  // Create stores the descriptor as an integer in the BIO's data pointer.
  return static_cast<int>(reinterpret_cast<intptr_t>(BIO_get_data(bio)));
}

int BioWrite(BIO* bio, const char* data, int size) {
  // The retry flags tell OpenSSL whether a -1 means "try again" or a real error.
  BIO_clear_retry_flags(bio);
  const ssize_t sent = send(SocketFd(bio), data, static_cast<size_t>(size), MSG_NOSIGNAL);
  if (sent < 0) {
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) BIO_set_retry_write(bio);
    return -1;
  }
  return static_cast<int>(sent);
}

int BioRead(BIO* bio, char* data, int size) {
  BIO_clear_retry_flags(bio);
  const ssize_t got = recv(SocketFd(bio), data, static_cast<size_t>(size), 0);
  if (got < 0) {
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) BIO_set_retry_read(bio);
    return -1;
  }
  // A 0 from recv, meaning the peer closed, goes back without a retry flag; Read treats what
  // OpenSSL makes of it as the end of the data.
  return static_cast<int>(got);
}

long BioControl(BIO*, int command, long, void*) {
  // Nothing is buffered here, so only a flush reports success; every other control command returns
  // 0.
  return command == BIO_CTRL_FLUSH ? 1 : 0;
}

int BioCreate(BIO* bio) {
  // Marks the BIO ready at once; Create attaches the descriptor later with BIO_set_data.
  BIO_set_init(bio, 1);
  return 1;
}

BIO_METHOD* SocketMethod() {
  // The method table is built once, shared by every session and never freed.
  static BIO_METHOD* method = [] {
    BIO_METHOD* m = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "sorbeth socket");
    BIO_meth_set_write(m, BioWrite);
    BIO_meth_set_read(m, BioRead);
    BIO_meth_set_ctrl(m, BioControl);
    BIO_meth_set_create(m, BioCreate);
    return m;
  }();
  return method;
}

std::string OpenSslError() {
  // Reports the newest queued error, then clears the whole queue so that a later SSL_get_error
  // does not see stale entries.
  const unsigned long code = ERR_peek_last_error();
  char text[256] = "";
  if (code) ERR_error_string_n(code, text, sizeof(text));
  ERR_clear_error();
  return text;
}

}  // namespace

struct CTlsSession::CState {
  SSL_CTX* context = nullptr;
  SSL* ssl = nullptr;
  ~CState() {
    if (ssl) SSL_free(ssl);
    if (context) SSL_CTX_free(context);
  }
};

CTlsSession::CTlsSession(std::unique_ptr<CState> state) : state_(std::move(state)) {}
CTlsSession::~CTlsSession() = default;

std::unique_ptr<CTlsSession> CTlsSession::Create(int fd, const std::string& host,
                                                 const std::string& caFile, std::string& error) {
  ERR_clear_error();
  auto state = std::make_unique<CState>();
  state->context = SSL_CTX_new(TLS_client_method());
  if (!state->context) {
    error = "TLS context: " + OpenSslError();
    return nullptr;
  }
  // TLS versions older than 1.2 are refused.
  SSL_CTX_set_min_proto_version(state->context, TLS1_2_VERSION);
  // With SSL_VERIFY_PEER and no callback, the handshake fails when the certificate chain does not
  // verify.
  SSL_CTX_set_verify(state->context, SSL_VERIFY_PEER, nullptr);
  const int loaded = caFile.empty()
                         ? SSL_CTX_set_default_verify_paths(state->context)
                         : SSL_CTX_load_verify_locations(state->context, caFile.c_str(), nullptr);
  if (loaded != 1) {
    error = "TLS trust store " + caFile + ": " + OpenSslError();
    return nullptr;
  }
  state->ssl = SSL_new(state->context);
  if (!state->ssl) {
    error = "TLS session: " + OpenSslError();
    return nullptr;
  }
  // Partial writes let Write report how many bytes went out; a moving write buffer lets a retried
  // write pass the same data from a different address.
  SSL_set_mode(state->ssl, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
  // The certificate must name the host: its address for a numeric host, else its name (which is
  // also sent for name-based virtual hosting).
  in_addr numeric{};
  bool named;
  // Only a dotted IPv4 address counts as numeric; any other host is checked as a name.
  if (inet_pton(AF_INET, host.c_str(), &numeric) == 1) {
    named = X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(state->ssl), host.c_str()) == 1;
  } else {
    named = SSL_set1_host(state->ssl, host.c_str()) == 1 &&
            SSL_set_tlsext_host_name(state->ssl, host.c_str()) == 1;
  }
  if (!named) {
    error = "TLS host name " + host + ": " + OpenSslError();
    return nullptr;
  }
  BIO* bio = BIO_new(SocketMethod());
  if (!bio) {
    error = "TLS socket: " + OpenSslError();
    return nullptr;
  }
  BIO_set_data(bio, reinterpret_cast<void*>(static_cast<intptr_t>(fd)));
  // One BIO serves both directions; SSL_set_bio gives it to the session, so SSL_free releases it.
  SSL_set_bio(state->ssl, bio, bio);
  // Client role: the first Handshake call sends the hello.
  SSL_set_connect_state(state->ssl);
  return std::unique_ptr<CTlsSession>(new CTlsSession(std::move(state)));
}

CTlsSession::Io CTlsSession::Fail(int result) {
  const int reason = SSL_get_error(state_->ssl, result);
  if (reason == SSL_ERROR_WANT_READ || reason == SSL_ERROR_WANT_WRITE) {
    // Want-read and want-write are normal in non-blocking mode and leave nothing to report.
    ERR_clear_error();
    return Io::kWantIo;
  }
  if (reason == SSL_ERROR_ZERO_RETURN) return Io::kClosed;
  const long verify = SSL_get_verify_result(state_->ssl);
  // Before the handshake ends, a failed certificate check gives a clearer reason than the generic
  // handshake error, so its verification code and text are kept.
  if (!handshakeDone_ && verify != X509_V_OK) {
    systemError_ = verify;
    lastError_ = X509_verify_cert_error_string(verify);
    ERR_clear_error();
  } else {
    systemError_ = static_cast<long>(ERR_peek_last_error());
    lastError_ = OpenSslError();
    // A system-call failure with an empty error queue means the connection was lost.
    if (lastError_.empty()) lastError_ = reason == SSL_ERROR_SYSCALL ? "connection lost" : "TLS";
  }
  return Io::kFailed;
}

CTlsSession::Io CTlsSession::Handshake() {
  if (handshakeDone_) return Io::kDone;
  const int result = SSL_do_handshake(state_->ssl);
  if (result == 1) {
    handshakeDone_ = true;
    return Io::kDone;
  }
  return Fail(result);
}

CTlsSession::Io CTlsSession::Write(const void* data, size_t size, size_t& done) {
  done = 0;
  const int result = SSL_write_ex(state_->ssl, data, size, &done);
  return result == 1 ? Io::kDone : Fail(result);
}

CTlsSession::Io CTlsSession::Read(void* data, size_t size, size_t& done) {
  done = 0;
  const int result = SSL_read_ex(state_->ssl, data, size, &done);
  if (result == 1) return Io::kDone;
  // A peer that closes the socket without a TLS close alert: treated as the end of the data, as
  // a plain connection's close is; the HTTP layer decides whether the response was complete.
  if (SSL_get_error(state_->ssl, result) == SSL_ERROR_SYSCALL && ERR_peek_error() == 0) {
    return Io::kClosed;
  }
  // OpenSSL may instead report an unexpected end of file as an SSL error with this reason, and it
  // is handled the same way.
  if (SSL_get_error(state_->ssl, result) == SSL_ERROR_SSL &&
      ERR_GET_REASON(ERR_peek_error()) == SSL_R_UNEXPECTED_EOF_WHILE_READING) {
    ERR_clear_error();
    return Io::kClosed;
  }
  return Fail(result);
}

}  // namespace sorbeth
