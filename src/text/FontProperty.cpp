/*
 * Converts a CFontProperty between four forms: the attributes of a font tag, a comma-separated
 * text form, a font script command, and a keyed record stream. Tables of member pointers drive
 * both SetFromAttributes and ToText, so a name that is read is the same name that is written;
 * size, rubysize, face, rubyface, layermode, align and style are handled by hand. ToCommand
 * re-parses ToText's output into attributes, so the escaped commas inside the style list are what
 * keep its words in one value. Serialize and Deserialize share one visitor over every field.
 */
#include "text/FontProperty.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "base/Numbers.h"
#include "base/RecordStream.h"
#include "display/DisplayObject.h"

namespace sorbeth {
namespace {

// One table entry: the name used in the attribute and text forms, and the member it reads and
// writes through a pointer-to-member.
struct CIntField {
  const char* name;
  int CTextProperty::*field;
};

// The plain integers, in the order of the text form.
constexpr CIntField kIntFields[] = {
    {"left", &CTextProperty::left},
    {"top", &CTextProperty::top},
    {"width", &CTextProperty::width},
    {"height", &CTextProperty::height},
    {"entirealpha", &CTextProperty::entirealpha},
    {"entireanchorx", &CTextProperty::entireanchorx},
    {"entireanchory", &CTextProperty::entireanchory},
    {"entirerotate", &CTextProperty::entirerotate},
    {"alpha", &CTextProperty::alpha},
    {"rotate", &CTextProperty::rotate},
    {"spacetop", &CTextProperty::spacetop},
    {"spacemiddle", &CTextProperty::spacemiddle},
    {"spacebottom", &CTextProperty::spacebottom},
    {"kerning", &CTextProperty::kerning},
    {"rubykerning", &CTextProperty::rubykerning},
};

// Held as 16.16 fixed point in the property but read and written as percentages through
// PercentToScale and ScaleToPercent.
constexpr CIntField kScaleFields[] = {
    {"entirexscale", &CTextProperty::entirexscale},
    {"entireyscale", &CTextProperty::entireyscale},
    {"xscale", &CTextProperty::xscale},
    {"yscale", &CTextProperty::yscale},
};

struct CColorField {
  const char* name;
  uint32_t CTextProperty::*field;
};
constexpr CColorField kColorFields[] = {
    {"color", &CTextProperty::color},
    {"shadowcolor", &CTextProperty::shadowcolor},
    {"outlinecolor", &CTextProperty::outlinecolor},
};

struct CBoolField {
  const char* name;
  bool CTextProperty::*field;
};
constexpr CBoolField kBoolFields[] = {
    {"anchorcenter", &CTextProperty::anchorcenter},
    {"visible", &CTextProperty::visible},
    {"vertical", &CTextProperty::vertical},
    {"hung", &CTextProperty::hung},
};

struct CWord {
  const char* word;
  int value;
};
// The values are not consecutive and 3 has no word, so SetFromAttributes cannot set 3 and ToText
// writes it as normal.
constexpr CWord kLayerModes[] = {{"normal", 0}, {"add", 1}, {"multiply", 2}, {"screen", 4}};
constexpr CWord kAligns[] = {{"left", kAlignLeft},
                             {"center", kAlignCenter},
                             {"right", kAlignRight},
                             {"equalize", kAlignEqualize}};
// The words of the text form come in this order; "outline_shadow" is only read.
constexpr CWord kStyles[] = {
    {"single", kStyleSingle},       {"shadow", kStyleShadow},
    {"outline", kStyleOutline},     {"bold", kStyleBold},
    {"italic", kStyleItalic},       {"underline", kStyleUnderline},
    {"strikeout", kStyleStrikeout}, {"outline_shadow", kStyleShadow | kStyleOutline}};

// Linear search. On a miss `value` is left untouched, which is how an unknown word keeps its field
// as it was.
template <size_t N>
bool FindWord(const CWord (&words)[N], const std::string& word, int& value) {
  for (const CWord& w : words) {
    if (word == w.word) {
      value = w.value;
      return true;
    }
  }
  return false;
}

// Reverse lookup where the first match wins; nullptr when no word carries `value`.
template <size_t N>
const char* WordOf(const CWord (&words)[N], int value) {
  for (const CWord& w : words)
    if (w.value == value) return w.word;
  return nullptr;
}

// Every pair is preceded by a comma, so text started as "font" reads font,name,value,name,value.
void AppendPair(std::string& text, const char* name, const std::string& value) {
  text += ',';
  text += name;
  text += ',';
  text += value;
}

}  // namespace

int PercentToScale(int percent) {
  return PercentToFixed(percent);
}

// Splits the 16.16 value into whole and fractional parts so each is scaled by 100 in 64 bits.
// 0x18000 gives 1*100 + 32768*100/65536 = 150. -0x8000 gives -1*100 + 50 = -50, because the shift
// rounds down while the mask stays positive.
int ScaleToPercent(int scale) {
  const int64_t v = scale;
  return static_cast<int>((v >> 16) * 100 + (v & 0xFFFF) * 100 / 65536);
}

void CFontProperty::SetFromAttributes(const Attributes& attributes) {
  // Returns a pointer to the value of `name`, or null when the attribute is absent, so each field
  // below changes only when its attribute is given.
  auto find = [&](const char* name) -> const std::string* {
    auto it = attributes.find(name);
    return it == attributes.end() ? nullptr : &it->second;
  };
  for (const CIntField& f : kIntFields)
    if (const std::string* v = find(f.name)) this->*f.field = Atoi(*v);
  if (const std::string* v = find("size")) size = static_cast<uint8_t>(Atoi(*v));
  if (const std::string* v = find("rubysize")) rubysize = static_cast<uint8_t>(Atoi(*v));
  for (const CIntField& f : kScaleFields)
    if (const std::string* v = find(f.name)) this->*f.field = PercentToScale(Atoi(*v));
  for (const CColorField& f : kColorFields) {
    if (const std::string* v = find(f.name)) {
      // Base 16 accepts an optional 0x prefix, so the colours ToText writes read back unchanged.
      this->*f.field = static_cast<uint32_t>(std::strtoul(v->c_str(), nullptr, 16));
    }
  }
  for (const CBoolField& f : kBoolFields)
    if (const std::string* v = find(f.name)) this->*f.field = Atoi(*v) != 0;
  if (const std::string* v = find("face")) face = *v;
  if (const std::string* v = find("rubyface")) rubyface = *v;
  if (const std::string* v = find("layermode")) FindWord(kLayerModes, *v, layermode);
  if (const std::string* v = find("align")) FindWord(kAligns, *v, align);
  if (const std::string* v = find("style")) {
    size_t begin = 0;
    // Splits on plain commas. "shadow,bold" yields shadow (0..6) and then bold (7..11). The <=
    // lets an empty string or a trailing empty piece be tried and simply miss.
    while (begin <= v->size()) {
      size_t end = v->find(',', begin);
      if (end == std::string::npos) end = v->size();
      int bits = 0;
      // Bits are only OR-ed in, so no style word clears a bit set earlier.
      if (FindWord(kStyles, v->substr(begin, end - begin), bits)) style |= bits;
      begin = end + 1;
    }
  }
}

std::string CFontProperty::ToText() const {
  std::string text = "font";
  for (const CIntField& f : kIntFields) {
    // size and rubysize sit between rotate and spacetop in the text form.
    if (f.field == &CTextProperty::spacetop) {
      AppendPair(text, "size", std::to_string(size));
      AppendPair(text, "rubysize", std::to_string(rubysize));
    }
    AppendPair(text, f.name, std::to_string(this->*f.field));
  }
  for (const CIntField& f : kScaleFields)
    AppendPair(text, f.name, std::to_string(ScaleToPercent(this->*f.field)));
  for (const CColorField& f : kColorFields) {
    char hex[24];
    // Writes uppercase hex with a 0x prefix; the buffer is well over the 11 bytes a 32-bit value
    // needs with prefix and terminator.
    std::snprintf(hex, sizeof(hex), "0x%" PRIX32, this->*f.field);
    AppendPair(text, f.name, hex);
  }
  AppendPair(text, "face", face);
  AppendPair(text, "rubyface", rubyface);
  for (const CBoolField& f : kBoolFields) AppendPair(text, f.name, this->*f.field ? "1" : "0");
  // A mode or alignment without a word of its own is reported as the first word.
  const char* mode = WordOf(kLayerModes, layermode);
  AppendPair(text, "layermode", mode ? mode : kLayerModes[0].word);
  const char* alignment = WordOf(kAligns, align);
  AppendPair(text, "align", alignment ? alignment : kAligns[0].word);
  text += ",style,";
  bool first = true;
  // Only the first seven words are written, so the combined outline_shadow word is never produced;
  // a style with both bits lists shadow and outline separately. The words are joined by an escaped
  // comma so ToCommand keeps them in one value.
  for (size_t i = 0; i < 7; ++i) {
    if (!(style & kStyles[i].value)) continue;
    if (!first) text += "\\,";
    text += kStyles[i].word;
    first = false;
  }
  return text;
}

namespace {

// The save form: every field under its key, in the stored order. One function serves writing
// and reading, so the two cannot drift apart.
template <class Stream, class Property>
void VisitRecord(Stream& visit, Property& p) {
  // The keys are not in ascending order. Writing and reading both run this sequence, so adding,
  // removing or moving a line here changes both directions alike.
  visit(3, p.left);
  visit(4, p.top);
  visit(5, p.width);
  visit(6, p.height);
  visit(10, p.entirealpha);
  visit(7, p.entireanchorx);
  visit(8, p.entireanchory);
  visit(9, p.anchorcenter);
  visit(11, p.entirexscale);
  visit(12, p.entireyscale);
  visit(13, p.entirerotate);
  visit(14, p.layermode);
  visit(15, p.visible);
  visit(16, p.alpha);
  visit(17, p.xscale);
  visit(18, p.yscale);
  visit(19, p.rotate);
  visit(1, p.face);
  visit(2, p.rubyface);
  visit(20, p.size);
  visit(21, p.rubysize);
  visit(22, p.spacetop);
  visit(23, p.spacemiddle);
  visit(24, p.spacebottom);
  visit(33, p.kerning);
  visit(34, p.rubykerning);
  visit(25, p.color);
  visit(26, p.shadowcolor);
  visit(27, p.outlinecolor);
  visit(28, p.align);
  visit(29, p.style);
  visit(30, p.vertical);
  visit(31, p.hung);
}

}  // namespace

CScriptBlock CFontProperty::ToCommand() const {
  // The text form's pairs, split at the commas that are not escaped.
  const std::string text = ToText();
  // fields[0] collects "font", so the name and value pairs start at index 1.
  std::vector<std::string> fields(1);
  for (size_t i = 0; i < text.size(); ++i) {
    // The backslash before a comma is dropped and the comma is kept as text, turning shadow\,bold
    // into the value shadow,bold that SetFromAttributes splits.
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == ',') {
      fields.back() += ',';
      ++i;
    } else if (text[i] == ',') {
      fields.emplace_back();
    } else {
      fields.back() += text[i];
    }
  }
  CScriptBlock command(CScriptBlock::Tag, 0, "font");
  // A trailing name without a value is dropped, and a repeated name keeps its last value.
  for (size_t i = 1; i + 1 < fields.size(); i += 2) command.attributes[fields[i]] = fields[i + 1];
  return command;
}

void CFontProperty::Serialize(CRecordStream& out) const {
  // The generic lambda lets VisitRecord pass each field with its own type to the matching Write
  // overload; Deserialize does the same with Read.
  auto write = [&](int key, const auto& value) { out.Write(key, value); };
  VisitRecord(write, *this);
}

void CFontProperty::Deserialize(CRecordStream& in) {
  auto read = [&](int key, auto& value) { in.Read(key, value); };
  VisitRecord(read, *this);
}

}  // namespace sorbeth
