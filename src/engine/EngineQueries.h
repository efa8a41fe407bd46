// What the state machine asks of the window and of the subsystems. Each interface is narrow: the
// few answers and operations the frame update and the wait tags need. A module provides one by
// implementing it; the engine finds it when the module is added. A subsystem that is not there
// answers as if it had nothing to do: text is finished, effects are over, nothing plays, no
// backlog page exists, no request is running.
#pragma once

#include <cstddef>
#include <string>

namespace sorbeth {

// The main window, as the interpreter sees it. Texts are UTF-8. Not a module: it is given to the
// engine when it is made.
class IEngineHost {
 public:
  virtual ~IEngineHost() = default;
  // A modal message box; the frame loop waits while it is open. Returns true when Yes was chosen
  // (always false for a box with only an OK button).
  virtual bool ShowMessageBox(const std::string& text, const std::string& caption, bool yesNo) = 0;
  virtual void SetTitle(const std::string& title) = 0;
  virtual void ToggleFullScreen() = 0;
  // Whether the window shows the game full screen (a host without a window never does).
  virtual bool IsFullScreen() { return false; }
  // Opens a document or an address with the desktop's default handler.
  virtual void OpenBrowser(const std::string& url) = 0;
  // Whether the player has asked to close the window; no other input is taken. Asked from inside
  // a frame whose commands run too long.
  virtual bool IsCloseRequested() = 0;
};

// The screen, for the waits that hide and show layers and for transitions.
class IScreen {
 public:
  virtual ~IScreen() = default;
  virtual void SetDraggableAll(bool draggable) = 0;
  // An alpha fade of the layer `id` over `milliseconds` (in: to opaque; out: to transparent).
  virtual void FadeLayer(const std::string& id, bool fadeIn, int milliseconds) = 0;
  // Shows or hides the layer `id` at once.
  virtual void ShowLayer(const std::string& id, bool visible) = 0;
  // Flips the back page to the front (end of a transition).
  virtual void Flip() = 0;
  // Opacity of the topmost screen layer (the fade of `reset`), 0 to 255.
  virtual void SetTopLayerAlpha(int alpha) = 0;
};

// The message windows: text display, click-wait glyphs and the message-layer effects.
class IMessageLayers {
 public:
  enum class PrintResult { Printed, CannotFit, Overflowed };
  virtual ~IMessageLayers() = default;
  // Prints `text` into the current message layer. On Overflowed, `overflowAt` is the byte
  // position of the text where the page became full; on CannotFit, where the unit too wide for a
  // line begins.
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

// The effect channels, for auto mode's wait on a playing sound (`automode syncse`).
class ISoundChannels {
 public:
  virtual ~ISoundChannels() = default;
  // True when the effect channel is in the channel map and playing.
  virtual bool IsChannelPlaying(const std::string& channel) = 0;
};

}  // namespace sorbeth
