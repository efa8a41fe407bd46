// Cursor movement: jump, call, return, handler commands and the reload of the running scripts.
#include <algorithm>

#include "base/Log.h"
#include "engine/Sorbeth.h"
#include "script/SorbethVariables.h"

namespace sorbeth {

// An empty file means the current one. Returns true when the script cannot be loaded or the label
// is missing; without a label the jump goes to the first command.
bool CSorbeth::Jump(std::string file, const std::string& label) {
  if (file.empty()) file = caret_.file;
  if (scripts_.LoadScript(file)) return true;
  uint32_t index = 0;
  if (!label.empty()) {
    std::optional<uint32_t> found = scripts_.FindLabel(file, label);
    if (!found) return true;
    index = *found;
  }
  // A fresh cursor drops any pending waits and inserted commands.
  caret_ = CCaret(file, index);
  textInputWait_ = false;
  if (messages_) messages_->RemoveClickGlyph();
  return false;
}

int CSorbeth::CurrentLine() const {
  const CScriptCache::Commands* commands = scripts_.Find(caret_.file);
  // The index names the next command, so the command running is at index - 1; returns 0 before the
  // first command or when the file is not cached.
  if (!commands || caret_.index == 0 || caret_.index > commands->size()) return 0;
  return (*commands)[caret_.index - 1].line;
}

void CSorbeth::LogCallRefused() {
  Log(1, "%s(%d): the call stack is %d calls deep (MAX_CALL_DEPTH): the call is not made.",
      caret_.file, CurrentLine(), static_cast<int>(callStack_.size()));
}

bool CSorbeth::Call(const std::string& file, const std::string& label) {
  // A label or macro that calls itself would grow the stack until memory runs out.
  if (CallDepthReached()) {
    LogCallRefused();
    return true;
  }
  // The cursor is saved before Jump, which overwrites it, and is restored if the jump fails.
  callStack_.push_back(caret_);
  if (Jump(file, label)) {
    caret_ = callStack_.back();
    callStack_.pop_back();
    return true;
  }
  // Counts calls nested inside the right-click handler, so that only the handler's own return
  // leaves it.
  if (rightClick_.inside) ++rightClick_.depth;
  variables_->PushScope();
  return false;
}

bool CSorbeth::Return() {
  if (callStack_.empty()) return true;
  caret_ = std::move(callStack_.back());
  callStack_.pop_back();
  if (rightClick_.inside) {
    if (rightClick_.depth > 0) {
      --rightClick_.depth;
    } else {
      rightClick_.inside = false;
      WritePersistent(false);
    }
  }
  // Balances the PushScope made by a successful Call.
  variables_->PopScope();
  return false;
}

bool CSorbeth::RunHandler(const CScriptBlock& command) {
  if (command.name.empty()) return true;
  if (command.Has("file") || command.Has("label")) {
    // Any value of "call" except "0" makes a call instead of a jump.
    const bool call = command.Has("call") && command.Get("call") != "0";
    if (call ? Call(command.Get("file"), command.Get("label"))
             : Jump(command.Get("file"), command.Get("label"))) {
      return true;
    }
  }
  if (command.Has("handler")) {
    // Queued after the jump, so the renamed copy runs before the next command at the new place.
    CScriptBlock handler = command;
    handler.name = command.Get("handler");
    caret_.inserted.push_back(std::move(handler));
  }
  return false;
}

namespace {
constexpr const char* kReloadMessage =
    "読み込み済みのスクリプトを全て破棄し、\n現在のスクリプトを再読み込みしました。\n"
    "スクリプトを編集した場合は、\n実行位置がずれることによって、\n異常な動作になることがあります"
    "。";
constexpr const char* kReloadCaption = "デバッグ";
}  // namespace

void CSorbeth::DebugReload() {
  ReloadScripts();
  ShowMessageBox(kReloadMessage, kReloadCaption, false);
}

void CSorbeth::ReloadScripts() {
  scripts_.ClearScripts();
  // The cache is cleared and refilled with the files of every saved cursor and the current one.
  // Indices are kept, so edited scripts can shift where execution resumes. Load failures are
  // ignored.
  for (CCaret& saved : callStack_) {
    if (!saved.file.empty()) scripts_.LoadScript(saved.file);
  }
  if (!caret_.file.empty()) scripts_.LoadScript(caret_.file);
}

}  // namespace sorbeth
