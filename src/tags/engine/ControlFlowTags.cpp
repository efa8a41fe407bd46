// The control-flow tags: `tag`, `jump`, `call`, `return`, `exit`, `if`/`elseif`/`else`/`/if`,
// `loop`/`/loop`, `macroadd`, `macrodel`, `lua` and `debugreload`.
#include <algorithm>

#include "base/Numbers.h"
#include "engine/Sorbeth.h"
#include "tags/engine/EngineTags.h"

namespace sorbeth {

namespace {

// Splits the `tag` tag's data at ",". A backslash makes the next byte part of the item; a data
// that starts with a lone backslash item ("\,text") keeps it as the text marker.
std::vector<std::string> SplitTagData(const std::string& data) {
  // Starting with one empty item means an empty data still gives one item, so items[0] always
  // exists for Tag; "a,b\,c" gives "a" and "b,c".
  std::vector<std::string> items(1);
  size_t i = 0;
  // Without this case the leading backslash would escape the comma and "\,text" would become the
  // single item ",text".
  if (data.size() >= 2 && data[0] == '\\' && data[1] == ',') {
    items.back() = "\\";
    items.emplace_back();
    i = 2;
  }
  for (; i < data.size(); ++i) {
    // A backslash as the last byte has nothing to escape and falls to the plain branch, where it
    // is kept.
    if (data[i] == '\\' && i + 1 < data.size()) {
      items.back() += data[++i];
    } else if (data[i] == ',') {
      items.emplace_back();
    } else {
      items.back() += data[i];
    }
  }
  return items;
}

class CControlFlowTags {
 public:
  explicit CControlFlowTags(CSorbeth& engine) : e_(engine) {}

  static void Register(CSorbeth& engine) {
    auto g = std::make_shared<CControlFlowTags>(engine);
    CTagRegistry& r = engine.Registry();
    r.Register("tag", g, &CControlFlowTags::Tag);
    r.Register("jump", g, &CControlFlowTags::JumpTag);
    r.Register("call", g, &CControlFlowTags::CallTag);
    r.Register("return", g, &CControlFlowTags::ReturnTag);
    r.Register("exit", g, &CControlFlowTags::ExitTag);
    r.Register("if", g, &CControlFlowTags::If);
    // Both of these are reached by running only when a branch before them was taken; If itself
    // moves past them when its test fails.
    r.Register("elseif", g, &CControlFlowTags::SkipToEndIf);
    r.Register("else", g, &CControlFlowTags::SkipToEndIf);
    r.Register("/if", g, &CControlFlowTags::NoEffect);
    r.Register("loop", g, &CControlFlowTags::Loop);
    r.Register("/loop", g, &CControlFlowTags::EndLoop);
    r.Register("macroadd", g, &CControlFlowTags::MacroAdd);
    r.Register("macrodel", g, &CControlFlowTags::MacroDel);
    // Lua blocks ran when their file was loaded.
    r.Register("lua", g, &CControlFlowTags::NoEffect);
    r.Register("debugreload", g, &CControlFlowTags::DebugReload);
  }

 private:
  // Null when the current file has no cached commands; the scanners below then leave the caret
  // unmoved, except EndLoop, which sends it before the start.
  const CScriptCache::Commands* Commands() { return e_.Scripts().Find(e_.CurrentFile()); }

  // The data is either a tag name or a marker ("*" for a label, "\" for text) followed by a name,
  // and then name/value pairs. An unmarked form needs an odd item count and a marked one an even
  // count: "wait,time,100" has 3 items, "*,start" has 2.
  bool Tag(CScriptBlock& command, bool replaying) {
    std::vector<std::string> items = SplitTagData(command.Get("data"));
    const bool marked = !items[0].empty() && (items[0][0] == '*' || items[0][0] == '\\');
    if ((items.size() % 2 == 0) != marked) {
      e_.LogAt(1, command, "パラメータが不正です。");
      return false;
    }
    CScriptBlock built;
    built.line = command.line;
    size_t next = 1;
    // The name comes from the second item, so with "*start,x" the name is "x".
    if (items[0][0] == '*') {
      built.kind = CScriptBlock::Label;
      built.name = items[1];
      next = 2;
    } else if (marked) {
      built.kind = CScriptBlock::Text;
      built.name = items[1];
      next = 2;
    } else {
      built.kind = CScriptBlock::Tag;
      built.name = items[0];
    }
    // The parity check makes the pairs line up, so every attribute gets a value.
    for (; next + 1 < items.size(); next += 2) built.attributes[items[next]] = items[next + 1];
    // The built block runs with the same replaying flag, and its wait result becomes this tag's
    // result.
    return e_.Execute(std::move(built), replaying);
  }

  bool NoEffect(CScriptBlock&, bool) { return false; }
  bool JumpTag(CScriptBlock& command, bool) { return JumpOrCall(command, false); }
  bool CallTag(CScriptBlock& command, bool) { return JumpOrCall(command, true); }
  bool ExitTag(CScriptBlock&, bool) {
    e_.SetState(Exit);
    return false;
  }
  bool DebugReload(CScriptBlock&, bool) {
    e_.DebugReload();
    return false;
  }

