/*
 * Implements the engine's variable store on top of CCompute's global map: scope lookups, change
 * flags for the "g." and "s." families, persistent-file import and export, and the tagged save
 * record. Local scopes are CSorbethVariables objects built through the private ScopeTag
 * constructor and owned by scopes_. They are serialized as nested records, and on reading each one
 * is restored without scopes of its own.
 */
#include "script/SorbethVariables.h"

#include <utility>

#include "base/RecordStream.h"

namespace sorbeth {
namespace {

// These are the record keys written by Serialize and expected by Deserialize; key 0 tags each
// nested scope record.
constexpr int kKeyQuotes = 1;
constexpr int kKeyVariables = 2;
constexpr int kKeyScopes = 3;

// Decides which global variables go into the save record: "g.x", "s.x" and "t.x" are left out,
// while "flag" and "a.0" are kept.
bool IsSavedWithGame(std::string_view name) {
  return !name.starts_with(CSorbethVariables::kGlobalPrefix) &&
         !name.starts_with(CSorbethVariables::kSystemPrefix) &&
         !name.starts_with(CSorbethVariables::kTemporaryPrefix);
}

}  // namespace

CSorbethVariables::CSorbethVariables() {
  AddQuote('\'');
}

// No quote character is added here, so a scope's record carries an empty quote set.
CSorbethVariables::CSorbethVariables(ScopeTag) : isScope_(true) {}

CSorbethVariables::~CSorbethVariables() = default;

std::unique_ptr<CSorbethVariables> CSorbethVariables::NewScope() const {
  std::unique_ptr<CSorbethVariables> scope(new CSorbethVariables(ScopeTag{}));
  // Only the encoding is passed down; the new scope starts empty.
  scope->SetEncoding(Encoding());
  return scope;
}

CVariant* CSorbethVariables::Find(std::string_view name) {
  if (!scopes_.empty()) {
    // Calls the base Find so only the scope's own map is searched. Outer scopes are skipped, and a
    // name missing from the innermost scope falls through to the globals.
    if (CVariant* local = scopes_.back()->CVariables::Find(name)) return local;
  }
  return CVariables::Find(name);
}

bool CSorbethVariables::SetInt(std::string_view name, int32_t value) {
  // The base Find skips scopes, so a local variable of the same name is never the one written.
  CVariant* variable = CVariables::Find(name);
  // Only a store of the same kind and value is a no-op. Writing 5 over the string "5" counts as a
  // change and turns the variable into an integer.
  if (variable && !variable->IsString() && variable->GetInt() == value) return false;
  MarkChanged(name);
  if (variable) {
    variable->SetInt(value);
  } else {
    CVariables::SetInt(name, value);
  }
  return false;
}

bool CSorbethVariables::SetString(std::string_view name, std::string_view text) {
  // The size is checked before MarkChanged, so a refused text raises no change flag.
  if (text.size() > MaxValueSize()) {
    MarkOversized();  // the variable keeps its value
    return false;
  }
  CVariant* variable = CVariables::Find(name);
  if (variable && variable->IsString() && variable->GetString() == text) return false;
  MarkChanged(name);
  if (variable) {
    variable->SetString(text);
  } else {
    CVariables::SetString(name, text);
  }
  return false;
}

// Temporary and game names raise no flag.
void CSorbethVariables::MarkChanged(std::string_view name) {
  if (name.starts_with(kGlobalPrefix)) {
    globalChanged_ = true;
  } else if (name.starts_with(kSystemPrefix)) {
    systemChanged_ = true;
  }
}

bool CSorbethVariables::TakeGlobalChanged() {
  // std::exchange returns the old flag and clears it in one step, so each change is reported once.
  return std::exchange(globalChanged_, false);
}

bool CSorbethVariables::TakeSystemChanged() {
  return std::exchange(systemChanged_, false);
}

void CSorbethVariables::PushScope() {
  scopes_.push_back(NewScope());
}

void CSorbethVariables::PopScope() {
  if (!scopes_.empty()) scopes_.pop_back();
}

CSorbethVariables* CSorbethVariables::TopScope() {
  return scopes_.empty() ? nullptr : scopes_.back().get();
}

std::map<std::string, std::string> CSorbethVariables::CollectPersistent(
    std::string_view prefix) const {
  std::map<std::string, std::string> values;
  for (const auto& [name, value] : Entries()) {
    // Integers are converted to their decimal text, and the std::map orders the result by name.
    if (name.starts_with(prefix)) values.emplace(name, value.GetString());
  }
  return values;
}

void CSorbethVariables::RestorePersistent(const std::map<std::string, std::string>& values) {
  // Writes through Slot, bypassing SetString, so neither the change flags nor the MaxValueSize
  // limit apply.
  for (const auto& [name, text] : values) Slot(name).SetString(text);
}

void CSorbethVariables::Serialize(CRecordStream& out) const {
  out.Write(kKeyQuotes, static_cast<int32_t>(Quotes().size()));
  // After the count, each quote is written as one raw byte straight to the underlying stream.
  for (char quote : Quotes()) out.Stream().Write(&quote, 1);

  std::map<std::string, std::string> saved;
  for (const auto& [name, value] : Entries()) {
    // Every saved value is text, so integers come back as strings on load.
    if (IsSavedWithGame(name)) saved.emplace(name, value.GetString());
  }
  out.Write(kKeyVariables, saved);

  out.Write(kKeyScopes, static_cast<int32_t>(scopes_.size()));
  for (const auto& scope : scopes_) out.Write(0, *scope);
}

void CSorbethVariables::Deserialize(CRecordStream& in) {
  int32_t count = 0;
  // Read returns false on success. A missing field or a negative count leaves the quotes as they
  // were.
  if (!in.Read(kKeyQuotes, count) && count >= 0) {
    std::set<char> quotes;
    bool complete = true;
    for (int32_t i = 0; i < count && complete; ++i) {
      char quote;
      complete = !in.Stream().Read(&quote, 1);
      if (complete) quotes.insert(quote);
    }
    // The quotes are replaced only when every byte was read. A short read marks the stream damaged
    // and keeps the old set.
    if (complete)
      SetQuotes(quotes);
    else
      in.MarkDamaged();
  }

  std::map<std::string, std::string> saved;
  if (!in.Read(kKeyVariables, saved)) {
    // Clearing first removes every global variable, so names absent from the record, "g." and "s."
    // ones included, are gone afterwards.
    MutableEntries().clear();
    for (const auto& [name, text] : saved) Slot(name).SetString(text);
  }

  // A local scope never holds scopes of its own, so a record that claims some is not followed
  // (which also bounds how deep a damaged record can make the reader recurse).
  if (isScope_) return;
  count = 0;
  if (!in.Read(kKeyScopes, count) && count >= 0) {
    std::vector<std::unique_ptr<CSorbethVariables>> scopes;
    for (int32_t i = 0; i < count; ++i) {
      auto scope = NewScope();
      // A nested record that fails to read ends the load with scopes_ untouched, and the scopes
      // read so far are discarded.
      if (in.Read(0, *scope)) return;
      scopes.push_back(std::move(scope));
    }
    // scopes_ is replaced only after all count scopes were read.
    scopes_ = std::move(scopes);
  }
}

}  // namespace sorbeth
