/*
 * Gives every tag of the catalogue a placeholder handler. The placeholder logs one level-1 line
 * with the command's place and name, then returns false so the script goes on past the tag.
 * Registering the same name again later replaces the placeholder, so this must run before the real
 * registrations.
 */
#include "app/Log.h"
#include "engine/EngineTags.h"
#include "engine/Sorbeth.h"

namespace sorbeth {

namespace {

// The whole tag catalogue. Tags whose subsystem is not in this build keep the pending handler.
constexpr const char* kCatalogue[] = {
    "tag", "jump", "call", "return", "exit", "if", "elseif", "else", "/if", "loop", "/loop",
    "macroadd", "macrodel", "var", "lua", "calllua", "callnative", "@", "stop", "wait",
    "automode", "skip", "exec", "hide", "reset", "rclick", "autosave", "keyconfig", "dialog",
    "caption", "openbrowser", "debug", "debugprint", "debugreload", "slider", "uidel", "ime",
    "setonclick", "setonrollover", "setonrollout", "setondragin", "setondrag", "setondragout",
    "setonpush", "setonautomodein", "setonautomodeout", "setoncommandskipin",
    "setoncommandskipout", "setoncontrolskipin", "setoncontrolskipout", "setonhidein",
    "setonhideout", "setonbacklogin", "setonbacklogout", "setondirchg", "delonclick",
    "delonrollover", "delonrollout", "delondragin", "delondrag", "delondragout", "delonpush",
    "delonautomodein", "delonautomodeout", "deloncommandskipin", "deloncommandskipout",
    "deloncontrolskipin", "deloncontrolskipout", "delonhidein", "delonhideout", "delonbacklogin",
    "delonbacklogout", "delondirchg", "statusbar", "direction", "vibrate", "save", "load",
    "unison", "httpget", "httppost", "file", "lyc", "lydel", "animedel", "lyprop", "lydrag",
    "lyedit", "anime", "flip", "lytween", "lytweendel", "tweenset", "/tweenset", "scetween",
    "trans", "takess", "savess", "prohibit", "chgmsg", "/chgmsg", "font", "/font", "fontinit",
    "fontdefault", "ruby", "/ruby", "link", "/link", "linkreset", "linkenable", "linkdisable",
    "glyph", "rt", "scein", "sceout", "backlog", "writebacklog", "rp", "splay", "sfadein",
    "sfadeout", "sstop", "sxfade", "sfade", "seplay", "sefadein", "sefadeout", "sestop", "voice",
    "/voice", "video",
};

}  // namespace

void RegisterPendingTags(CSorbeth& engine) {
  // The handlers keep this pointer, so the registry must not outlive the engine it was filled
  // from.
  CSorbeth* e = &engine;
  for (const char* name : kCatalogue) {
    engine.Registry().Register(name, [e](CScriptBlock& command, bool) {
      // The tag name is passed as a format argument, so it is never read as a format string.
      e->LogAt(1, command, "[%s] このタグはこのビルドではまだ使えません。", command.name);
      // Returning false is what lets execution continue after the unsupported tag.
      return false;
    });
  }
}

}  // namespace sorbeth