  bool JumpOrCall(const CScriptBlock& command, bool call) {
    const std::string& file = command.Get("file");
    const std::string& label = command.Get("label");
    // Past the depth limit Call says so itself; the target is not the fault.
    const bool tooDeep = call && e_.CallDepthReached();
    // Call and Jump report failure with true.
    if ((call ? e_.Call(file, label) : e_.Jump(file, label)) && !tooDeep) {
      e_.LogAt(1, command, "[%s file=\"%s\" label=\"%s\"] 指定された場所は見つかりません。",
               command.name, file, label);
    }
    return false;
  }

  bool ReturnTag(CScriptBlock&, bool) {
    // A true result from Return sets the Exit state and makes the tag wait.
    if (e_.Return()) {
      e_.SetState(Exit);
      return true;
    }
    // A wait that was active when the call was made resumes.
    return e_.State() != Running;
  }

  // A nonzero estimate falls into the branch with the caret unmoved. The scan starts at
  // caret.index, which must already be past this if, or its own name would raise the depth; else,
  // elseif and /if of nested ifs are passed over by the depth count.
  bool If(CScriptBlock& command, bool replaying) {
    if (Atoi(command.Get("estimate")) != 0) return false;
    const CScriptCache::Commands* commands = Commands();
    if (!commands) return false;
    CCaret& caret = e_.Caret();
    int depth = 0;
    for (size_t i = caret.index; i < commands->size(); ++i) {
      const std::string& name = (*commands)[i].name;
      if (name == "if") {
        ++depth;
      } else if (name == "else" && depth == 0) {
        caret.index = static_cast<uint32_t>(i + 1);
        return false;
      } else if (name == "elseif" && depth == 0) {
        caret.index = static_cast<uint32_t>(i + 1);
        // The copy renamed "if" runs this test again with the elseif's own estimate, scanning on
        // from just past the elseif.
        CScriptBlock branch = (*commands)[i];
        branch.name = "if";
        e_.Execute(std::move(branch), replaying);
        return false;
      } else if (name == "/if") {
        if (depth == 0) {
          caret.index = static_cast<uint32_t>(i + 1);
          return false;
        }
        --depth;
      }
    }
    // With no matching /if the caret goes to the end of the file.
    caret.index = static_cast<uint32_t>(commands->size());
    return false;
  }

  // `else` and `elseif` run only after a taken branch: skip to the matching `/if`.
  bool SkipToEndIf(CScriptBlock&, bool) { return SkipForward("if", "/if"); }

  bool SkipForward(const char* open, const char* close) {
    const CScriptCache::Commands* commands = Commands();
    if (!commands) return false;
    CCaret& caret = e_.Caret();
    int depth = 0;
    for (size_t i = caret.index; i < commands->size(); ++i) {
      const std::string& name = (*commands)[i].name;
      if (name == open) {
        ++depth;
      } else if (name == close) {
        if (depth == 0) {
          caret.index = static_cast<uint32_t>(i + 1);
          return false;
        }
        --depth;
      }
    }
    caret.index = static_cast<uint32_t>(commands->size());
    return false;
  }

  bool Loop(CScriptBlock& command, bool) {
    if (Atoi(command.Get("estimate")) != 0) return false;
    // A nonzero estimate enters the body; otherwise the caret goes past the matching /loop.
    return SkipForward("loop", "/loop");
  }

  // Moves back to the matching `loop`, which then runs again and tests its condition anew. Without
  // one the cursor ends up before the start of the file, which behaves as its end.
  bool EndLoop(CScriptBlock&, bool) {
    const CScriptCache::Commands* commands = Commands();
    CCaret& caret = e_.Caret();
    const uint32_t kBeforeStart = UINT32_MAX;
    // The caret is already one past this /loop, so index - 2 is the command before it; starting
    // there keeps this /loop from counting itself. With loop at 3, a body at 4 and /loop at 5, the
    // caret is 6, the scan starts at 4 and finds the loop at 3.
    if (!commands || caret.index < 2 || caret.index - 2 >= commands->size()) {
      caret.index = kBeforeStart;
      return false;
    }
    int depth = 0;
    // A signed index lets the scan stop after index 0.
    for (int64_t i = caret.index - 2; i >= 0; --i) {
      const std::string& name = (*commands)[static_cast<size_t>(i)].name;
      if (name == "/loop") {
        ++depth;
      } else if (name == "loop") {
        if (depth == 0) {
          caret.index = static_cast<uint32_t>(i);
          return false;
        }
        --depth;
      }
    }
    caret.index = kBeforeStart;
    return false;
  }

  bool MacroAdd(CScriptBlock& command, bool) {
    const std::string& file = command.Get("file");
    std::vector<std::string>& files = e_.MacroFiles();
    // Files stay unique and in the order they were first added.
    if (std::find(files.begin(), files.end(), file) == files.end()) files.push_back(file);
    return false;
  }

  bool MacroDel(CScriptBlock& command, bool) {
    std::vector<std::string>& files = e_.MacroFiles();
    // Only the one matching entry is removed; a name that is not listed changes nothing.
    auto it = std::find(files.begin(), files.end(), command.Get("file"));
    if (it != files.end()) files.erase(it);
    return false;
  }

  CSorbeth& e_;
};

}  // namespace

void RegisterControlFlowTags(CSorbeth& engine) {
  CControlFlowTags::Register(engine);
}

}  // namespace sorbeth
