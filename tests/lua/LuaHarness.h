// An engine with the Lua bridge whose key and pointer questions go to a real input sampler fed by
// a fake desktop, on a game in a temporary folder.
#pragma once

#include <functional>
#include <map>
#include <set>

#include "engine/EngineHarness.h"
#include "platform/Input.h"
#include "tags/lua/LuaModule.h"

namespace sorbeth::test {

class CFakeDesktop : public IInputSource {
 public:
  bool IsKeyDown(int key) const override { return down.count(key) != 0; }
  // Tests put keys into `down` by hand: a key seen down after being seen up counts one press.
  uint32_t PressCount(int key) const override {
    const bool isDown = IsKeyDown(key);
    if (isDown && !seenDown_.count(key)) ++presses_[key];
    if (isDown)
      seenDown_.insert(key);
    else
      seenDown_.erase(key);
    return presses_[key];
  }
  bool IsForeground() const override { return true; }
  bool ButtonsSwapped() const override { return false; }
  PixelPoint CursorPosition() const override { return pointer; }
  PixelSize ClientSize() const override { return {640, 480}; }
  std::set<int> down;
  PixelPoint pointer{0, 0};

 private:
  mutable std::set<int> seenDown_;
  mutable std::map<int, uint32_t> presses_;
};

class CLuaHarness : public CGameFolderFixture {
 public:
  // `settings` adds lines to the WINDOWS section of system.ini; `setup` adjusts the engine's.
  explicit CLuaHarness(const Files& files, const std::string& settings = "",
                       const std::function<void(CEngineSetup&)>& setup = nullptr)
      : CGameFolderFixture(files, "CHARSET=UTF-8\nDEBUG_MODE=1\nDEBUG_LEVEL=3\n" + settings) {
    input.SetSource(&desktop);
    CEngineSetup engineSetup = CEngineSetup::FromConfiguration(&host);
    if (setup) setup(engineSetup);
    engine = std::make_unique<CSorbeth>(engineSetup);
    engine->AddModule(std::make_unique<CEngineTagsModule>());
    engine->AddModule(std::make_unique<CTweenModule>());
    engine->AddModule(std::make_unique<CLuaModule>(&input));
    engine->AddModule(std::make_unique<CPendingTagsModule>());
    engine->AddModule(std::make_unique<CFakeKeysModule>(keys));
    engine->AddModule(std::make_unique<CMessageLayersModule>(messages));
  }

  ~CLuaHarness() override { engine.reset(); }

  CLua& Lua() { return engine->Find<CLuaModule>()->Lua(); }

  // One frame 16 ms after the previous one; the sampler reads the fake desktop first.
  void Frame() {
    now += 16;
    input.Sample(now);
    engine->RunFrame(now, true);
    keys.triggered.clear();
  }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) Frame();
  }
  int Count(const std::string& text) const {
    int count = 0;
    for (const auto& line : log) count += line.find(text) != std::string::npos;
    return count;
  }
  // Runs `code` as a chunk and fails the test on a Lua error.
  void Run(const std::string& code) { EXPECT_FALSE(Lua().RunChunk(code)) << Lua().GetLastError(); }

  CFakeDesktop desktop;
  CInput input;
  CFakeKeys keys;
  CFakeHost host;
  CRecordingMessageLayers messages;
};

}  // namespace sorbeth::test
