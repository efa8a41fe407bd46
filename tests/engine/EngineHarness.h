// A game in a temporary folder and an engine driven frame by frame on a fake clock.
#pragma once

#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "anim/TweenRegistry.h"
#include "app/Configuration.h"
#include "base/DynamicVariables.h"
#include "base/Log.h"
#include "engine/SaveData.h"
#include "engine/Sorbeth.h"
#include "file/ArchiveTable.h"
#include "script/SorbethVariables.h"
#include "support/TestSupport.h"
#include "tags/anim/TweenModule.h"
#include "tags/engine/EngineTagsModule.h"
#include "tags/lua/LuaModule.h"

namespace sorbeth::test {

using Files = std::map<std::string, std::string>;

class CFakeKeys : public IKeyStates {
 public:
  bool IsTriggered(int key) override { return triggered.count(key) != 0; }
  bool IsDown(int key) override { return down.count(key) != 0 || triggered.count(key) != 0; }
  std::set<int> triggered;
  std::set<int> down;
};

class CFakeHost : public IEngineHost {
 public:
  bool ShowMessageBox(const std::string& text, const std::string& caption, bool yesNo) override {
    boxes.push_back(caption + "|" + text);
    return yesNo && answerYes;
  }
  void SetTitle(const std::string& t) override { title = t; }
  void ToggleFullScreen() override { ++fullScreenToggles; }
  void OpenBrowser(const std::string& url) override { opened.push_back(url); }
  bool IsCloseRequested() override { return closeRequested; }
  bool closeRequested = false;
  std::vector<std::string> boxes;
  std::vector<std::string> opened;
  std::string title;
  bool answerYes = false;
  int fullScreenToggles = 0;
};

// Records printed text; text always fits unless a test says otherwise.
class CRecordingMessageLayers : public IMessageLayers {
 public:
  PrintResult Print(const std::string& text, size_t& overflowAt) override {
    printed.push_back(text);
    if (overflowAfter != std::string::npos && text.size() > overflowAfter) {
      overflowAt = overflowAfter;
      overflowAfter = std::string::npos;
      return PrintResult::Overflowed;
    }
    return PrintResult::Printed;
  }
  bool IsTextFinished() override { return true; }
  bool AreEffectsOver() override { return true; }
  void ShowAllText() override {}
  void StartEffects(const std::string&, bool, bool) override {}
  void FinishEffects() override {}
  void CompleteText() override {}
  void ShowClickGlyph() override {}
  void RemoveClickGlyph() override {}
  void Reset() { ++resets; }
  std::vector<std::string> printed;
  size_t overflowAfter = std::string::npos;
  int resets = 0;
};

// The harness's fakes, lent to the engine as modules (the engine owns its modules; the fakes stay
// with the harness, so that a test reads and sets them while the engine runs).
class CFakeKeysModule : public IEngineModule, public IKeyStates {
 public:
  explicit CFakeKeysModule(IKeyStates& keys) : keys_(keys) {}
  bool IsTriggered(int key) override { return keys_.IsTriggered(key); }
  bool IsDown(int key) override { return keys_.IsDown(key); }

 private:
  IKeyStates& keys_;
};

class CMessageLayersModule : public IEngineModule, public IMessageLayers {
 public:
  explicit CMessageLayersModule(CRecordingMessageLayers& layers) : layers_(layers) {}
  void Boot() override { layers_.Reset(); }
  PrintResult Print(const std::string& text, size_t& overflowAt) override {
    return layers_.Print(text, overflowAt);
  }
  bool IsTextFinished() override { return layers_.IsTextFinished(); }
  bool AreEffectsOver() override { return layers_.AreEffectsOver(); }
  void ShowAllText() override { layers_.ShowAllText(); }
  void StartEffects(const std::string& set, bool empty, bool continuation) override {
    layers_.StartEffects(set, empty, continuation);
  }
  void FinishEffects() override { layers_.FinishEffects(); }
  void CompleteText() override { layers_.CompleteText(); }
  void ShowClickGlyph() override { layers_.ShowClickGlyph(); }
  void RemoveClickGlyph() override { layers_.RemoveClickGlyph(); }

