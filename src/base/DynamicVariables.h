// The process-wide configuration store: command line, paths and the settings of system.ini.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <variant>

namespace sorbeth {

class CDynamicVariables {
 public:
  using StringMap = std::map<std::string, std::string>;

  // The one instance, created on first use.
  static CDynamicVariables& Instance();
  // Destroys the instance; the next Instance() starts empty.
  static void Shutdown();

  void SetInt(const std::string& key, int value) { values_[key] = value; }
  void SetBool(const std::string& key, bool value) { values_[key] = value; }
  void SetString(const std::string& key, std::string value) { values_[key] = std::move(value); }
  void SetStringMap(const std::string& key, StringMap value) { values_[key] = std::move(value); }

  // Absent keys read as 0, false, "" or an empty map; a read never creates a key. The keys and
  // their types are fixed by the code, so reading a key with another type is a programming error:
  // it asserts in debug builds and reads as absent otherwise.
  int GetInt(const std::string& key) const;
  bool GetBool(const std::string& key) const;
  std::string GetString(const std::string& key) const;
  StringMap GetStringMap(const std::string& key) const;
  bool Has(const std::string& key) const { return values_.count(key) != 0; }

 private:
  using Value = std::variant<int, bool, std::string, StringMap>;
  template <class T>
  const T* Find(const std::string& key) const;

  std::unordered_map<std::string, Value> values_;
  static std::unique_ptr<CDynamicVariables> instance_;
};

}  // namespace sorbeth
