// The `var` functions about message layers, the backlog and the sound channels. They ask the
// narrow questions of VarQueries.h; while no subsystem answers them, there is nothing to report.
#include <algorithm>

#include "engine/SaveData.h"
#include "engine/Sorbeth.h"
#include "tags/script/VarFunctions.h"
#include "tags/script/VarQueries.h"

namespace sorbeth {

namespace {

// Writes a backslash before each comma, so a reader splitting on "," can tell a separator from a
// comma inside a name or value; every other byte, backslashes included, is copied unchanged.
void AppendEscaped(std::string& out, const std::string& text) {
  for (char c : text) {
    if (c == ',') out += '\\';
    out += c;
  }
}

// The result is 0 both when no module implements IMessageLayerInfo and when the module reports no
// current layer (a true return); `width` chooses which of the two numbers is stored.
void GetMessageLayerSize(const CVarCall& call, bool width) {
  int w = 0, h = 0;
  IMessageLayerInfo* layers = call.Engine().Find<IMessageLayerInfo>();
  if (!layers || layers->GetCurrentLayerSize(w, h)) w = h = 0;
  call.SetInt(width ? w : h);
}

void GetMessageLayerWidth(const CVarCall& call) {
  GetMessageLayerSize(call, true);
}

void GetMessageLayerHeight(const CVarCall& call) {
  GetMessageLayerSize(call, false);
}

// Keeps the order of `commands` and stores them as name.size, name.0, name.1, ...
void SetCommandList(const CVarCall& call, const std::vector<CScriptBlock>& commands) {
  std::vector<std::string> forms;
  forms.reserve(commands.size());
  for (const CScriptBlock& command : commands) forms.push_back(CommandListForm(command));
  call.SetArray(forms);
}

// The page record of the layer is the engine's (it is what a loaded save replays); the text
// styles kept for the page belong to the message layers.
void GetMessageTags(const CVarCall& call) {
  const std::string& id = call.Get("id");
  const CSaveData::Records& records = call.Engine().SaveData().PageRecords();
  auto page = records.find(id);
  // An id with no page record stores nothing, not even a size, so the target variable keeps
  // whatever it held before.
  if (page == records.end()) return;
  std::vector<CScriptBlock> commands;
  if (call.Flag("allfont")) {
    if (IMessageLayerInfo* layers = call.Engine().Find<IMessageLayerInfo>()) {
      commands = layers->GetPageFonts(id);
    }
  }
  // With `allfont`, the layer's font commands come first and the recorded page follows; without a
  // layer module only the record is listed.
  commands.insert(commands.end(), page->second.begin(), page->second.end());
  SetCommandList(call, commands);
}

void GetBacklogSize(const CVarCall& call) {
  IBacklogPages* backlog = call.Engine().Find<IBacklogPages>();
  call.SetInt(backlog ? backlog->GetPageCount() : 0);
}

void GetBacklogTags(const CVarCall& call) {
  IBacklogPages* backlog = call.Engine().Find<IBacklogPages>();
  const int page = call.Int("page");
  // Pages count from 0; a missing backlog, a page out of range, or a true return from
  // GetPageCommands leaves the result variables untouched.
  if (!backlog || page < 0 || page >= backlog->GetPageCount()) return;
  std::vector<CScriptBlock> commands;
  if (backlog->GetPageCommands(page, call.Flag("allfont"), commands)) return;
  SetCommandList(call, commands);
}

void GetSoundInfo(const CVarCall& call) {
  ISoundInfo* sound = call.Engine().Find<ISoundInfo>();
  call.SetInt("playing", sound && sound->IsMusicPlaying() ? 1 : 0);
  std::vector<ISoundInfo::CChannel> channels;
  if (sound) channels = sound->GetEffectChannels();
  // Channels arrive in any order, so they are sorted by id to keep the indexes stable: channels
  // "se2" and "se1" give 0.id "se1" and 1.id "se2".
  std::sort(channels.begin(), channels.end(),
            [](const auto& a, const auto& b) { return a.id < b.id; });
  call.SetInt("size", static_cast<int32_t>(channels.size()));
  for (size_t i = 0; i < channels.size(); ++i) {
    // Each channel becomes name.N.id, name.N.playing and name.N.gain, next to name.size and
    // name.playing.
    const std::string prefix = std::to_string(i) + ".";
    call.SetString(prefix + "id", channels[i].id);
    call.SetInt(prefix + "playing", channels[i].playing ? 1 : 0);
    call.SetInt(prefix + "gain", channels[i].gain);
  }
}

}  // namespace

std::string CommandListForm(const CScriptBlock& command) {
  std::string out;
  // A Tag command gets no prefix, so a tag `font` with size=24 and face="a,b" gives
  // "font,face,a\,b,size,24" when its attributes come out in that order.
  switch (command.kind) {
    case CScriptBlock::Text:
      out = "\\\\,";
      break;
    case CScriptBlock::Label:
      out = "*,";
      break;
    case CScriptBlock::Error:
      out = "`,";
      break;
    case CScriptBlock::Tag:
      break;
  }
  AppendEscaped(out, command.name);
  for (const auto& [name, value] : command.attributes) {
    out += ',';
    out += name;
    out += ',';
    AppendEscaped(out, value);
  }
  return out;
}

void AddMessageFunctions(VarFunctionTable& table) {
  table["get_message_layer_width"] = GetMessageLayerWidth;
  table["get_message_layer_height"] = GetMessageLayerHeight;
  table["get_message_tags"] = GetMessageTags;
  table["get_backlog_size"] = GetBacklogSize;
  table["get_backlog_tags"] = GetBacklogTags;
  table["get_sound_info"] = GetSoundInfo;
}

}  // namespace sorbeth
