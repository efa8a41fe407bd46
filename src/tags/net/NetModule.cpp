#include "tags/net/NetModule.h"

#include "base/Log.h"
#include "engine/SaveData.h"
#include "base/TextCodec.h"
#include "engine/Sorbeth.h"
#include "file/DiskFiles.h"
#include "net/SaveSync.h"
#include "script/SorbethVariables.h"

namespace sorbeth {

namespace {

// Credentials never reach the trace of executed commands: the password of `unison`, and the
// value of an Authorization header of `httpget` and `httppost`.
bool IsAuthorizationValue(const CScriptBlock& command, const std::string& attribute) {
  static constexpr std::string_view kValue = "header_value";
  if (attribute.compare(0, kValue.size(), kValue) != 0) return false;
  std::string key = command.Get("header_key" + attribute.substr(kValue.size()));
  for (char& c : key) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return key == "authorization" || key == "proxy-authorization";
}

class CNetTags {
 public:
  CNetTags(CSorbeth& engine, CSorbethHttp& http, const CNetSetup& setup)
      : e_(engine), http_(http), setup_(setup) {}

  static void Register(CSorbeth& engine, CSorbethHttp& http, const CNetSetup& setup) {
    auto g = std::make_shared<CNetTags>(engine, http, setup);
    CTagRegistry& r = engine.Registry();
    r.Register("httpget", g, &CNetTags::Request);
    r.Register("httppost", g, &CNetTags::Request);
    r.Register("unison", g, &CNetTags::Unison);
    r.SetSecretRule("httpget", IsAuthorizationValue);
    r.SetSecretRule("httppost", IsAuthorizationValue);
    r.SetSecretRule("unison", [](const CScriptBlock&, const std::string& attribute) {
      return attribute == "pass";
    });
  }

  bool Request(CScriptBlock& command, bool) {
    e_.SetState(HttpWait);
    e_.Variables().SetInt("s.http.cancel", 0);
    http_.Start(command);
    return false;
  }

  bool Unison(CScriptBlock& command, bool) {
    const CSyncRequest request{command.Get("file"), command.Get("server"), command.Get("appname"),
                               command.Get("id"), command.Get("pass")};
    // The name may come from a player's typed text: the file must stay inside the save folder.
    if (LeavesFolder(request.file)) {
      e_.LogAt(1, command, "[%s file=\"%s\"] セーブフォルダーの外のファイルは使えません。",
               command.name, request.file);
      e_.Variables().SetString("s.result",
                               Utf8ToGameText("指定されたファイルが開けません", e_.Encoding()));
      return false;
    }
    const char persistentKind = PersistentKind(request.file);
    // The persistent data as it is now, so that an upload carries the latest of it.
    if (persistentKind) e_.WritePersistent(false);
    bool downloaded = false;
    const std::string result =
        Synchronize(request, e_.Setup().saveDataPath, setup_.http, e_.Encoding(), downloaded);
    // A new copy of a persistent file takes effect at once; game saves are read when loaded.
    if (downloaded && persistentKind) e_.SaveData().LoadFile(request.file, persistentKind);
    if (!result.empty()) {
      e_.LogAt(1, command, "[%s] %s", command.name, result);
      e_.Variables().SetString("s.result", result);
    }
    return false;
  }

 private:
  static char PersistentKind(const std::string& file) {
    std::string lower = file;
    for (char& c : lower) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    }
    if (lower == CSaveData::kGlobalFile) return CSaveData::kKindGlobal;
    if (lower == CSaveData::kSystemFile) return CSaveData::kKindSystem;
    return 0;
  }

  CSorbeth& e_;
  CSorbethHttp& http_;
  const CNetSetup& setup_;
};

}  // namespace

void CNetModule::RegisterTags(CSorbeth& engine) {
  engine_ = &engine;
  http_ = std::make_unique<CSorbethHttp>(engine, setup_.http);
  CNetTags::Register(engine, *http_, setup_);
}

void CNetModule::Update(FrameSlot slot, uint32_t now) {
  if (slot == FrameSlot::kDebugLink) debug_.Update(CLog::Instance().Mode(), now);
}

void CNetModule::OnDebugMode(int mode) {
  debug_.Open(mode, engine_ ? engine_->Now() : 0);
}

}  // namespace sorbeth
