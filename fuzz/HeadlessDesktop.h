// The desktop of a fuzz target that runs an engine headless: no installed fonts (text lays out
// without glyphs), a window of a fixed size that shows nothing, and no key ever down.
#pragma once

#include <string>

#include "graphics/GraphicRenderer.h"
#include "platform/FontFinder.h"
#include "platform/KeyStates.h"

namespace sorbeth::fuzz {

class CNoFonts : public IFontFinder {
 public:
  bool FindFamily(const std::string&, bool, bool, CInstalledFace&) override { return true; }
  bool FindJapanese(bool, bool, bool, CInstalledFace&) override { return true; }
  bool FindForCharacter(char32_t, CInstalledFace&) override { return true; }
};

class CFixedWindow : public IRenderWindow {
 public:
  CFixedWindow(int width, int height) : width_(width), height_(height) {}
  int GetClientWidth() const override { return width_; }
  int GetClientHeight() const override { return height_; }
  void PresentFrame(const ISurface&) override {}

 private:
  int width_;
  int height_;
};

class CNoKeys : public IKeyStates {
 public:
  bool IsTriggered(int) override { return false; }
  bool IsDown(int) override { return false; }
};

}  // namespace sorbeth::fuzz
