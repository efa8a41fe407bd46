// Handler commands bound to keys and engine events, the key configuration, the right-click script
// settings and the automatic-save mode.
#include "base/Numbers.h"
#include "engine/Sorbeth.h"
#include "script/TagAttributes.h"
#include "tags/engine/EngineTags.h"

namespace sorbeth {

namespace {

// Each row names the tag that sets the handler of one engine event and the tag that clears it.
struct CEventTag {
  const char* set;
  const char* remove;
  EngineEvent event;
};

// A new row is enough to give an event both tags, since Register loops over this table.
constexpr CEventTag kEventTags[] = {
    {"setonautomodein", "delonautomodein", kEventAutoModeIn},
    {"setonautomodeout", "delonautomodeout", kEventAutoModeOut},
    {"setoncommandskipin", "deloncommandskipin", kEventCommandSkipIn},
    {"setoncommandskipout", "deloncommandskipout", kEventCommandSkipOut},
    {"setoncontrolskipin", "deloncontrolskipin", kEventControlSkipIn},
    {"setoncontrolskipout", "deloncontrolskipout", kEventControlSkipOut},
    {"setonhidein", "delonhidein", kEventHideIn},
    {"setonhideout", "delonhideout", kEventHideOut},
    {"setonbacklogin", "delonbacklogin", kEventBacklogIn},
    {"setonbacklogout", "delonbacklogout", kEventBacklogOut},
    {"setondirchg", "delondirchg", kEventDirectionChange},
};

class CHandlerTags {
 public:
  explicit CHandlerTags(CSorbeth& engine) : e_(engine) {}

  static void Register(CSorbeth& engine) {
    auto g = std::make_shared<CHandlerTags>(engine);
    CTagRegistry& r = engine.Registry();
    r.Register("setonpush", g, &CHandlerTags::SetOnPush);
    r.Register("delonpush", g, &CHandlerTags::DelOnPush);
    for (const CEventTag& tag : kEventTags) {
      const EngineEvent event = tag.event;
      // Each lambda holds g, so the group object lives as long as the registry keeps the lambda,
      // and its own copy of the row's event.
      r.Register(tag.set, [g, event](CScriptBlock& command, bool) {
        g->e_.EventHandler(event) = g->StoredHandler(command);
        return false;
      });
      r.Register(tag.remove, [g, event](CScriptBlock&, bool) {
        // Clearing stores a default-constructed block in place of the handler.
        g->e_.EventHandler(event) = CScriptBlock();
        return false;
      });
    }
    r.Register("keyconfig", g, &CHandlerTags::KeyConfig);
    r.Register("rclick", g, &CHandlerTags::Rclick);
    r.Register("autosave", g, &CHandlerTags::Autosave);
  }

  // Every stored handler names a file: the one current when the tag ran, unless it gives one.
  CScriptBlock StoredHandler(const CScriptBlock& command) {
    // The copy keeps every attribute of the tag; a file is added only when none is given.
    CScriptBlock stored = command;
    if (!stored.Has("file")) stored.attributes["file"] = e_.CurrentFile();
    return stored;
  }

  bool SetOnPush(CScriptBlock& command, bool) {
    // The integer "key" attribute is the key; a later setonpush for the same key replaces the
    // earlier handler.
    e_.KeyHandlers()[AttrInt(command, "key")] = StoredHandler(command);
    return false;
  }

  bool DelOnPush(CScriptBlock& command, bool) {
    e_.KeyHandlers().erase(AttrInt(command, "key"));
    return false;
  }

  bool KeyConfig(CScriptBlock& command, bool) {
    if (!command.Has("role")) {
      std::string attributes;
      for (const auto& [name, value] : command.attributes) {
        attributes += ' ' + name + "=\"" + value + '"';
      }
      // Every attribute given is echoed in the message so the faulty tag can be found.
      e_.LogAt(1, command, "[%s%s] roleパラメータが必要です。", command.name, attributes);
      return false;
    }
    const int role = AttrInt(command, "role");
    CKeyConfig& keys = e_.KeyConfig();
    // The role's bindings are always cleared first, so a role given without keys ends up with no
    // keys bound.
    keys.Clear(role);
    if (command.Has("keys")) {
      // Each item of the list goes through Atoi before it is bound.
      for (const std::string& key : SplitList(command.Get("keys"))) keys.Bind(role, Atoi(key));
    }
    return false;
  }

  bool Rclick(CScriptBlock& command, bool) {
    CRightClickScript& script = e_.RightClick();
    ApplySwitch(command, "allow", script.allowed);
    // The file changes only when the tag gives one.
    if (command.Has("file")) script.file = command.Get("file");
    return false;
  }

  bool Autosave(CScriptBlock& command, bool) {
    const std::string& allow = command.Get("allow");
    // Only the exact strings "0", "1" and "2" change the mode, to 0, 1 or 2; any other value, or
    // none, leaves it as it was.
    if (allow == "0" || allow == "1" || allow == "2") e_.AutosaveMode() = allow[0] - '0';
    return false;
  }

 private:
  CSorbeth& e_;
};

}  // namespace

void RegisterHandlerTags(CSorbeth& engine) {
  CHandlerTags::Register(engine);
}

}  // namespace sorbeth
