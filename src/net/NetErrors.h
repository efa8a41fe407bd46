// The error codes of the sockets and the HTTP client. Scripts see them inside the failure texts of
// the HTTP tags, together with the system error code, so the numbers never change meaning.
#pragma once

namespace sorbeth::net_error {

// Client socket.
constexpr int kLookup = 111;          // host name lookup failed
constexpr int kSocket = 149;          // socket creation failed
constexpr int kConnect = 200;         // connect failed
constexpr int kSelect = 268;          // testing the socket for writing failed
constexpr int kConnectAttempt = 289;  // the connection attempt reported an error
constexpr int kSend = 317;            // send failed
constexpr int kNotConnected = 358;    // receive while not connected
constexpr int kNoData = 412;          // no data yet in non-blocking mode (not a failure)
constexpr int kReceive = 423;         // receive failed
constexpr int kTimeLimit = 520;       // the request did not end within its time limit
constexpr int kBadRequest = 205;      // the address or a header holds a line break
constexpr int kTlsSetup = 540;        // the TLS library could not set up the session
constexpr int kTlsHandshake = 541;    // TLS handshake or certificate verification failed
constexpr int kTlsTransfer = 542;     // TLS read or write failed

// HTTP response.
constexpr int kClosedEarly = 160;       // the peer closed the connection before the end
constexpr int kStatusLine = 231;        // status line malformed, too long or without "\r\n"
constexpr int kHeaderName = 251;        // header line with an empty name
constexpr int kHeaderLine = 265;        // header line malformed, too long or without "\r\n"
constexpr int kTransferEncoding = 319;  // "transfer-encoding" other than "chunked"
constexpr int kContentLength = 335;     // "content-length" not a number, too big or repeated
constexpr int kFixedOpen = 349;         // the download file of a fixed-length body cannot be made
constexpr int kFixedWrite = 364;        // writing a fixed-length body failed
constexpr int kBodyTooLarge = 375;      // the body is larger than the size limit
constexpr int kChunkWrite = 442;        // writing a chunked body failed
constexpr int kChunkOpen = 456;         // the download file of a chunked body cannot be made
constexpr int kChunkSize = 470;         // chunk-size line malformed or too big
constexpr int kChunkEnd = 475;          // chunk data not followed by "\r\n"
constexpr int kNoDownloadFile = 500;    // download file missing at completion
constexpr int kTooManyRedirects = 530;  // more redirects than allowed (a loop)

// Server socket.
constexpr int kServerSocket = 175;
constexpr int kServerBind = 203;
constexpr int kServerListen = 209;
constexpr int kServerSelect = 254;
constexpr int kServerAccept = 271;

}  // namespace sorbeth::net_error
