// The `var` tag: `data` stores a value (already evaluated when it began with "$").
#include "engine/Sorbeth.h"
#include "script/SorbethVariables.h"
#include "tags/engine/EngineTags.h"

namespace sorbeth {

void RegisterVarTag(CSorbeth& engine) {
  CSorbeth* e = &engine;
  engine.Registry().Register("var", [e](CScriptBlock& command, bool) {
    if (command.Has("data")) {
      e->Variables().SetString(command.Get("name"), command.Get("data"));
    } else if (command.Has("system")) {
      e->LogAt(1, command, "[%s system=\"%s\"] このシステム関数はこのビルドではまだ使えません。",
               command.name, command.Get("system"));
    }
    return false;
  });
}

}  // namespace sorbeth
