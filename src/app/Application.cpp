#include "app/Application.h"

#include <cstdio>
#include <filesystem>

#include "anim/TweenRegistry.h"
#include "app/CommandLine.h"
#include "app/Configuration.h"
#include "app/Directories.h"
#include "app/DumpVariables.h"
#include "app/MainWindow.h"
#include "app/MainWindowBackend.h"
#include "app/ScreenSaver.h"
#include "app/SorbethGameEngine.h"
#include "app/StartChecks.h"
#include "app/Watchdog.h"
#include "base/DynamicVariables.h"
#include "base/Log.h"
#include "file/ArchiveTable.h"
#include "file/DiskFiles.h"
#include "file/GameFile.h"
#include "graphics/PngFile.h"
#include "platform/Clock.h"
#include "platform/Input.h"
#include "platform/headless/HeadlessOptions.h"
#include "platform/headless/HeadlessWindow.h"
#include "script/SorbethVariables.h"

namespace sorbeth {

namespace {

namespace fs = std::filesystem;

constexpr int kExitOk = 0;
constexpr int kExitStartFailed = 2;
constexpr const char* kStartErrorCaption = "起動エラー";
constexpr const char* kStartErrorText =
    "ウィンドウの生成に失敗したか、起動スクリプトの読み込みに失敗したため、"
    "エンジンを起動できません。";

// The bundled demo game: beside the executable when installed, else in the source tree it was
// built from.
std::string DemoDirectory(const std::string& executable) {
  const fs::path exeDir = fs::path(executable).parent_path();
  for (const fs::path& candidate :
       {exeDir / "games" / "demo", exeDir.parent_path() / "games" / "demo"}) {
    std::error_code ec;
    if (fs::exists(candidate / "system.ini", ec)) return candidate.string();
  }
  return SORBETH_DEMO_GAME_DIR;
}

unsigned StyleFromConfiguration(const CDynamicVariables& config) {
  if (config.GetBool("ini.Frameless")) return kWindowPopup;
  if (config.GetBool("ini.Resizable")) return kWindowOverlapped;
  return kWindowCaption | kWindowSystemMenu | kWindowMinimizeBox;
}

// Releases the process-wide objects in the order of a normal shutdown.
void ShutDownProcess() {
  CDynamicVariables::Shutdown();
  CInput::Shutdown();
  ReleaseClock();
  ReleaseTweens();
  CLog::Instance().CloseFile();
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "sorbeth: %s\n", message.c_str());
  ShutDownProcess();
  return kExitStartFailed;
}

// A wrong command line: the reason, and where the switches are listed.
int UsageError(const std::string& message) {
  return Fail(message + "\nTry 'sorbeth --help'.");
}

// Help and version go to standard output and end the process before any game is opened.
int PrintAndExit(const std::string& text) {
  std::fputs(text.c_str(), stdout);
  ShutDownProcess();
  return kExitOk;
}

// Why a game folder named on the command line cannot be played; empty when it can be opened.
std::string GameFolderProblem(const std::string& folder) {
  std::error_code ec;
  if (!fs::exists(folder, ec)) return "the game folder " + folder + " does not exist";
  if (!fs::is_directory(folder, ec)) return folder + " is not a folder (give the game's folder)";
  return std::string();
}

// A `-log FILE` copies the debug log to that file; when system.ini leaves the debug mode at 0,
// it also turns the log on at the level of `-loglevel`.
void ApplyLogOptions(const CHeadlessOptions& options, CDynamicVariables& config) {
  const int maxSize = config.GetInt("ini.LogMaxSize");
  if (maxSize > 0) CLog::Instance().SetMaxSize(static_cast<size_t>(maxSize));
  if (options.LogPath().empty()) return;
  if (CLog::Instance().OpenFile(options.LogPath())) {
    std::fprintf(stderr, "sorbeth: cannot write the log file %s\n", options.LogPath().c_str());
  }
  if (config.GetInt("ini.DebugMode") == 0) {
    config.SetInt("ini.DebugMode", 1);
    config.SetInt("ini.DebugLevel", options.LogLevel());
  }
}

// Files named on the command line are relative to the folder the program was started from; the
// game folder becomes the working directory later, so they are made absolute first.
CDynamicVariables::StringMap AbsoluteFileArguments(CDynamicVariables::StringMap arguments) {
  for (const char* name : {"dumpvars", "log", "capture", "input", "stats"}) {
    auto it = arguments.find(name);
    if (it == arguments.end() || it->second.empty()) continue;
    std::error_code ec;
    fs::path absolute = fs::absolute(it->second, ec);
    if (!ec) it->second = absolute.string();
  }
  return arguments;
}

// Tells every problem of the settings and the boot file that can be found before the window
// opens, one line each on standard error and in the log (warnings) or the start-up error box
// (causes that stop the start). True when the game cannot start.
bool ReportStartProblems(const std::string& systemIni, bool iniFound,
                         const CDynamicVariables& config, IWindow& platform) {
  CIni ini;
  ini.Parse(systemIni, kShiftJis);
  CStartProblems problems = CheckSettings(ini, iniFound);
  if (problems.fatal.empty()) {
    CheckBootFile(config.GetString("ini.Boot"), GetRootArchivePath(), problems);
  }
  // The lines quote names and values of the game, in its encoding.
  const TextEncoding encoding = CharsetEncoding(config.GetString("ini.Charset"));
  auto tell = [&](const std::string& line) {
    const std::string text = GameTextToUtf8(line, encoding);
    std::fprintf(stderr, "sorbeth: %s\n", text.c_str());
    return text;
  };
  for (const std::string& warning : problems.warnings) Log(1, "%s", Utf8Text{tell(warning)});
  if (problems.fatal.empty()) return false;
  // The causes reach the log with the box (the headless window logs its boxes).
  std::string causes;
  for (const std::string& line : problems.fatal) causes += "\n" + tell(line);
  platform.ShowMessageBox(std::string(kStartErrorText) + causes, kStartErrorCaption,
                          MessageBoxButtons::kOk, MessageBoxIcon::kError);
  return true;
}

}  // namespace

