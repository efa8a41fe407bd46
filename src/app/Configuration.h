// Loading system.ini into the configuration store, and the text encoding its CHARSET names.
#pragma once

#include <string_view>

#include "base/DynamicVariables.h"
#include "base/Ini.h"
#include "base/TextCodec.h"

namespace sorbeth {

// The section of system.ini the engine reads; no other section is looked at.
inline constexpr const char* kConfigurationSection = "WINDOWS";

// Writes every "ini." key with its default, then reads each key of section "WINDOWS" over it with
// the value just written as the default, so a missing or empty entry keeps the default.
void LoadConfiguration(const CIni& ini, CDynamicVariables& store);

// The same from the bytes of system.ini (parsed as Shift_JIS text); an absent file is empty text.
void LoadConfiguration(std::string_view system_ini,
                       CDynamicVariables& store = CDynamicVariables::Instance());

}  // namespace sorbeth
