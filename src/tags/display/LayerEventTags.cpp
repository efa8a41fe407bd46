// The layer pointer-event tags (`setonclick` ... `delondragout`) and the dispatch of the events
// to the scenario.
#include "base/DynamicVariables.h"
#include "display/ScreenContext.h"
#include "engine/Sorbeth.h"
#include "tags/display/LayerTags.h"

namespace sorbeth {

namespace {

struct CEventTag {
  const char* set;
  const char* del;
  LayerEvent event;
};

constexpr CEventTag kEventTags[] = {
    {"setonclick", "delonclick", kLayerClick},
    {"setonrollover", "delonrollover", kLayerRollover},
    {"setonrollout", "delonrollout", kLayerRollout},
    {"setondragin", "delondragin", kLayerDragStart},
    {"setondrag", "delondrag", kLayerDrag},
    {"setondragout", "delondragout", kLayerDrop},
};

bool SetOn(CSorbeth& engine, CScreenContext& screen, LayerEvent event, CScriptBlock& command,
           bool replaying) {
  CScriptBlock handler = command;
  // Every stored handler names a file: the one current when the tag ran.
  if (!handler.Has("file")) handler.attributes["file"] = engine.CurrentFile();
  const std::string& id = command.Get("id");
  CSorbethLayer::Ptr node = screen.FindLayer(id);
  if (!node) return false;
  // Only clicks and rollovers can be made non-penetrating.
  bool penetration = true;
  if (event == kLayerClick || event == kLayerRollover) {
    penetration = command.Has("penetration") && command.Get("penetration") != "0";
  }
  CSorbeth* e = &engine;
  node->SetHandler(event, [e, event, penetration, handler] {
    DispatchLayerEvent(*e, event, penetration, handler);
  });
  if (!replaying) AppendLayerRecord(engine, id, handler);
  return false;
}

bool DelOn(CSorbeth& engine, CScreenContext& screen, LayerEvent event, CScriptBlock& command,
           bool replaying) {
  const std::string& id = command.Get("id");
  CSorbethLayer::Ptr node = screen.FindLayer(id);
  if (!node) return false;
  node->ClearHandler(event);
  if (!replaying) AppendLayerRecord(engine, id, command);
  return false;
}

}  // namespace

void DispatchLayerEvent(CSorbeth& engine, int event, bool penetration,
                        const CScriptBlock& command) {
  if (!penetration && (event == kLayerClick || event == kLayerRollover) &&
      !engine.TakePointerEvent(event == kLayerClick)) {
    return;
  }
  switch (engine.State()) {
    case Running:
    case ClickWait:
    case Stopped:
    case TimedWait:
      engine.RunHandler(command);
      return;
    default:
      // A transition, hidden windows, the backlog, a video, an HTTP wait or a restore: the
      // command runs when the special state is left.
      engine.DeferredCommands().push_back(command);
  }
}

void RegisterLayerEventTags(CSorbeth& engine, CScreenContext& screen) {
  CSorbeth* e = &engine;
  CScreenContext* s = &screen;
  for (const CEventTag& tag : kEventTags) {
    const LayerEvent event = tag.event;
    engine.Registry().Register(tag.set, [e, s, event](CScriptBlock& command, bool replaying) {
      return SetOn(*e, *s, event, command, replaying);
    });
    engine.Registry().Register(tag.del, [e, s, event](CScriptBlock& command, bool replaying) {
      return DelOn(*e, *s, event, command, replaying);
    });
  }
}

}  // namespace sorbeth