int RunApplication(int argc, char** argv) {
  const CDynamicVariables::StringMap parsed = ParseCommandLine(argc, argv);
  CommandLineRequest request = CommandLineRequest::kRun;
  std::string error;
  if (CheckCommandLine(parsed, request, error)) return UsageError(error);
  if (request == CommandLineRequest::kHelp) return PrintAndExit(CommandLineHelp());
  if (request == CommandLineRequest::kVersion) return PrintAndExit(VersionText());

  CDynamicVariables& config = CDynamicVariables::Instance();
  config.SetStringMap(kApplicationArgumentsKey, AbsoluteFileArguments(parsed));
  const CApplicationArguments args = CApplicationArguments::FromStore(config);

  CHeadlessOptions options;
  if (options.Parse(config.GetStringMap(kApplicationArgumentsKey), error)) return Fail(error);

  const std::string executable = ExecutablePath(argc > 0 ? argv[0] : "sorbeth");
  config.SetString("ApplicationPath", executable);
  const std::string gameDir = ChooseGameDirectory(args, executable, DemoDirectory(executable));
  if (args.Has("0")) {
    const std::string problem = GameFolderProblem(gameDir);
    if (!problem.empty()) return Fail(problem);
  }
  if (ChangeDirectory(gameDir)) return Fail("cannot open the game folder " + gameDir);
  config.SetString("GameDataPath", gameDir);
  SetRootArchivePath(ChooseRootArchive(gameDir, executable));

  std::string systemIni;
  const bool iniFound = !ReadGameFile("system.ini", systemIni);
  if (!iniFound) systemIni.clear();
  LoadConfiguration(systemIni);
  ApplyLogOptions(options, config);
  // The screen is built before the engine boots; its start-up lines (which renderer draws, and
  // why) go to the log as the game configured it.
  CLog::Instance().SetMode(config.GetInt("ini.DebugMode"));
  CLog::Instance().SetLevel(config.GetInt("ini.DebugLevel"));

  // Message boxes of the headless window are answered at once; their text goes to the log.
  std::unique_ptr<IWindow> platform = CreatePlatformWindow(
      options, WritePngFile, [](const std::string& line) { CLog::Instance().Write(1, line); });
  // Kept to ask, after the run, whether the real-time limit of -timeout ended it.
  const auto* headless = dynamic_cast<const CHeadlessWindow*>(platform.get());
  // Ends the run if the main loop cannot, at -timeout or after the window closes.
  CWatchdog watchdog;
  if (headless && options.TimeoutSeconds() > 0) watchdog.SetTimeout(options.TimeoutSeconds());

  switch (DecideScreenSaver(config.GetBool("ini.ScreenSaver"), args)) {
    case ScreenSaverAction::kShutDown:
      ShutDownProcess();
      return kExitOk;
    case ScreenSaverAction::kShowSettings:
      platform->ShowMessageBox(GameTextToUtf8(config.GetString("ini.ScreenSaverTitle"),
                                              CharsetEncoding(config.GetString("ini.Charset"))),
                               "", MessageBoxButtons::kOk, MessageBoxIcon::kNone);
      ShutDownProcess();
      return kExitOk;
    case ScreenSaverAction::kStart:
      break;
  }

  const SaveDirectoryChoice save = ChooseSaveDirectory(gameDir, config.GetString("ini.SavePath"),
                                                       SaveDirectoryEnvironment::FromProcess());
  config.SetString("SaveDataPath", save.path);

  if (ReportStartProblems(systemIni, iniFound, config, *platform)) {
    return Fail(kStartErrorText);
  }

  int width = config.GetInt("ini.Width");
  int height = config.GetInt("ini.Height");
  if (options.ClientSize()) {
    width = options.ClientSize()->width;
    height = options.ClientSize()->height;
  }
  const bool fsr = args.Has("fsr");
  const std::string rendererSwitch = args.Value("renderer");
  // Only a window made for it can hold the OpenGL renderer's context.
  platform->SetGlCapable(!CScreenSetup::FromConfiguration(fsr, rendererSwitch).forceSoftware);
  std::string engineError;
  int status = kExitOk;
  {
    CSorbethGameEngine* game = nullptr;
    CMainWindow window(std::move(platform), [&](CMainWindow& w) -> std::unique_ptr<IGameEngine> {
      std::unique_ptr<CSorbethGameEngine> made = CSorbethGameEngine::Create(
          w, fsr, rendererSwitch, options.Headless() ? SoundOutput::kSilent : SoundOutput::kDevice,
          engineError);
      game = made.get();
      if (made) watchdog.Watch(&made->Engine().Place());
      return made;
    });
    window.SetCloseWatcher([&watchdog] { watchdog.CloseRequested(); });
    if (save.fallback) {
      Log(3, "save folder %s", Utf8Text{save.path});
    }
    if (window.Create(CWindow::kCentered, CWindow::kCentered, width, height, "",
                      StyleFromConfiguration(config))) {
      status = kExitStartFailed;
      if (!engineError.empty()) std::fprintf(stderr, "sorbeth: %s\n", engineError.c_str());
      // The window's own message box reaches the desktop, or standard error without a display;
      // the headless window only logs it.
      if (options.Headless()) std::fprintf(stderr, "sorbeth: %s\n", kStartErrorText);
      window.Platform().ShowMessageBox(kStartErrorText, kStartErrorCaption, MessageBoxButtons::kOk,
                                       MessageBoxIcon::kError);
    } else {
      window.Run();
      watchdog.Disarm();
      if (headless && headless->TimedOut()) {
        std::fprintf(stderr, "sorbeth: stopped by -timeout after %d s\n", options.TimeoutSeconds());
        status = kHeadlessExitTimedOut;
      }
    }
    watchdog.Disarm();  // the engine, whose place it reads, goes with the window
    if (game && !options.DumpVarsPath().empty() &&
        DumpVariables(game->Engine().Variables(), game->Engine().Encoding(),
                      options.DumpVarsPath())) {
      std::fprintf(stderr, "sorbeth: cannot write %s\n", options.DumpVarsPath().c_str());
    }
  }
  ShutDownProcess();
  return status;
}

}  // namespace sorbeth
