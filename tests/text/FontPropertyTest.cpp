// The text style record: attributes, the text form scripts read, and the save record.
#include <gtest/gtest.h>

#include "base/RecordStream.h"
#include "text/FontProperty.h"

namespace sorbeth {
namespace {

// Each attribute is parsed by its field's own rule: " 12px" for left keeps only the number,
// rubysize wraps into a byte (266 - 256 = 10), xscale becomes a fixed-point scale, vertical takes
// any non-zero value as true, and the named mode and alignment map to their constants.
TEST(FontProperty, AttributesSetTheirFieldsByTheirOwnRules) {
  CFontProperty p;
  p.style = kStyleShadow;
  p.SetFromAttributes({{"left", " 12px"},
                       {"size", "30"},
                       {"rubysize", "266"},  // an unsigned byte: 266 keeps 10
                       {"xscale", "150"},
                       {"entireyscale", "-25"},
                       {"color", "ff0000"},
                       {"shadowcolor", "0x00ff00"},
                       {"hung", "0"},
                       {"vertical", "2"},
                       {"face", "gothic"},
                       {"layermode", "screen"},
                       {"align", "equalize"},
                       {"style", "bold,,italic,unknown"}});
  EXPECT_EQ(p.left, 12);
  EXPECT_EQ(p.size, 30);
  EXPECT_EQ(p.rubysize, 10);
  // 150 % is kept as 1.5 × 0x10000 = 0x18000, so 100 % is 0x10000.
  EXPECT_EQ(p.xscale, 0x18000);
  EXPECT_EQ(p.entireyscale, PercentToScale(-25));
  EXPECT_EQ(p.color, 0xFF0000u);
  EXPECT_EQ(p.shadowcolor, 0x00FF00u);
  EXPECT_FALSE(p.hung);
  EXPECT_TRUE(p.vertical);
  EXPECT_EQ(p.face, "gothic");
  // Rubyface was not among the attributes, so it keeps its default.
  EXPECT_EQ(p.rubyface, DefaultTextFace());
  EXPECT_EQ(p.layermode, 4);
  EXPECT_EQ(p.align, kAlignEqualize);
  // Style words only add: the shadow set before stays.
  EXPECT_EQ(p.style, kStyleShadow | kStyleBold | kStyleItalic);

  // Unknown words leave mode and alignment; "outline_shadow" sets two bits.
  p.SetFromAttributes(
      {{"layermode", "overlay"}, {"align", "justify"}, {"style", "outline_shadow"}});
  // "overlay" and "justify" are not recognised words, so both fields keep the values set above.
  EXPECT_EQ(p.layermode, 4);
  EXPECT_EQ(p.align, kAlignEqualize);
  EXPECT_EQ(p.style, kStyleShadow | kStyleOutline | kStyleBold | kStyleItalic);
}

// A default property with only the two faces set gives every field, in a fixed order, as
// name,value pairs; colours are written in hex, and the style is empty when no bit is set.
TEST(FontProperty, TextFormListsEveryFieldInOrder) {
  CFontProperty p;
  p.face = "f";
  p.rubyface = "r";
  EXPECT_EQ(p.ToText(),
            "font,left,0,top,0,width,640,height,480,entirealpha,255,entireanchorx,0,"
            "entireanchory,0,entirerotate,0,alpha,255,rotate,0,size,24,rubysize,8,spacetop,0,"
            "spacemiddle,0,spacebottom,0,kerning,0,rubykerning,0,entirexscale,100,"
            "entireyscale,100,xscale,100,yscale,100,color,0xFFFFFF,shadowcolor,0x0,"
            "outlinecolor,0x0,face,f,rubyface,r,anchorcenter,1,visible,1,vertical,0,hung,1,"
            "layermode,normal,align,left,style,");
  p.SetFromAttributes({{"style", "strikeout,single,shadow"},
                       {"layermode", "multiply"},
                       {"align", "right"},
                       {"yscale", "33"}});
  const std::string text = p.ToText();
  // The percentage goes through the fixed-point scale and is truncated both ways: 33 × 65536 / 100
  // = 21626.88 → 0x547A, then 21626 × 100 / 65536 = 32.99 → 32.
  EXPECT_NE(text.find(",yscale,32,"), std::string::npos);  // 33 % -> 0x547A -> 32 %
  EXPECT_NE(text.find(",layermode,multiply,align,right,"), std::string::npos);
  // The style words come out in a fixed order that differs from the order given, and the commas
  // between them are escaped with a backslash.
  EXPECT_TRUE(text.ends_with(",style,single\\,shadow\\,strikeout"));
}

TEST(FontProperty, RecordKeepsEveryFieldWithSizesAsSingleBytes) {
  CFontProperty written;
  written.SetFromAttributes({{"left", "-3"},
                             {"height", "100"},
                             {"entirealpha", "9"},
                             {"anchorcenter", "0"},
                             {"xscale", "50"},
                             {"rotate", "45"},
                             {"face", "a"},
                             {"rubyface", "bc"},
                             {"size", "200"},
                             {"rubysize", "12"},
                             {"kerning", "2"},
                             {"rubykerning", "-1"},
                             {"outlinecolor", "123"},
                             {"align", "center"},
                             {"style", "underline"},
                             {"vertical", "1"},
                             {"hung", "0"},
                             {"visible", "0"}});
  CRecordStream out;
  written.Serialize(out);
  out.Finish();
  // 33 fields: a key table of 4 + 33 * 8 bytes, 25 ints of 4 bytes, 6 single bytes (size,
  // rubysize and four switches), two strings of 4 + 1 and 4 + 2 bytes.
  EXPECT_EQ(out.Bytes().size(), 4u + 33 * 8 + 25 * 4 + 6 + 5 + 6);

  CRecordStream in;
  in.Load(out.Bytes().data(), out.Bytes().size());
  CFontProperty read;
  read.Deserialize(in);
  // The comparison uses the CTextProperty equality on both objects.
  EXPECT_TRUE(static_cast<const CTextProperty&>(read) == written);

  // The size is the byte under key 20.
  CRecordStream probe;
  probe.Load(out.Bytes().data(), out.Bytes().size());
  uint8_t size = 0;
  // Read returns false on success, like Select and GetGlyph here. 200 fits in one byte, so it
  // reads back unchanged.
  ASSERT_FALSE(probe.Read(20, size));
  EXPECT_EQ(size, 200);
}

}  // namespace
}  // namespace sorbeth
