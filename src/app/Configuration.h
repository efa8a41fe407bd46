// Loading system.ini into the configuration store, and the text encoding its CHARSET names.
#pragma once

#include <string_view>

#include "app/DynamicVariables.h"
#include "app/Ini.h"
#include "platform/TextCodec.h"

namespace sorbeth {

// The section of system.ini the engine reads; no other section is looked at.
inline constexpr const char* kConfigurationSection = "WINDOWS";

// Writes every "ini." key with its default, then reads each key of section "WINDOWS" over it with
// the value just written as the default, so a missing or empty entry keeps the default.
void LoadConfiguration(const CIni& ini, CDynamicVariables& store);

// The same from the bytes of system.ini (parsed as Shift_JIS text); an absent file is empty text.
void LoadConfiguration(std::string_view system_ini,
                       CDynamicVariables& store = CDynamicVariables::Instance());

// The encoding of scenario text named by `ini.Charset`: UTF-8 when the value, with its ASCII
// letters lower-cased, is "utf-8"; Shift_JIS for anything else.
TextEncoding CharsetEncoding(std::string_view charset);

}  // namespace sorbeth
