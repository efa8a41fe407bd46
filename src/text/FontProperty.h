// The text style record: the layout's property plus the forms in which it leaves the layout —
// the attributes of the `font` tags that set it, the text the scripts' font query returns, and
// the record stored on the font stacks of save files.
#pragma once

#include <map>
#include <string>

#include "base/Serializable.h"
#include "script/ScriptBlock.h"
#include "text/TextProperty.h"

namespace sorbeth {

class CFontProperty : public CTextProperty, public ISerializable {
 public:
  using Attributes = std::map<std::string, std::string>;

  CFontProperty() = default;
  explicit CFontProperty(const CTextProperty& property) : CTextProperty(property) {}

  // Applies the attributes present in `attributes`: numbers by C atoi, scales in percent, colours
  // in hexadecimal, switches by a non-zero number, and the words of layermode, align and style.
  // Unknown words leave their field as it is; style words only ever add bits.
  void SetFromAttributes(const Attributes& attributes);
  // "font,left,0,top,0,...,style,shadow\,bold": every field as a name and value pair.
  std::string ToText() const;
  // The `font` command that sets this style: every field as an attribute (the scripts' queries
  // of page styles list these).
  CScriptBlock ToCommand() const;

  void Serialize(CRecordStream& out) const override;
  void Deserialize(CRecordStream& in) override;
};

// 16.16 scale <-> percent, with the integer arithmetic the attributes and the text form use.
int PercentToScale(int percent);
int ScaleToPercent(int scale);

}  // namespace sorbeth
