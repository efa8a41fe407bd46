// The HTTP tags and `unison` in an engine driven frame by frame, against servers on 127.0.0.1.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

#include <chrono>
#include <thread>

#include "engine/EngineHarness.h"
#include "net/ServerSocket.h"
#include "support/LocalServer.h"
#include "tags/net/NetModule.h"

using namespace std::string_literals;

namespace sorbeth::test {
namespace {

// Adds a CNetModule built from setup_ to each engine. The first constructor keeps the default
// settings but sets the HTTP time limit: 30000 by default, and 300 in the tests where a silent
// server must fail quickly.
class CNetHarness : public CEngineHarness {
 public:
  explicit CNetHarness(const Files& files, uint32_t timeLimit = 30000)
      : CEngineHarness(files) {
    setup_.http.timeLimit = timeLimit;
    AddNetwork();
  }
  CNetHarness(const Files& files, CNetSetup setup) : CEngineHarness(files), setup_(setup) {
    AddNetwork();
  }
  // A new engine on the same folders, with the network.
  void Restart() {
    // The module belongs to the engine object, so it must be added again after Start makes a new
    // one.
    Start();
    AddNetwork();
  }
  // Frames (1 ms of real time apart) until `done` or 15 s have passed.
  template <class Done>
  void FramesUntil(Done done) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    // Stopping when the engine reaches Exit keeps a scenario that ends early from waiting out the
    // full 15 s.
    while (!done() && engine->State() != Exit && std::chrono::steady_clock::now() < limit) {
      Frame();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

 private:
  void AddNetwork() { engine->AddModule(std::make_unique<CNetModule>(setup_)); }
  CNetSetup setup_;
};

std::string Port(const CLocalServer& server) {
  return std::to_string(server.Port());
}

TEST(HttpTags, GetStoresCodeAndBodyAndRunsTheTarget) {
  // The server answers 200 only for this exact target. Its body holds a NUL after "world".
  CLocalServer server([](const CRecordedRequest& r) {
    return CLocalServer::Answer(r.target == "/hello?x=1" ? 200 : 404, "world\0hidden"s);
  });
  // When the request completes, the engine jumps to the done label. The [var name=skipped] placed
  // right after the tag must therefore never run.
  CNetHarness h(
      {{"main.iet", "[httpget url=\"http://127.0.0.1:" + Port(server) +
                        "/hello?x=1\" header_key0=\"Authorization\" header_value0=\"Bearer s3cret\""
                        " varname_code=code varname_data=data label=done]"
                        "[var name=skipped data=1]\n*done\n[var name=after data=1]"}});
  ASSERT_FALSE(h.Boot());
  h.FramesUntil([&] { return h.Var("after") == "1"; });
  EXPECT_EQ(h.Var("code"), "200");
  // Only the bytes before the body's NUL reach the variable.
  EXPECT_EQ(h.Var("data"), "world");
  EXPECT_EQ(h.Var("skipped"), "<absent>");
  // The recorded request's header is looked up by its lower-case name.
  EXPECT_EQ(server.Requests().at(0).headers.at("authorization"), "Bearer s3cret");
  // The credential never reaches the log; the trace shows where it was.
  EXPECT_FALSE(h.Logged("s3cret"));
  EXPECT_TRUE(h.Logged("header_value0=\"***\""));
}

TEST(HttpTags, WithoutATargetTheWaitEndsAndTheScenarioGoesOn) {
  // The URL has no path and the tag names no label.
  CLocalServer server([](const CRecordedRequest&) { return CLocalServer::Answer(200, ""); });
  CNetHarness h(
      {{"main.iet", "[httpget url=\"http://127.0.0.1:" + Port(server) +
                        "\" varname_code=code varname_data=data][var name=after data=1]"}});
  ASSERT_FALSE(h.Boot());
  h.FramesUntil([&] { return h.Var("after") == "1"; });
  // An empty body is a complete answer too.
  EXPECT_EQ(h.Var("code"), "200");
  EXPECT_EQ(h.Var("data"), "");
}

TEST(HttpTags, PostSendsFormTextOrMultipartWithFiles) {
  CLocalServer server([](const CRecordedRequest&) { return CLocalServer::Answer(200, "got"); });
  // The pairs are key0, key1 and key3, and the expected body holds only the first two, so key3
  // after the missing key2 is never sent. Values such as x&y appear in the body exactly as
  // written.
  CNetHarness h({{"main.iet", "[httppost url=\"http://127.0.0.1:" + Port(server) +
                                  "/form\" key0=a value0=1 key1=b value1=x&y key3=never value3=1 "
                                  "varname_code=c1]\n"
                                  "[httppost url=\"http://127.0.0.1:" +
                                  Port(server) +
                                  "/upload\" key0=name value0=me key1=up file1=\"dir/data.bin\" "
                                  "key2=missing file2=absent.bin key3=bare varname_code=c2]"
                                  "[var name=after data=1]"},
                 {"dir/data.bin", std::string("\x01\x00\xff", 3)}});
  ASSERT_FALSE(h.Boot());
  h.FramesUntil([&] { return h.Var("after") == "1"; });
  EXPECT_EQ(h.Var("c1"), "200");
  EXPECT_EQ(h.Var("c2"), "200");
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].headers.at("content-type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(requests[0].body, "a=1&b=x&y");

  const std::string& type = requests[1].headers.at("content-type");
  // The boundary is chosen by the engine, so it is read back from the header. rfind with position
  // 0 tests for a prefix.
  ASSERT_EQ(type.rfind("multipart/form-data; boundary=", 0), 0u);
  const std::string delimiter = "--" + type.substr(type.find('=') + 1);
  // Parts follow key order. The file part carries only the file's last name component, and its
  // bytes, including the NUL and 0xff, are sent unchanged.
  EXPECT_EQ(requests[1].body,
            delimiter + "\r\nContent-Disposition: form-data; name=\"name\"\r\n\r\nme\r\n" +
                delimiter +
                "\r\nContent-Disposition: form-data; name=\"up\"; filename=\"data.bin\"\r\n\r\n" +
                std::string("\x01\x00\xff", 3) + "\r\n" + delimiter + "--\r\n");
  // Each bad pair is left out of the body and gets a log line: file2 names a missing file, and
  // key3 has no value or file.
  EXPECT_TRUE(h.Logged("file2パラメータで指定されたファイルが見つかりません。"));
  EXPECT_TRUE(
      h.Logged("key3パラメータに対応する value3パラメータまたは file3パラメータがありません。"));
}

TEST(HttpTags, CancelEndsTheWaitWithoutAResult) {
  // This is the same reply the silent sync server returns, so the request stays unanswered and the
  // engine keeps waiting.
  CLocalServer server([](const CRecordedRequest&) { return CScriptedReply{{}, 0, true}; });
  CNetHarness h({{"main.iet", "[httpget url=\"http://127.0.0.1:" + Port(server) +
                                  "/\" varname_code=code label=done][var name=after data=1][stop]"
                                  "\n*done\n[var name=handler data=1]"}});
  ASSERT_FALSE(h.Boot());
  // The loop waits until the request has reached the server. The three extra frames then show that
  // the engine stays in HttpWait.
  h.FramesUntil([&] { return !server.Requests().empty(); });
  h.Frames(3);
  EXPECT_EQ(h.engine->State(), HttpWait);
  // Setting s.http.cancel to 1 ends the wait on the next frame. The code variable is never set and
  // the done label never runs, yet the scenario goes on to [var name=after].
  h.engine->Variables().SetInt("s.http.cancel", 1);
  h.Frame();
  EXPECT_NE(h.engine->State(), HttpWait);
  h.Frame();
  EXPECT_EQ(h.Var("after"), "1");
  EXPECT_EQ(h.Var("code"), "<absent>");
  EXPECT_EQ(h.Var("handler"), "<absent>");
}

TEST(HttpTags, FailuresSetANegativeCodeAndTheReason) {
  uint16_t port;
  {
    // This server is destroyed at the end of its block, so the connection to its port is refused.
    CLocalServer gone([](const CRecordedRequest&) { return CScriptedReply{}; }, {}, {}, 0);
    port = gone.Port();
  }
  CLocalServer silent([](const CRecordedRequest&) { return CScriptedReply{{}, 0, true}; });
  CNetHarness h({{"main.iet", "[httpget url=\"http://127.0.0.1:" + std::to_string(port) +
                                  "/\" varname_code=c1 varname_data=d1]"
                                  "[httpget url=\"http://127.0.0.1:" +
                                  Port(silent) +
                                  "/\" varname_code=c2 varname_data=d2][var name=after data=1]"}},
                300);
  ASSERT_FALSE(h.Boot());
  h.FramesUntil([&] { return h.Var("after") == "1"; });
  // A refused connection gives -1 or -2, and its reason text contains "(2".
  EXPECT_TRUE(h.Var("c1") == "-1" || h.Var("c1") == "-2") << h.Var("c1");
  EXPECT_NE(h.Var("d1").find("(2"), std::string::npos) << h.Var("d1");
  // A server that never answers ends in the time limit.
  EXPECT_EQ(h.Var("c2"), "-3");
  EXPECT_EQ(h.Var("d2"), "サーバからの受信に失敗しました(520,0)");
}

TEST(DebugServer, EchoesOnTheLoopbackPortAndABusyPortIsOneLogLine) {
  CActorFactory factory;
  // The busy server holds the port the debug server is told to use. Over 20 frames the failure
  // must be logged exactly once, and Debug().Server() must stay null.
  CServerSocket busy(factory, 0);
  ASSERT_FALSE(busy.Poll());
  CNetSetup setup;
  setup.debugServerPort = busy.Port();
  CNetHarness h({{"main.iet", "[debug mode=3 level=1][wait time=200][var name=after data=1]"}},
                setup);
  ASSERT_FALSE(h.Boot());
  h.Frames(20);
  int lines = 0;
  for (const std::string& line : h.log) lines += line.find("デバッグサーバを開けません") != std::string::npos;
  EXPECT_EQ(lines, 1);
  EXPECT_EQ(h.engine->Find<CNetModule>()->Debug().Server(), nullptr);
}

// --- unison -----------------------------------------------------------------------------------

// A synchronisation server: the time of its copy, its copy, and what was uploaded.
struct CSyncServer {
  long long time = 0;
  std::string copy;
  std::string info = "";  // an answer to "info" other than "OK,<time>"
  bool silent = false;
  // The handler picks its answer from the target's mode parameter. info gets "OK,<time>\n" unless
  // info holds other text, down gets copy, and any other request, such as an upload, gets "OK".
  CLocalServer server{[this](const CRecordedRequest& r) {
    if (silent) return CScriptedReply{{}, 0, true};
    if (r.target.find("mode=info") != std::string::npos) {
      return CLocalServer::Answer(200, info.empty() ? "OK," + std::to_string(time) + "\n" : info);
    }
    if (r.target.find("mode=down") != std::string::npos) return CLocalServer::Answer(200, copy);
    return CLocalServer::Answer(200, "OK");
  }};
  std::string Url() const { return server.Url("/sync.php"); }
};

// The space and @ in the values check URL escaping (%20, %40). The password checks that
// credentials stay out of the log.
std::string UnisonTag(const CSyncServer& sync, const std::string& file) {
  return "[unison file=\"" + file + "\" server=\"" + sync.Url() +
         "\" appname=\"my game\" id=\"me@home\" pass=\"hunter2\"][var name=after data=1]";
}

TEST(Unison, DownloadsTheNewerCopyAndReadsItAtOnce) {
  CSyncServer sync;
  CNetHarness h({{"main.iet", UnisonTag(sync, "saveg.dat")}});
  // The server's copy: persistent data with a variable this game does not have yet.
  h.engine->Variables().SetString("g.score", "42");
  h.engine->WritePersistent(true);
  sync.copy = ReadFileBytes(h.SaveDir() / "saveg.dat");
  // A server time 1000 s ahead makes the server's copy the newer one, so unison downloads it.
  sync.time = static_cast<long long>(std::time(nullptr)) + 1000;
  std::filesystem::remove(h.SaveDir() / "saveg.dat");
  h.Restart();

  ASSERT_FALSE(h.Boot());
  EXPECT_EQ(h.Var("g.score"), "<absent>");
  h.FramesUntil([&] { return h.Var("after") == "1"; });
  EXPECT_EQ(h.Var("g.score"), "42");
  const auto requests = sync.server.Requests();
  // Exactly two requests are expected: info, then down.
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].target,
            "/sync.php?mode=info&appname=my%20game&id=me%40home&pass=hunter2&filename=saveg.dat");
  EXPECT_EQ(requests[1].target.rfind("/sync.php?mode=down&", 0), 0u);
  EXPECT_FALSE(h.Logged("hunter2"));
}

TEST(Unison, UploadsTheNewerLocalCopy) {
  CSyncServer sync;
  // A server time of 1 makes the local file newer, so unison uploads it.
  sync.time = 1;
  CNetHarness h({{"main.iet", UnisonTag(sync, "slot/save01.dat")}});
  std::filesystem::create_directories(h.SaveDir() / "slot");
  WriteFileBytes(h.SaveDir() / "slot" / "save01.dat", std::string("BOWS\0data", 9));
  ASSERT_FALSE(h.Boot());
  h.FramesUntil([&] { return h.Var("after") == "1"; });
  EXPECT_EQ(h.Var("s.result"), "<absent>");
  const auto requests = sync.server.Requests();
  ASSERT_EQ(requests.size(), 2u);
  const CRecordedRequest& up = requests[1];
  EXPECT_EQ(up.method, "POST");
  EXPECT_EQ(up.target, "/sync.php");
  // The filetime field must carry the local file's modification time in whole seconds.
  struct stat info;
  ASSERT_EQ(stat((h.SaveDir() / "slot" / "save01.dat").c_str(), &info), 0);
  // The filename field holds only "save01.dat", while the file part keeps the relative path
  // "slot/save01.dat". The NUL in the data checks binary content.
  for (const std::string& field :
       {"name=\"mode\"\r\n\r\nup\r\n"s, "name=\"appname\"\r\n\r\nmy game\r\n"s,
        "name=\"id\"\r\n\r\nme@home\r\n"s, "name=\"pass\"\r\n\r\nhunter2\r\n"s,
        "name=\"filename\"\r\n\r\nsave01.dat\r\n"s,
        "name=\"filetime\"\r\n\r\n" + std::to_string(info.st_mtime) + "\r\n",
        "name=\"file\"; filename=\"slot/save01.dat\"\r\nContent-Type: "
        "application/octet-stream\r\n\r\nBOWS\0data\r\n"s}) {
    EXPECT_NE(up.body.find(field), std::string::npos) << field;
  }
}

TEST(Unison, FailuresGoToTheLogAndSResult) {
  struct Case {
    const char* title;
    std::string info;
    bool silent;
    std::string result;
  };
  // Each case gives an info answer, or silence, and the expected s.result. "NG,<reason>" passes
  // the reason through unchanged.
  const Case cases[] = {
      {"refused by the server", "NG,wrong password", false, "wrong password"},
      {"nonsense answer", "<html>", false, "情報取得中にサーバが不正な応答を返しました"},
      {"never answers", "", true, "サーバとの通信中に問題が発生しました"},
  };
  for (const Case& c : cases) {
    CSyncServer sync;
    sync.info = c.info;
    sync.silent = c.silent;
    // The 300 ms limit together with the 5 s check below shows that even the silent case ends
    // promptly.
    CNetHarness h({{"main.iet", UnisonTag(sync, "saveg.dat")}}, 300);
    ASSERT_FALSE(h.Boot());
    const auto started = std::chrono::steady_clock::now();
    h.FramesUntil([&] { return h.Var("after") == "1"; });
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5)) << c.title;
    EXPECT_EQ(h.Var("s.result"), c.result) << c.title;
    // The log line starts with the scenario file and line of the tag.
    EXPECT_TRUE(h.Logged("main.iet(1): [unison] " + c.result)) << c.title;
  }
}

