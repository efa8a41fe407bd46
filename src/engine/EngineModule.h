// A subsystem as the engine drives it. The engine owns a list of modules (the screen, the tweens,
// the input, the tags of each subsystem, and later text, sound, video, network and Lua) and calls
// each of them at fixed points: when it joins (its tags), at boot and `reset`, in the slots of
// every frame, in the slots of every drawn frame, and when a game is saved or loaded.
//
// The order of a frame lives in one place, CSorbeth::RunFrame; a module only says what it does in
// a slot. Within one slot, modules run in the order they were added.
#pragma once

#include <cstdint>

namespace sorbeth {

class CSorbeth;
class CRecordStream;

// The work of one frame, in the order it runs. The first two come before the engine's frame
// update; the others are steps of the frame update, before the state machine runs.
enum class FrameSlot {
  kTweens,          // every registered tween moves to the frame time
  kInput,           // the keys, buttons, wheel and pointer are sampled
  kVideo,           // the video player (frame update step 3)
  kLayerTree,       // the display tree: hit tests and pointer events (step 3)
  kControls,        // the UI controls (step 3)
  kMessageWindows,  // the free message windows (step 3)
  kMusic,           // music fades (step 4)
  kDebugLink,       // the debug link and the debug server (step 5)
  kVolumes,         // music and effect volumes and channel gains from their variables (steps 7-8)
};

// The parts of one drawn frame, bottom to top. While a full-window video plays, none of them is
// drawn: kVideo alone draws the whole frame instead.
enum class DrawSlot {
  kBegin,              // the renderer starts the frame
  kLayerTree,          // the front page of the layer tree
  kTransitionOverlay,  // the picture a running transition reveals the new page with
  kControls,           // the UI controls
  kMessageWindows,     // the message windows outside the layer tree
  kSideLayers,         // the side margins
  kEnd,                // the renderer finishes the frame and hands it to the window
  kVideo,              // the full-window movie: the whole frame, from start to end
};

// The steps of loading a game save in which the modules rebuild what they read back. They run in
// this order once every module has read its keys, the variables are restored and the engine is in
// `Restoring`; between the first and the second the engine replays the layer records.
enum class ReplayStep {
  kMessageLayers,  // the text styles, page-start `prohibit` and the pages of the message layers
  kGlyphs,         // the click-wait glyph layers are hidden (the layer records showed them)
  kSounds,         // the music and the looping effects and voices play again
};

// What a game save holds besides the interpreter state.
struct CGameSaveOptions {
  // The backlog's pages (every save the engine writes keeps them; a caller may leave them out).
  bool includeBacklog = true;
};

class IEngineModule {
 public:
  virtual ~IEngineModule() = default;

  // Registers the module's tags. Called once, when the engine takes the module; a name registered
  // again by a later module replaces the earlier handler.
  virtual void RegisterTags(CSorbeth& engine) { (void)engine; }
  // Boot and `reset`: back to the state of a freshly started game. Called in module order, after
  // the engine has reset its own state and before the persistent files are read.
  virtual void Boot() {}
  // The module's work in `slot` of the frame at `now` (milliseconds of the frame clock).
  virtual void Update(FrameSlot slot, uint32_t now) {
    (void)slot;
    (void)now;
  }
  // The module's drawing in `slot`.
  virtual void Draw(DrawSlot slot) { (void)slot; }
  // Game saves: the module writes its state into the game-state record, and reads it back when a
  // game is loaded. Keys of the record are given out by the save code. Load comes after Boot; it
  // only reads (a key that is absent keeps the boot value), and Replay rebuilds the screen and the
  // sounds from what was read.
  virtual void Save(CRecordStream& record, const CGameSaveOptions& options) const {
    (void)record;
    (void)options;
  }
  virtual void Load(CRecordStream& record) { (void)record; }
  // Before a load boots anything, every module decodes its keys into scratch values and changes
  // nothing; the record then tells whether they decoded whole (CRecordStream::Damaged).
  virtual void Check(CRecordStream& record) const { (void)record; }
  virtual void Replay(ReplayStep step) { (void)step; }
};

}  // namespace sorbeth
