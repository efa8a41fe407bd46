/*
 * Maps scenario names to text effect types and properties, and tells which types make text appear.
 */
#include "anim/TextTweenInfo.h"

#include <array>

namespace sorbeth {

int FindTextTweenType(std::string_view name) {
  static constexpr std::array<std::string_view, kTextTweenTypeCount> kNames = {"in",
                                                                               "out",
                                                                               "show",
                                                                               "hide",
                                                                               "backlog_down_in",
                                                                               "backlog_down_out",
                                                                               "backlog_up_in",
                                                                               "backlog_up_out"};
  // This is a linear scan, and a name's position in kNames is its ETextTweenType value, so the
  // array must keep the enum's order.
  for (size_t i = 0; i < kNames.size(); ++i) {
    if (name == kNames[i]) return static_cast<int>(i);
  }
  return -1;
}

bool IsAppearingTextTweenType(int type) {
  return type == kTextTweenIn || type == kTextTweenShow || type == kTextTweenBacklogDownIn ||
         type == kTextTweenBacklogUpIn;
}

int FindTextTweenProperty(std::string_view name, bool& entire) {
  constexpr std::string_view kEntire = "entire";
  // For "entirealpha" the prefix is stripped, entire becomes true, and FindTweenProperty("alpha")
  // returns 2.
  entire = name.starts_with(kEntire);
  if (entire) name.remove_prefix(kEntire.size());
  const int property = FindTweenProperty(name);
  // A bare "entire", or an unknown rest such as "entirefoo", yields -1 with entire cleared, so
  // callers never see entire set when the lookup fails.
  if (property < 0) entire = false;
  return property;
}

}  // namespace sorbeth
