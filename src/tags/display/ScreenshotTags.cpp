// `takess` holds a capture of the back buffer; `savess` writes it, without the margins and scaled,
// as a PNG below the save folder.
#include <algorithm>
#include <cmath>

#include "display/ScreenContext.h"
#include "engine/Sorbeth.h"
#include "graphics/Screenshot.h"
#include "script/TagAttributes.h"
#include "tags/display/LayerTags.h"

namespace sorbeth {

namespace {

int Margin(float offset) {
  return std::max(0, static_cast<int>(std::floor(offset + 0.5f)));
}

}  // namespace

void RegisterScreenshotTags(CSorbeth& engine, CScreenContext& screen) {
  CScreenContext* s = &screen;
  const std::string saveDirectory = engine.Setup().saveDataPath;
  engine.Registry().Register("takess", [s](CScriptBlock&, bool) {
    s->GetRenderer().CaptureScreen(s->HeldScreenshot());
    return false;
  });
  engine.Registry().Register("savess", [s, saveDirectory](CScriptBlock& command, bool) {
    const CSurface& held = s->HeldScreenshot();
    if (held.GetWidth() < 1 || held.GetHeight() < 1) return false;
    const int width = command.Has("width") ? AttrInt(command, "width") : s->GetLogicalWidth();
    const int height = command.Has("height") ? AttrInt(command, "height") : s->GetLogicalHeight();
    const CScreenLayout& layout = s->GetLayout();
    std::string png;
    if (MakeScreenshotPng(held, Margin(layout.offsetX), Margin(layout.offsetY), width, height,
                          png)) {
      return false;
    }
    const std::string& file = command.Get("file");
    if (WriteScreenshotFile(saveDirectory, file, png)) return false;
    // A later image request of that name reads the new file, with or without the extension.
    s->GetSurfaceManager()->PurgeCached(file);
    const std::string written = ScreenshotFileName(file);
    if (written != file) s->GetSurfaceManager()->PurgeCached(written);
    return false;
  });
}

}  // namespace sorbeth
