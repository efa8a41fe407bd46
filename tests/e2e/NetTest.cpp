// Headless games that talk to servers on 127.0.0.1, and a game in debug mode 2 watched by the
// console tool.
#include <gtest/gtest.h>

#include <unistd.h>

#include <thread>

#include "E2eSupport.h"
#include "support/LocalServer.h"

namespace sorbeth::test {
namespace {

// Valid settings for a 64x48 UTF-8 game; the console test adds a DEBUG_LINK_NAME line to them.
constexpr const char* kIni = "[WINDOWS]\nWIDTH=64\nHEIGHT=48\nCHARSET=UTF-8\nSAVEPATH=save\n";

TEST(NetGame, HttpGetAndPostWithAFileFillTheVariables) {
  // Every GET gets 200 and "hello " plus its target, so each variable shows which path was asked
  // for. Any other request gets 201 only when its multipart body holds note.txt's bytes under that
  // file name, and 400 otherwise.
  CLocalServer server([](const CRecordedRequest& r) {
    if (r.method == "GET") return CLocalServer::Answer(200, "hello " + r.target);
    const bool hasFile =
        r.body.find("filename=\"note.txt\"\r\n\r\nfile bytes\r\n") != std::string::npos;
    return CLocalServer::Answer(hasFile ? 201 : 400, hasFile ? "stored" : "no file");
  });
  // Url("") is the server's root; the script adds a path to it for each request.
  const std::string base = server.Url("");
  CE2eGame game(std::map<std::string, std::string>{
      {"system.ini", kIni},
      {"note.txt", "file bytes"},
      {"main.iet", "[httpget url=\"" + base +
                       "/greet?n=1\" varname_code=gc varname_data=gd]\n"
                       "[httppost url=\"" +
                       base +
                       "/store\" key0=title value0=memo key1=attachment "
                       "file1=note.txt varname_code=pc varname_data=pd label=posted]\n"
                       "[var name=skipped data=1]\n*posted\n"
                       "[httpget url=\"" +
                       base +
                       "/file\" filename=copy.txt varname_code=fc "
                       "varname_data=fd]\n"}});
  const GameRun run = game.Run();
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.Var("gc"), "200");
  EXPECT_EQ(run.Var("gd"), "hello /greet?n=1");
  EXPECT_EQ(run.Var("pc"), "201");
  EXPECT_EQ(run.Var("pd"), "stored");
  // label=posted on the httppost sends the script to *posted after the post, so the var line
  // between them never runs.
  EXPECT_EQ(run.Var("skipped"), "<absent>");
  EXPECT_EQ(run.Var("fc"), "200");
  // With filename=copy.txt the reply body goes to the file and the data variable stays empty; the
  // next line reads the file.
  EXPECT_EQ(run.Var("fd"), "");
  EXPECT_EQ(ReadFileBytes(game.Folder() / "copy.txt"), "hello /file");
}

TEST(NetGame, ConsoleReceivesTheLogOfAGameInDebugMode2) {
  // The process id makes the channel name unique, so separate test runs never share a
  // shared-memory channel.
  const std::string channel = "SorbethE2e_" + std::to_string(getpid());
  CE2eGame game(std::map<std::string, std::string>{
      {"system.ini", std::string(kIni) + "DEBUG_LINK_NAME=" + channel + "\n"},
      {"main.iet",
       "[debug mode=2 level=3]\n[debugprint data=\"hello console\"]\n"
       "[wait time=100]\n[debugprint data=\"second frame\"]\n"}});
  // The console ends when the game says "EXIT"; `timeout` bounds it should that never come.
  CommandResult console;
  // RunCommand blocks until the console exits, so it runs on its own thread while this thread
  // starts the game.
  std::thread watcher([&] {
    console = RunCommand({"timeout", "30", ConsoleExe(), "--name", channel});
  });
  const std::string map = "/dev/shm/" + channel + "_map";
  // The test polls up to 5000 times at 1 ms (about 5 s) for the console to create its file under
  // /dev/shm, so that the game finds the channel open. If the file never appears, the game starts
  // anyway and the assertions below report the failure.
  for (int i = 0; i < 5000 && access(map.c_str(), F_OK) != 0; ++i) usleep(1000);
  const GameRun run = game.Run();
  watcher.join();
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(console.status, 0) << console.output;
  EXPECT_NE(console.output.find("main.iet(2): debugprint hello console"), std::string::npos)
      << console.output;
  EXPECT_NE(console.output.find("main.iet(4): debugprint second frame"), std::string::npos)
      << console.output;
  EXPECT_NE(console.output.find("the game has ended"), std::string::npos) << console.output;
  EXPECT_NE(access(map.c_str(), F_OK), 0);  // the console removed its channel
}

TEST(NetGame, ConsoleExplainsItself) {
  const CommandResult help = RunCommand({ConsoleExe(), "--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.output.find("DEBUG_MODE=2"), std::string::npos);
  // An unknown option makes the console exit with status 2.
  EXPECT_EQ(RunCommand({ConsoleExe(), "--bogus"}).status, 2);
}

}  // namespace
}  // namespace sorbeth::test
