// `save` and `load`: game saves named by the scenario, in the save directory.
#include "engine/SaveData.h"
#include "engine/Sorbeth.h"
#include "file/DiskFiles.h"
#include "tags/engine/EngineTags.h"

namespace sorbeth {

namespace {

constexpr const char* kMissingFile = "[%s] パラメータが不足しているか、間違っています。";
// The cause follows: a damaged file is refused whole and the game goes on as it stood.
constexpr const char* kNotLoaded = "[%s file=\"%s\"] セーブデータを読み込めませんでした。(%s)";
constexpr const char* kOutsideSaveFolder =
    "[%s file=\"%s\"] セーブフォルダーの外のファイルは使えません。";

class CSaveTags {
 public:
  explicit CSaveTags(CSorbeth& engine) : e_(engine) {}

  static void Register(CSorbeth& engine) {
    auto g = std::make_shared<CSaveTags>(engine);
    engine.Registry().Register("save", g, &CSaveTags::Save);
    engine.Registry().Register("load", g, &CSaveTags::Load);
  }

  // A save that cannot be written is logged by the save code; the game goes on either way.
  bool Save(CScriptBlock& command, bool) {
    const std::string file = command.Get("file");
    if (file.empty()) {
      e_.LogAt(1, command, kMissingFile, command.name);
      return false;
    }
    if (Refused(command, file)) return false;
    e_.SaveData().SaveGame(file, true);
    e_.WritePersistent(true);
    return false;
  }

  bool Load(CScriptBlock& command, bool) {
    const std::string file = command.Get("file");
    const int line = command.line;
    if (file.empty()) {
      e_.LogAt(1, command, kMissingFile, command.name);
      return false;
    }
    if (Refused(command, file)) return false;
    if (e_.SaveData().LoadFile(file)) {
      e_.LogAt(1, command, kNotLoaded, command.name, file, e_.SaveData().Refusal());
      return false;
    }
    // The loaded layers were rebuilt on the back page: a transition of this tag's attributes
    // shows them, or they show at once.
    if (command.Has("type")) {
      if (const TagHandler* trans = e_.Registry().Find("trans")) {
        CScriptBlock transition = command;
        transition.name = "trans";
        transition.line = line;
        return (*trans)(transition, false);
      }
    }
    if (e_.Screen()) e_.Screen()->Flip();
    return false;
  }

 private:
  // A name may come from a player's typed text: it must stay inside the save folder.
  bool Refused(const CScriptBlock& command, const std::string& file) {
    if (!LeavesFolder(file)) return false;
    e_.LogAt(1, command, kOutsideSaveFolder, command.name, file);
    return true;
  }

  CSorbeth& e_;
};

}  // namespace

void RegisterSaveTags(CSorbeth& engine) {
  CSaveTags::Register(engine);
}

}  // namespace sorbeth
