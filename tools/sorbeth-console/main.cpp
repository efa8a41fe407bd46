// sorbeth-console: watches a running game's debug log. It opens the serving side of the debug
// link, prints the log text the game sends each frame, and answers each message with a line
// typed on its standard input (or with nothing). A game sends its log here in debug mode 2.
#include <poll.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>

#include "platform/posix/ProcessCommunication.h"

namespace {

// Set by the signal handler and checked once per loop pass, so Ctrl-C or SIGTERM ends the loop
// after the current pass and main returns 0.
volatile std::sig_atomic_t g_stop = 0;

void OnSignal(int) {
  g_stop = 1;
}

constexpr const char* kUsage =
    "Usage: sorbeth-console [--name NAME] [--size BYTES] [--keep]\n"
    "\n"
    "Shows the debug log of a running game. Start it, then run the game with DEBUG_MODE=2 in its\n"
    "system.ini (or a [debug mode=2] tag); every log line of the game is printed here as it\n"
    "arrives. A line typed here is sent back to the game as the answer to its next message.\n"
    "\n"
    "  --name NAME   the debug channel (default Sorbeth_Debug; DEBUG_LINK_NAME in system.ini)\n"
    "  --size BYTES  the largest message the channel carries (default 65536)\n"
    "  --keep        keep waiting for the next game when the game ends (default: exit)\n"
    "  --help        this text\n";

class CConsole : public sorbeth::CProcessCommunication {
 public:
  // The reply queue is held by reference and filled by main from standard input, so the deque must
  // outlive the console.
  CConsole(const std::string& name, size_t size, std::deque<std::string>& replies)
      : CProcessCommunication(name, size), replies_(replies) {}
  bool GameEnded() const { return gameEnded_; }
  // Clears the end flag so that, under --keep, the loop goes on serving the next game.
  void Rearm() { gameEnded_ = false; }

 protected:
  // Runs for each message from the game; whatever is left in message on return is sent back as the
  // answer.
  void OnRequest(std::string& message) override {
    // The game sends text with a terminating zero byte.
    const std::string text = message.substr(0, message.find('\0'));
    if (text == "EXIT") {
      std::fputs("-- the game has ended --\n", stdout);
      gameEnded_ = true;
    } else {
      std::fwrite(text.data(), 1, text.size(), stdout);
    }
    std::fflush(stdout);
    // Cleared first so the game gets an empty answer when no typed line is waiting; a queued line
    // gets the zero terminator back.
    message.clear();
    if (!replies_.empty()) {
      message = replies_.front();
      message.push_back('\0');
      replies_.pop_front();
    }
  }

 private:
  std::deque<std::string>& replies_;
  bool gameEnded_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  std::string name = "Sorbeth_Debug";
  size_t size = 65536;
  bool keep = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (arg == "--name" && i + 1 < argc) {
      name = argv[++i];
    } else if (arg == "--size" && i + 1 < argc) {
      const long value = std::strtol(argv[++i], nullptr, 10);
      // Accepts 16 to 67108864 bytes; strtol gives 0 for a non-number, so "--size abc" is
      // rejected, as is "--size 8", both with exit code 2.
      if (value < 16 || value > (64 << 20)) {
        std::fprintf(stderr, "sorbeth-console: --size must be between 16 and %d\n", 64 << 20);
        return 2;
      }
      size = static_cast<size_t>(value);
    } else if (arg == "--keep") {
      keep = true;
    } else {
      std::fprintf(stderr, "sorbeth-console: unknown argument %s\n\n%s", arg.c_str(), kUsage);
      return 2;
    }
  }
  if (name.empty() || name.find('/') != std::string::npos) {
    std::fputs("sorbeth-console: the channel name may not be empty or hold a '/'\n", stderr);
    return 2;
  }

  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  std::deque<std::string> replies;
  CConsole console(name, size, replies);
  // The error text is taken from errno as the failed construction left it.
  if (!console.IsValid()) {
    std::fprintf(stderr, "sorbeth-console: cannot open the debug channel %s: %s\n", name.c_str(),
                 std::strerror(errno));
    return 1;
  }
  std::fprintf(stderr, "sorbeth-console: waiting for the game on channel %s\n", name.c_str());

  std::string typed;
  bool input = true;
  while (!g_stop) {
    pollfd entry{STDIN_FILENO, POLLIN, 0};
    // The 5 ms poll timeout paces the loop while input is open; once it is closed, the usleep
    // below keeps the same pace.
    if (input && poll(&entry, 1, 5) > 0) {
      char buffer[4096];
      const ssize_t got = read(STDIN_FILENO, buffer, sizeof(buffer));
      // At end of file or on a read error, standard input is no longer polled.
      if (got <= 0) {
        input = false;  // no more input; keep showing the log
      } else {
        typed.append(buffer, static_cast<size_t>(got));
        // Each complete line becomes one queued reply, and a partial line waits for its newline:
        // "ab\ncd" queues "ab" and keeps "cd".
        for (size_t end; (end = typed.find('\n')) != std::string::npos; typed.erase(0, end + 1)) {
          replies.push_back(typed.substr(0, end));
        }
      }
    } else if (!input) {
      usleep(5000);
    }
    console.Poll();
    if (console.GameEnded()) {
      // Without --keep, the program exits after the game's EXIT message.
      if (!keep) break;
      console.Rearm();
    }
  }
  return 0;
}
