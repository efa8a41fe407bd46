// The installed fonts as fontconfig knows them. Answers are remembered for the life of the
// object: a lookup can take milliseconds, and the text layout asks again at every change of face
// or size.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <tuple>

#include "platform/FontFinder.h"

namespace sorbeth {

class CFontconfigFinder : public IFontFinder {
 public:
  CFontconfigFinder();
  ~CFontconfigFinder() override;
  CFontconfigFinder(const CFontconfigFinder&) = delete;
  CFontconfigFinder& operator=(const CFontconfigFinder&) = delete;

  bool FindFamily(const std::string& family, bool bold, bool italic, CInstalledFace& out) override;
  bool FindJapanese(bool mincho, bool bold, bool italic, CInstalledFace& out) override;
  bool FindForCharacter(char32_t codePoint, CInstalledFace& out) override;

 private:
  using StyleKey = std::tuple<std::string, bool, bool>;
  // Fontconfig's best match for a family pattern asking for Japanese.
  std::optional<CInstalledFace> Match(const std::string& family, bool bold, bool italic,
                                      bool exactFamily);
  static bool Answer(const std::optional<CInstalledFace>& found, CInstalledFace& out);

  void* config_ = nullptr;  // the FcConfig this finder holds a reference to
  std::map<StyleKey, std::optional<CInstalledFace>> families_;
  std::map<StyleKey, std::optional<CInstalledFace>> japanese_;
  std::map<char32_t, std::optional<CInstalledFace>> characters_;
};

}  // namespace sorbeth