// Names typed by a player reach these tags through variables: none of them may write or read
// outside the save folder (downloads: the game folder). The game folder is the working directory,
// the save folder its sibling; "escape.*" beside both must never appear.
TEST(TypedFileNames, NamesThatLeaveTheirFolderAreRefusedAndLogged) {
  CSyncServer sync;
  sync.copy = "BOWS copy";
  // An httpget download name is checked against the game folder; the other tags are checked
  // against the save folder.
  sync.time = static_cast<long long>(std::time(nullptr)) + 1000;  // the server's copy is newer
  CLocalServer web([](const CRecordedRequest&) { return CLocalServer::Answer(200, "body"); });
  const std::string webUrl = "http://127.0.0.1:" + Port(web) + "/";
  struct CNameCase {
    std::string tag;  // with the name in f.name
    std::string name;
    const char* logged;  // the refusal; null for a name that stays inside
  };
  // kSave is the refusal for names outside the save folder, and kDownload is the refusal for
  // download names outside the game folder.
  const char* const kSave = "セーブフォルダーの外のファイルは使えません。";
  const char* const kDownload = "ゲームフォルダーの外には保存できません。";
  CTempDir elsewhere;
  const std::string absolute = (elsewhere.Path() / "escape.dat").string();
  // The cases cover parent steps with / and \, stepping back out of a subfolder, an absolute path
  // and a drive-prefixed name. "inside..dat" contains two dots but no parent step, so it must be
  // accepted.
  const CNameCase cases[] = {
      {"[save file=$f.name]", "../escape.dat", kSave},
      {"[save file=$f.name]", "..\\escape.dat", kSave},
      {"[save file=$f.name]", "slot/../../escape.dat", kSave},
      {"[save file=$f.name]", absolute, kSave},
      {"[save file=$f.name]", "C:escape.dat", kSave},
      {"[save file=$f.name]", "inside..dat", nullptr},
      {"[load file=$f.name]", "../escape.dat", kSave},
      {"[unison file=$f.name server=\"" + sync.Url() + "\" appname=a id=b pass=c]",
       "../escape.dat", kSave},
      {"[httpget url=\"" + webUrl + "\" filename=$f.name varname_code=code]", "../escape.bin",
       kDownload},
      {"[httpget url=\"" + webUrl + "\" filename=$f.name varname_code=code]", "inside.bin",
       nullptr},
  };
  for (const CNameCase& c : cases) {
    SCOPED_TRACE(c.tag + " " + c.name);
    const size_t requestsBefore = web.Requests().size();
    CNetHarness h({{"main.iet", c.tag + "[var name=after data=1]"}});
    // As a text field leaves it: the bytes typed, with no scenario quoting in between.
    h.engine->Variables().SetString("f.name", c.name);
    // An outside save for `load` to find.
    WriteFileBytes(h.GameDir().parent_path() / "escape.dat", "BOWS");
    ASSERT_FALSE(h.Boot());
    h.FramesUntil([&] { return h.Var("after") == "1"; });
    EXPECT_EQ(h.Var("after"), "1");
    const auto outside = h.GameDir().parent_path();
    EXPECT_EQ(ReadFileBytes(outside / "escape.dat"), "BOWS");
    EXPECT_FALSE(std::filesystem::exists(outside / "escape.bin"));
    EXPECT_FALSE(std::filesystem::exists(absolute));
    if (c.logged) {
      // The log quotes the tag's attribute with the typed name, then the refusal. Which attribute
      // is quoted, file= or filename=, depends on the tag.
      EXPECT_TRUE(h.Logged(std::string("file=\"") + c.name + "\"] " + c.logged) ||
                  h.Logged(std::string("filename=\"") + c.name + "\"] " + c.logged));
      if (c.tag.starts_with("[httpget")) {
        // A refused download sets the code to -1 before any request goes out.
        EXPECT_EQ(h.Var("code"), "-1");
        EXPECT_EQ(web.Requests().size(), requestsBefore) << "the request is not sent";
      }
    } else {
      EXPECT_FALSE(h.Logged(kSave));
      EXPECT_FALSE(h.Logged(kDownload));
      // An accepted name must have produced its file, in the save folder for save and in the game
      // folder for httpget.
      const auto inside = c.tag.starts_with("[save") ? h.SaveDir() : h.GameDir();
      EXPECT_TRUE(std::filesystem::exists(inside / c.name));
    }
  }
}

}  // namespace
}  // namespace sorbeth::test
