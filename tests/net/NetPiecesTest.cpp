// The smaller pieces of the network: the multipart writer, the server socket and the debug link.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

using namespace std::string_literals;

#include "net/Multipart.h"
#include "net/ServerSocket.h"
#include "platform/posix/ProcessCommunication.h"

namespace sorbeth::test {
namespace {

// WriteMultipart takes the stream, the parts (a header, a body and a third field) and a number,
// and returns that number's decimal text as the boundary, so the same input always gives the same
// delimiters. The expected bytes show that a non-empty third field is written in place of the
// second, which is why "ignored" never appears.
TEST(Multipart, PartsAreWrittenBetweenTheTimeBoundary) {
  CBinaryStream stream;
  const std::string boundary = WriteMultipart(
      stream, {{"H1", "text", {}}, {"H2", "ignored", std::string("b\0n", 3)}}, 1700000000);
  EXPECT_EQ(boundary, "1700000000");
  // Each part is "--boundary", CRLF, the header, an empty line, the body and CRLF, and
  // "--boundary--" closes the stream. The s suffix keeps the NUL inside "b\0n", which a plain
  // literal would end at.
  EXPECT_EQ(stream.View(),
            "--1700000000\r\nH1\r\n\r\ntext\r\n"
            "--1700000000\r\nH2\r\n\r\nb\0n\r\n"
            "--1700000000--\r\n"s);
}

TEST(ServerSocket, EchoesOnTheLoopbackAddress) {
  CActorFactory factory;
  // Port 0 lets the system choose a free port. Poll returns false when it succeeds, and once it
  // has, Port must report the real port.
  CServerSocket server(factory, 0);
  ASSERT_FALSE(server.Poll());
  ASSERT_NE(server.Port(), 0);

  const int client = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(server.Port());
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(connect(client, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
  ASSERT_EQ(send(client, "ping", 4, 0), 4);
  // The client and the server share this thread, and the server only moves inside Poll. A 10 ms
  // receive timeout keeps recv from blocking, so the loop keeps polling the server between reads,
  // for at most 2000 rounds.
  timeval timeout{0, 10000};
  setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
  std::string echoed;
  for (int i = 0; i < 2000 && echoed.size() < 4; ++i) {
    ASSERT_FALSE(server.Poll());
    char buffer[16];
    const ssize_t got = recv(client, buffer, sizeof(buffer), 0);
    if (got > 0) echoed.append(buffer, static_cast<size_t>(got));
  }
  EXPECT_EQ(echoed, "ping");
  EXPECT_EQ(server.ConnectionCount(), 1u);
  close(client);
  // The server only notices the closed peer on later Polls. Sleeping 1 ms per round bounds the
  // wait at about 2 s.
  for (int i = 0; i < 2000 && server.ConnectionCount() > 0; ++i) {
    server.Poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(server.ConnectionCount(), 0u);
}

TEST(ServerSocket, PortInUseIsABindError) {
  CActorFactory factory;
  CServerSocket first(factory, 0);
  ASSERT_FALSE(first.Poll());
  // The constructor reuses the live listener's port. The failure shows only when Poll returns
  // true, with error code 203.
  CServerSocket second(factory, first.Port());
  // SO_REUSEADDR does not let two listeners share a port.
  EXPECT_TRUE(second.Poll());
  EXPECT_EQ(second.GetErrorCode(), 203);
}

// The serving side records each message, and the text left in message becomes the reply sent back.
class CRecordingConsole : public CProcessCommunication {
 public:
  explicit CRecordingConsole(const std::string& name, size_t size)
      : CProcessCommunication(name, size) {}
  std::vector<std::string> received;

 protected:
  void OnRequest(std::string& message) override {
    received.push_back(message);
    message = "ok:" + message;
  }
};

// A size of 0 makes this a client; it takes its block size from the console and collects replies
// in arrival order.
class CRecordingClient : public CProcessCommunication {
 public:
  explicit CRecordingClient(const std::string& name) : CProcessCommunication(name, 0) {}
  std::vector<std::string> replies;

 protected:
  void OnReply(std::string_view reply) override { replies.emplace_back(reply); }
};

// The process id keeps the channels of test processes running at the same time apart.
std::string ChannelName() {
  return "SorbethTest_" + std::to_string(getpid());
}

TEST(ProcessCommunication, MessagesGoOneAtATimeAndAreAnswered) {
  const std::string name = ChannelName();
  CRecordingClient early(name);
  EXPECT_FALSE(early.IsValid());  // no console yet
  // Send returns true on failure: with no console, the message is refused.
  EXPECT_TRUE(early.Send("x", 1));

  CRecordingConsole console(name, 16);
  ASSERT_TRUE(console.IsValid());
  CRecordingClient game(name);
  ASSERT_TRUE(game.IsValid());
  EXPECT_EQ(game.MaxMessageSize(), 16u);
  // The client read the console's 16-byte block size, so 17 bytes are refused.
  EXPECT_TRUE(game.Send(std::string(17, 'x').data(), 17));  // larger than the block
  EXPECT_TRUE(console.Send("x", 1));                        // the serving side does not send

  // Both sends are accepted. Alternating Polls deliver "second" only after "first" has been
  // answered.
  EXPECT_FALSE(game.Send("first", 5));
  EXPECT_FALSE(game.Send("second", 6));  // queued until the first is answered
  for (int i = 0; i < 10; ++i) {
    console.Poll();
    game.Poll();
  }
  EXPECT_EQ(console.received, (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(game.replies, (std::vector<std::string>{"ok:first", "ok:second"}));
  EXPECT_FALSE(game.IsBusy());
}

TEST(ProcessCommunication, ARestartedConsoleMakesTheOldLinkStale) {
  const std::string name = ChannelName() + "_r";
  // The console is held in a unique_ptr so it can be destroyed while the client still holds the
  // link.
  auto console = std::make_unique<CRecordingConsole>(name, 64);
  CRecordingClient game(name);
  ASSERT_TRUE(game.IsValid());
  console.reset();  // gone without answering
  EXPECT_FALSE(game.Send("lost", 4));
  // The client only finds the link stale while polling, within about 3 s.
  for (int i = 0; i < 3000 && game.IsValid(); ++i) {
    game.Poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_FALSE(game.IsValid());
}

}  // namespace
}  // namespace sorbeth::test
