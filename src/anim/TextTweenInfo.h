// The record of one text effect: how the characters (or whole blocks) of message text move when
// they appear or disappear. Scenarios fill lists of these records; the message text renderer
// turns each record into tweens on its characters. The text renderer names this type
// CTextRenderer::CTweenInfo.
//
// The field order is the order in which save files store the record.
#pragma once

#include <string_view>

#include "anim/Easing.h"
#include "anim/TweenBinding.h"

namespace sorbeth {

// The record lists a message layer (or the backlog) keeps, in the order of their scenario names.
enum ETextTweenType : int {
  kTextTweenIn = 0,
  kTextTweenOut,
  kTextTweenShow,
  kTextTweenHide,
  kTextTweenBacklogDownIn,
  kTextTweenBacklogDownOut,
  kTextTweenBacklogUpIn,
  kTextTweenBacklogUpOut,
  kTextTweenTypeCount
};

// The ease of a record without one; it plays as linear.
constexpr int kTextTweenDefaultEase = kEasingCount;

struct CTextTweenInfo {
  int param = kTweenPropertyNone;  // animated property 0..5, or 6 for none
  bool entire = false;             // acts on whole blocks instead of each character
  int diff = 0;                    // change of the property (scales in 16.16)
  int msec = 0;                    // duration in ms
  int delay = 0;                   // delay per character ordinal, ms
  int ease = kTextTweenDefaultEase;
  bool randomDelay = false;  // the ordinals are shuffled before use
  int type = kTextTweenIn;   // the list the record belongs to
  bool appearing = false;    // an appearing type ("in", "show", "backlog_*_in")

  bool operator==(const CTextTweenInfo&) const = default;
};

// "in", "out", "show", "hide", "backlog_down_in", "backlog_down_out", "backlog_up_in",
// "backlog_up_out" -> 0..7; any other name -> -1.
int FindTextTweenType(std::string_view name);
bool IsAppearingTextTweenType(int type);

// A property name, optionally prefixed with "entire" (the whole text instead of each character):
// 0..5 with `entire` set accordingly, or -1 for any other name.
int FindTextTweenProperty(std::string_view name, bool& entire);

}  // namespace sorbeth
