// The fixed messages of the scenario parser's error records. Error records are logged as game
// text when they are executed, so each message is kept in the encoding of the scenario.
#pragma once

#include <string>

#include "base/TextCodec.h"

namespace sorbeth {

enum class ParserMessage {
  IllegalTag,           // a tag that cannot be read
  RequiredHead,         // "... tag " + name + ...
  RequiredMiddle,       // ... + " required parameter " + attribute + ...
  RequiredTail,         // ... + " is missing; the tag is ignored."
  ScpSupportMode,       // &scpsupport with a missing or unknown mode
  UnknownPreprocessor,  // a "&" tag that is not a preprocessor directive
  LineTagNoConfig,      // a line tag with values while the game has no tag.ini
  LineTagNoSetting,     // tag.ini does not name the attribute of a line-tag value
  Count,
};

// The message in `encoding` (an unknown encoding kind gets the UTF-8 text).
const std::string& ParserText(ParserMessage message, TextEncoding encoding);

}  // namespace sorbeth
