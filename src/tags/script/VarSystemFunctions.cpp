// The `var` functions about the machine, the window and the screen.
#include <ctime>

#include "base/TextCodec.h"
#include "display/ScreenContext.h"
#include "engine/Sorbeth.h"
#include "platform/fontconfig/FontFamilies.h"
#include "tags/display/ScreenModule.h"
#include "tags/script/VarFunctions.h"

namespace sorbeth {

namespace {

void Date(const CVarCall& call) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  call.SetInt("year", local.tm_year + 1900);
  call.SetInt("month", local.tm_mon + 1);
  call.SetInt("day", local.tm_mday);
  call.SetInt("hour", local.tm_hour);
  call.SetInt("minute", local.tm_min);
  call.SetInt("second", local.tm_sec);
}

void UnixTime(const CVarCall& call) {
  call.SetInt(static_cast<int32_t>(std::time(nullptr)));
}

// The platform the game runs on. Scenarios ask it to choose what only one platform has (its fonts,
// its native libraries, its paths); answering "windows" here would send them to those.
void Os(const CVarCall& call) {
  call.SetString("linux");
}

CScreenContext* Screen(const CVarCall& call) {
  CScreenModule* module = call.Engine().Find<CScreenModule>();
  return module ? &module->Context() : nullptr;
}

void ScreenWidth(const CVarCall& call) {
  CScreenContext* screen = Screen(call);
  call.SetInt(screen ? screen->GetLogicalWidth() : 0);
}

void ScreenHeight(const CVarCall& call) {
  CScreenContext* screen = Screen(call);
  call.SetInt(screen ? screen->GetLogicalHeight() : 0);
}

void FullScreen(const CVarCall& call) {
  IEngineHost* host = call.Engine().Setup().host;
  call.SetInt(host && host->IsFullScreen() ? 1 : 0);
}

// A 16.16 scale in percent, rounded toward negative infinity (so 98304 is 150; a negative scale
// that is not a whole multiple of 65536 rounds down as well).
int32_t ScalePercent(int scale) {
  const int64_t scaled = static_cast<int64_t>(scale) * 100;
  return static_cast<int32_t>(scaled >= 0 ? scaled / 65536 : -((-scaled + 65535) / 65536));
}

void SetLayerInfo(const CVarCall& call, const std::string& prefix, const IDisplayObject& layer) {
  const std::string p = prefix.empty() ? prefix : prefix + ".";
  call.SetInt(p + "left", layer.GetLeft());
  call.SetInt(p + "top", layer.GetTop());
  call.SetInt(p + "width", layer.GetWidth());
  call.SetInt(p + "height", layer.GetHeight());
  call.SetInt(p + "alpha", layer.GetAlpha());
  call.SetInt(p + "xscale", ScalePercent(layer.GetXScale()));
  call.SetInt(p + "yscale", ScalePercent(layer.GetYScale()));
  call.SetInt(p + "rotate", layer.GetRotate());
  call.SetInt(p + "layermode", layer.GetLayerMode());
  call.SetInt(p + "visible", layer.IsVisible() ? 1 : 0);
}

void GetLayerInfo(const CVarCall& call) {
  CScreenContext* screen = Screen(call);
  if (call.Has("id")) {
    CSorbethLayer::Ptr layer = screen ? screen->FindLayer(call.Get("id")) : nullptr;
    if (layer) SetLayerInfo(call, "", *layer);
    return;
  }
  CSorbethLayer::LayerMap layers;
  if (screen) screen->GetRoot()->CollectLayers("", layers);
  const bool byId = call.Get("style") == "map";
  int index = 0;
  for (const auto& [id, layer] : layers) {
    const std::string key = byId ? id : std::to_string(index++);
    call.SetString(key + ".id", id);
    SetLayerInfo(call, key, *layer);
  }
  call.SetInt("size", static_cast<int32_t>(layers.size()));
}

// Families come from fontconfig. Vertical-writing families ("@" names) are a Windows notion; none
// exist here, so `vertical` lists nothing.
void GetFont(const CVarCall& call) {
  const bool monospace = call.Flag("monospace");
  const bool vertical = call.Flag("vertical");
  std::vector<std::string> names;
  for (const CFontFamily& family : ListJapaneseFontFamilies()) {
    if (monospace && !family.fixedPitch) continue;
    if ((family.name.rfind('@', 0) == 0) != vertical) continue;
    names.push_back(Utf8ToGameText(family.name, call.Engine().Encoding()));
  }
  call.SetArray(names);
}

}  // namespace

void AddSystemFunctions(VarFunctionTable& table) {
  table["date"] = Date;
  table["unixtime"] = UnixTime;
  table["os"] = Os;
  table["screen_width"] = ScreenWidth;
  table["screen_height"] = ScreenHeight;
  table["fullscreen"] = FullScreen;
  table["get_layer_info"] = GetLayerInfo;
  table["get_font"] = GetFont;
}

}  // namespace sorbeth