 private:
  CRecordingMessageLayers& layers_;
};

// A game in a temporary folder, entered as the working directory, with the configuration store
// (the [WINDOWS] lines given), the archive table and the debug log set up for it. Log lines are
// collected in `log` (mode 1 writes to a discarded console).
class CGameFolderFixture {
 public:
  CGameFolderFixture(const Files& files, const std::string& windowsSection) : cwd_(Prepare(files)) {
    CDynamicVariables::Shutdown();
    LoadConfiguration("[WINDOWS]\n" + windowsSection);
    CDynamicVariables& config = CDynamicVariables::Instance();
    config.SetString("GameDataPath", GameDir().string());
    config.SetString("SaveDataPath", SaveDir().string());
    ClearArchiveCaches();
    SetRootArchivePath("root.pfs");
    null_ = std::fopen("/dev/null", "w");
    CLog::Instance().SetConsole(null_);
    CLog::Instance().SetObserver([this](const std::string& line) { log.push_back(line); });
  }
  CGameFolderFixture(const CGameFolderFixture&) = delete;
  CGameFolderFixture& operator=(const CGameFolderFixture&) = delete;

  virtual ~CGameFolderFixture() {
    engine.reset();
    ReleaseTweens();
    CLog::Instance().Reset();
    if (null_) std::fclose(null_);
    CDynamicVariables::Shutdown();
  }

  bool Boot() { return engine->Boot(); }

  std::string Var(const std::string& name) {
    CVariant* v = engine->Variables().Find(name);
    return v ? v->GetString() : "<absent>";
  }
  bool Logged(const std::string& text) const {
    for (const auto& line : log)
      if (line.find(text) != std::string::npos) return true;
    return false;
  }

  std::filesystem::path GameDir() const { return dir_.Path() / "game"; }
  std::filesystem::path SaveDir() const { return dir_.Path() / "save"; }

  std::unique_ptr<CSorbeth> engine;
  std::vector<std::string> log;
  uint32_t now = 1000;

 private:
  std::filesystem::path Prepare(const Files& files) {
    std::filesystem::create_directories(dir_.Path() / "game");
    std::filesystem::create_directories(dir_.Path() / "save");
    for (const auto& [name, content] : files) WriteFileBytes(dir_.Path() / "game" / name, content);
    return dir_.Path() / "game";
  }

  CTempDir dir_;
  CWorkingDir cwd_;
  FILE* null_ = nullptr;
};

// The modules every engine of the harnesses has: the interpreter's tags, the tweens, the Lua
// bridge, and the tags whose subsystem is not built yet.
inline void AddStandardModules(CSorbeth& engine) {
  engine.AddModule(std::make_unique<CEngineTagsModule>());
  engine.AddModule(std::make_unique<CTweenModule>());
  engine.AddModule(std::make_unique<CLuaModule>());
  engine.AddModule(std::make_unique<CPendingTagsModule>());
}

class CEngineHarness : public CGameFolderFixture {
 public:
  // `files` are written into the game folder; the scenarios are UTF-8.
  explicit CEngineHarness(const Files& files, int debugMode = 1, int debugLevel = 3)
      : CGameFolderFixture(files, "CHARSET=UTF-8\nDEBUG_MODE=" + std::to_string(debugMode) +
                                      "\nDEBUG_LEVEL=" + std::to_string(debugLevel) + "\n") {
    Start();
  }

  // A new engine on the same folders (as after a restart of the program).
  void Start() {
    engine.reset();
    engine = std::make_unique<CSorbeth>(CEngineSetup::FromConfiguration(&host));
    AddStandardModules(*engine);
    engine->AddModule(std::make_unique<CFakeKeysModule>(keys));
    engine->AddModule(std::make_unique<CMessageLayersModule>(messages));
  }

  // One frame 16 ms after the previous one.
  void Frame() {
    now += 16;
    engine->RunFrame(now, true);
    keys.triggered.clear();
  }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) Frame();
  }
  // Frames until the scenario ends or `limit` frames ran.
  int RunToExit(int limit = 1000) {
    int frames = 0;
    while (engine->State() != Exit && frames < limit) {
      Frame();
      ++frames;
    }
    return frames;
  }

  CFakeKeys keys;
  CFakeHost host;
  CRecordingMessageLayers messages;
};

}  // namespace sorbeth::test
