// Small system tags: message boxes, the window caption, the browser, the debug log, `reset`, the
// `file` tag, and the tags that have no effect on this platform.
#include <memory>

#include "anim/Tween.h"
#include "anim/TweenRegistry.h"
#include "engine/Sorbeth.h"
#include "script/SorbethVariables.h"
#include "script/TagAttributes.h"
#include "tags/engine/EngineTags.h"
#include "tags/file/FileTag.h"
#include "tags/net/NetModule.h"

namespace sorbeth {

namespace {

constexpr int kResetFadeMilliseconds = 1000;

class CSystemTags {
 public:
  explicit CSystemTags(CSorbeth& engine) : e_(engine) {}

  static void Register(CSorbeth& engine) {
    auto g = std::make_shared<CSystemTags>(engine);
    CTagRegistry& r = engine.Registry();
    r.Register("dialog", g, &CSystemTags::Dialog);
    r.Register("caption", g, &CSystemTags::Caption);
    r.Register("openbrowser", g, &CSystemTags::OpenBrowser);
    r.Register("debug", g, &CSystemTags::Debug);
    r.Register("debugprint", g, &CSystemTags::DebugPrint);
    r.Register("reset", g, &CSystemTags::Reset);
    // Separate handlers that do nothing on this platform.
    r.Register("statusbar", g, &CSystemTags::NoEffect);
    r.Register("direction", g, &CSystemTags::NoEffect);
    r.Register("vibrate", g, &CSystemTags::NoEffect);
  }

  bool NoEffect(CScriptBlock&, bool) { return false; }

  std::string Desktop(const std::string& gameText) {
    return GameTextToUtf8(gameText, e_.Encoding());
  }

  bool Dialog(CScriptBlock& command, bool) {
    const bool yesNo = command.Has("varname");
    const bool yes =
        e_.ShowMessageBox(Desktop(command.Get("message")), Desktop(command.Get("title")), yesNo);
    if (yesNo) e_.Variables().SetInt(command.Get("varname"), yes ? 1 : 0);
    return false;
  }

  bool Caption(CScriptBlock& command, bool) {
    e_.SetTitle(Desktop(command.Get("data")));
    return false;
  }

  bool OpenBrowser(CScriptBlock& command, bool) {
    e_.OpenBrowser(Desktop(command.Get("url")));
    return false;
  }

  bool Debug(CScriptBlock& command, bool) {
    CLog& log = CLog::Instance();
    log.SetMode(AttrInt(command, "mode"));
    if (command.Has("level")) log.SetLevel(AttrInt(command, "level"));
    // Modes 2 and 3 open the debug link or the debug server, which the network module owns.
    if (CNetModule* net = e_.Find<CNetModule>()) net->OnDebugMode(log.Mode());
    return false;
  }

  bool DebugPrint(CScriptBlock& command, bool) {
    const int level = command.Has("level") ? AttrInt(command, "level") : 0;
    Log(level, "%s(%d): %s %s", e_.CurrentFile(), command.line, command.name, command.Get("data"));
    return false;
  }

  // Writes the persistent data, boots again and fades the new screen in as a transition.
  bool Reset(CScriptBlock& command, bool) {
    e_.WritePersistent(true);
    if (e_.Boot()) {
      e_.LogAt(1, command, "[%s] 起動スクリプトを読み込めません。", command.name);
    }
    CSorbeth* engine = &e_;
    auto fade = std::make_unique<TTween<int>>(
        [engine](int alpha) {
          if (IScreen* screen = engine->Screen()) screen->SetTopLayerAlpha(alpha);
        },
        0, 255, kResetFadeMilliseconds);
    fade->SetCompletion([engine] { engine->CompleteTransition(); });
    e_.SetState(Transition);
    e_.WaitForTransition(RegisterTween(std::move(fade)), true);
    return true;
  }

 private:
  CSorbeth& e_;
};

}  // namespace

void RegisterSystemTags(CSorbeth& engine) {
  CSystemTags::Register(engine);
}

void RegisterFileTags(CSorbeth& engine) {
  CSorbeth* e = &engine;
  engine.Registry().Register("file", [e](CScriptBlock& command, bool) {
    return RunFileTag(command.attributes, e->CurrentFile(), command.line);
  });
}

}  // namespace sorbeth
