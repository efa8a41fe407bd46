// What the interpreter needs from the window and from the subsystems it drives. Each subsystem
// implements its interface; until one exists, the engine uses the neutral implementation in
// NullServices.h, which answers "done", "no text" or "nothing to show".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sorbeth {

class CScriptBlock;
class CSorbeth;

// The main window, as the interpreter sees it. Texts are UTF-8.
class IEngineHost {
 public:
  virtual ~IEngineHost() = default;
  // A modal message box; the frame loop waits while it is open. Returns true when Yes was chosen
  // (always false for a box with only an OK button).
  virtual bool ShowMessageBox(const std::string& text, const std::string& caption, bool yesNo) = 0;
  virtual void SetTitle(const std::string& title) = 0;
  virtual void ToggleFullScreen() = 0;
  // Opens a document or an address with the desktop's default handler.
  virtual void OpenBrowser(const std::string& url) = 0;
};

// The key states of the current frame (the input sampler). Key codes are Windows virtual-key
// codes; 136 and 137 are one wheel step up and down, consumed by the first query that sees them.
class IKeyStates {
 public:
  virtual ~IKeyStates() = default;
  virtual bool IsTriggered(int key) = 0;
  virtual bool IsDown(int key) = 0;
};

// The message windows: text display, click-wait glyphs and the message-layer effects.
class IMessageLayers {
 public:
  enum class PrintResult { Printed, CannotFit, Overflowed };
  virtual ~IMessageLayers() = default;
  // Prints `text` into the current message layer. On Overflowed, `overflowAt` is the byte
  // position of the text where the page became full.
  virtual PrintResult Print(const std::string& text, size_t& overflowAt) = 0;
  // True when the message layers have finished showing their text.
  virtual bool IsTextFinished() = 0;
  // True when the message layers' effects are over.
  virtual bool AreEffectsOver() = 0;
  // Shows all pending text at once.
  virtual void ShowAllText() = 0;
  // Starts an effect set ("in", "out", "show", "hide") of the current message layer; `empty` asks
  // for the engine-wide empty set (used while skipping); `continuation` as for a click wait.
  virtual void StartEffects(const std::string& set, bool empty, bool continuation) = 0;
  virtual void FinishEffects() = 0;
  virtual void CompleteText() = 0;
  virtual void ShowClickGlyph() = 0;
  virtual void RemoveClickGlyph() = 0;
  // Creates the message layers the engine always has ("" and "backlog") after a boot.
  virtual void Reset() = 0;
};

// The backlog viewer.
class IBacklogView {
 public:
  virtual ~IBacklogView() = default;
  // Opens the backlog in the message layer `layer`; true when it cannot be opened.
  virtual bool Open(const std::string& layer) = 0;
  // One page step (-1 back, +1 forward); true when the backlog should close.
  virtual bool PageStep(int direction) = 0;
  virtual void Close() = 0;
};

// The full-window video player.
class IVideoPlayback {
 public:
  virtual ~IVideoPlayback() = default;
  virtual bool IsPlaying() = 0;
  virtual void Stop() = 0;
  virtual void Update() = 0;
};

// The HTTP job of the HTTP tags.
class IHttpJobState {
 public:
  virtual ~IHttpJobState() = default;
  virtual bool IsFinished() = 0;
};

// Calls into the Lua state.
class ILuaHooks {
 public:
  virtual ~ILuaHooks() = default;
  // Calls the global Lua function `name` without arguments; true on failure with the message.
  virtual bool Call(const std::string& name, std::string& error) = 0;
};

// Music and sound effects.
class ISoundControl {
 public:
  virtual ~ISoundControl() = default;
  // Advances fades (once per frame).
  virtual void Update() = 0;
  virtual int MusicVolume() = 0;
  virtual void SetMusicVolume(int volume) = 0;
  virtual int EffectVolume() = 0;
  virtual void SetEffectVolume(int volume) = 0;
  // The effect channels in the channel map.
  virtual std::vector<std::string> Channels() = 0;
  virtual bool IsChannelFading(const std::string& channel) = 0;
  virtual bool IsChannelPlaying(const std::string& channel) = 0;
  virtual int ChannelGain(const std::string& channel) = 0;
  virtual void SetChannelGain(const std::string& channel, int gain) = 0;
  virtual void RemoveChannel(const std::string& channel) = 0;
  // Stops and releases every sound and starts over with new managers (boot).
  virtual void Reset() = 0;
};

// The screen: layer tree, frame composition and the fades the state machine asks for.
class IScreen {
 public:
  virtual ~IScreen() = default;
  // Per-frame update of the video player and the display tree (hit tests, pointer events).
  virtual void Update(uint32_t now) = 0;
  virtual void Draw() = 0;
  virtual void SetDraggableAll(bool draggable) = 0;
  // An alpha fade of the layer `id` over `milliseconds` (in: to opaque; out: to transparent).
  virtual void FadeLayer(const std::string& id, bool fadeIn, int milliseconds) = 0;
  // Shows or hides the layer `id` at once.
  virtual void ShowLayer(const std::string& id, bool visible) = 0;
  // Replaces the root layer by a new empty one and destroys every named layer (boot).
  virtual void ResetLayers() = 0;
  // Flips the back page to the front (end of a transition).
  virtual void Flip() = 0;
  // Opacity of the topmost screen layer (the fade of `reset`), 0 to 255.
  virtual void SetTopLayerAlpha(int alpha) = 0;
  // Registers the screen's own tags (the layer tags); called by the engine's constructor after
  // the engine's tags, so that they replace the pending handlers.
  virtual void RegisterTags(CSorbeth& /*engine*/) {}
};

}  // namespace sorbeth
