// The system functions of the `var` tag: `[var name=R system=F ...]` computes F from the tag's
// other attributes and stores the result in R (or in R.field, or as the array R.size, R.0, ...).
// Every result goes through SetInt/SetString of the variable store, so it is a global variable.
// The functions live in files by theme; each file adds its own to the table.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace sorbeth {

class CSorbeth;
class CScriptBlock;

// One call of a system function: the tag and where its result goes.
class CVarCall {
 public:
  CVarCall(CSorbeth& engine, const CScriptBlock& command);

  CSorbeth& Engine() const { return engine_; }
  const CScriptBlock& Command() const { return command_; }
  // The attribute's value ("" when absent).
  const std::string& Get(const std::string& attribute) const;
  bool Has(const std::string& attribute) const;
  // A flag is set when present with any value but exactly "0".
  bool Flag(const std::string& attribute) const;
  // C atoi of the value.
  int Int(const std::string& attribute) const;

  // The result in `name` itself, or in `name`.`field`.
  void SetInt(int32_t value) const;
  void SetString(std::string_view text) const;
  void SetInt(std::string_view field, int32_t value) const;
  void SetString(std::string_view field, std::string_view text) const;
  // The array `name` (or `name`.`field`): .size and the elements .0, .1, ... as strings.
  void SetArray(const std::vector<std::string>& elements) const;

 private:
  std::string Field(std::string_view field) const;

  CSorbeth& engine_;
  const CScriptBlock& command_;
  const std::string& name_;
};

using VarFunction = void (*)(const CVarCall& call);
using VarFunctionTable = std::unordered_map<std::string, VarFunction>;

// Strings, arrays and numbers: var_exist, array, random, length, find, substr, implode, explode,
// character_reference_to_utf8, url_encode, url_decode.
void AddTextFunctions(VarFunctionTable& table);
// Encodings and digests: convert_encoding, to_utf8, to_sjis, base64_encode, hmac_sha1_base64.
void AddEncodingFunctions(VarFunctionTable& table);
// The machine and the screen: date, unixtime, os, screen_width, screen_height, fullscreen,
// get_layer_info, get_font.
void AddSystemFunctions(VarFunctionTable& table);
// Files: file_exist, file_update_time, file_crc.
void AddFileFunctions(VarFunctionTable& table);
// Message layers, backlog and sound: get_message_layer_width, get_message_layer_height,
// get_message_tags, get_backlog_size, get_backlog_tags, get_sound_info.
void AddMessageFunctions(VarFunctionTable& table);

// The command-list form of a command, the form the `tag` tag executes: a prefix by kind (text
// "\\,", label "*,", parser error "`,"), the name, then ",attribute,value" for every attribute in
// name order; every "," of the name and the values is written "\,".
std::string CommandListForm(const CScriptBlock& command);

// The text of a "file_update_time" format with the date and time filled in (see the .cpp).
struct CDateTime {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};
std::string FormatFileTime(std::string_view format, const CDateTime& time, bool shiftJis);

}  // namespace sorbeth
