// The matrix, the display object's properties and traversal, the child order and the two pages of
// the layer tree, without rendering.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "display/DisplayObject.h"
#include "display/Matrix2D.h"
#include "display/ProgressiveLayerSet.h"
#include "display/SorbethLayer.h"
#include "script/ScriptBlock.h"

namespace sorbeth {
namespace {

// Checks the six fields of an affine matrix in row order, where x' = a x + b y + tx and y' = c x +
// d y + ty, as the Apply results below confirm.
void ExpectMatrix(const CMatrix2D& m, float a, float b, float tx, float c, float d, float ty) {
  EXPECT_FLOAT_EQ(m.a, a);
  EXPECT_FLOAT_EQ(m.b, b);
  EXPECT_FLOAT_EQ(m.tx, tx);
  EXPECT_FLOAT_EQ(m.c, c);
  EXPECT_FLOAT_EQ(m.d, d);
  EXPECT_FLOAT_EQ(m.ty, ty);
}

TEST(Matrix2D, OperationsMultiplyOnTheRight) {
  CMatrix2D m;
  // Each call multiplies on the right, so the last one acts first on a point. The final
  // Translate(1, 1) is scaled by (2, 3) and added to (10, 20), giving tx 12 and ty 23. Then (5, 5)
  // maps to (2·5 + 12, 3·5 + 23) = (22, 38).
  m.Translate(10, 20).Scale(2, 3).Translate(1, 1);
  ExpectMatrix(m, 2, 0, 12, 0, 3, 23);
  float x, y;
  m.Apply(5, 5, x, y);
  EXPECT_FLOAT_EQ(x, 22);
  EXPECT_FLOAT_EQ(y, 38);
}

TEST(Matrix2D, QuarterTurnsSnapToExactZeros) {
  CMatrix2D m;
  // The angle is given in radians; a quarter turn from the identity yields b = -1 and c = 1.
  m.Rotate(90 * 3.1415927f / 180);
  // cos(90 degrees) in single precision is about -4.4e-8, below 2^-23: snapped to exactly 0.
  EXPECT_EQ(m.a, 0.0f);
  EXPECT_EQ(m.d, 0.0f);
  EXPECT_FLOAT_EQ(m.b, -1);
  EXPECT_FLOAT_EQ(m.c, 1);
  // a' = a C + b S, b' = b C - a S: a point on the x axis turns onto the y axis.
  float x, y;
  m.Apply(1, 0, x, y);
  EXPECT_EQ(x, 0.0f);
  EXPECT_FLOAT_EQ(y, 1);
}

TEST(Matrix2D, EqualityToleratesLessThanTwoToTheMinus23) {
  CMatrix2D m, n;
  n.tx = 1.0f / 16777216.0f;  // 2^-24
  EXPECT_TRUE(m == n);
  n.tx = 1.0f / 4194304.0f;  // 2^-22
  EXPECT_FALSE(m == n);
  // SameLinearPart ignores tx and ty, so a pure shift of 2^-22 still counts as the same.
  EXPECT_TRUE(m.SameLinearPart(n));
}

TEST(Matrix2D, InverseUndoesAndASingularMatrixStaysAsItIs) {
  CMatrix2D m;
  // The round trip is checked within 1e-4, since the float rounding of the rotation rules out an
  // exact match.
  m.Translate(7, -3).Rotate(0.5f).Scale(1.5f, 2);
  float x, y, bx, by;
  m.Apply(4, 9, x, y);
  m.Inverse().Apply(x, y, bx, by);
  EXPECT_NEAR(bx, 4, 1e-4);
  EXPECT_NEAR(by, 9, 1e-4);

  CMatrix2D singular;
  // Scaling x by 0 leaves a = b = c = 0 and d = 1, so the determinant ad - bc is 0 and Inverse
  // returns the matrix as it is.
  singular.Translate(5, 6).Scale(0, 1);
  const CMatrix2D same = singular.Inverse();
  ExpectMatrix(same, 0, 0, 5, 0, 1, 6);
}

TEST(DisplayObject, RotationIsStoredModulo360KeepingTheSign) {
  CDisplayObject o;
  o.SetRotate(370);
  EXPECT_EQ(o.GetRotate(), 10);
  o.SetRotate(-30);
  EXPECT_EQ(o.GetRotate(), -30);
  // The remainder keeps the sign of the stored angle: -390 gives -30, not 330.
  o.SetRotate(-390);
  EXPECT_EQ(o.GetRotate(), -30);
}

// A display object that records what the traversal hands to it.
class CProbe : public CDisplayObject {
 public:
  // Counters of the hook calls; -1 marks flags and alpha that were never handed over.
  int updates = 0, draws = 0, lastFlags = -1;
  float lastAlpha = -1;

 protected:
  // Receives the alpha already composed with the parent's, and the dirty flags current at this
  // update.
  void OnUpdate(const CMatrix2D&, float alpha, int flags) override {
    ++updates, lastFlags = flags, lastAlpha = alpha;
  }
  void OnDraw(const CMatrix2D&, float alpha, int flags) override {
    ++draws, lastFlags = flags, lastAlpha = alpha;
  }
};

// The flags combine as bits. Moving (left, anchor) sets 1, a clip sets 2, and scaling, rotating or
// flipping sets both (3). Only layer mode 3 sets 4. Mode 1, alpha and a setter given its current
// value mark nothing.
TEST(DisplayObject, SettersMarkOnlyTheFlagsOfTheirProperty) {
  struct Case {
    const char* name;
    void (*change)(CDisplayObject&);
    int flags;
  };
  // Scales are 16.16 fixed point: 3 << 16 is 3.0, and 0x10000 is the starting 1.0, hence no flags
  // for "same scale".
  const Case cases[] = {
      {"left", [](CDisplayObject& o) { o.SetLeft(3); }, 1},
      {"anchory", [](CDisplayObject& o) { o.SetAnchorY(3); }, 1},
      {"xscale", [](CDisplayObject& o) { o.SetXScale(3 << 16); }, 3},
      {"rotate", [](CDisplayObject& o) { o.SetRotate(45); }, 3},
      {"reversey", [](CDisplayObject& o) { o.SetReverseY(true); }, 3},
      {"clip", [](CDisplayObject& o) { o.SetClip(CRect(1, 1, 2, 2)); }, 2},
      {"mode add", [](CDisplayObject& o) { o.SetLayerMode(1); }, 0},
      {"mode colour key", [](CDisplayObject& o) { o.SetLayerMode(3); }, 4},
      {"alpha", [](CDisplayObject& o) { o.SetAlpha(10); }, 0},
      {"same left", [](CDisplayObject& o) { o.SetLeft(0); }, 0},
      {"same scale", [](CDisplayObject& o) { o.SetXScale(0x10000); }, 0},
  };
  for (const Case& c : cases) {
    CProbe o;
    o.Draw(CMatrix2D(), 255);  // clears the start-up flags
    ASSERT_EQ(o.RawDirtyFlags(), 0) << c.name;
    c.change(o);
    EXPECT_EQ(o.RawDirtyFlags(), c.flags) << c.name;
  }
}

TEST(DisplayObject, AParentMovedByATranslationLeavesTheBoundsValid) {
  CProbe o;
  o.Draw(CMatrix2D(), 255);
  CMatrix2D moved;
  moved.Translate(5, 0);
  // A parent matrix changed only by a translation keeps its linear part, so only kWorldStale
  // arrives; the scale below changes the linear part and kBoundsStale comes too.
  o.Update(moved, 255);
  EXPECT_EQ(o.lastFlags, IDisplayObject::kWorldStale);
  CMatrix2D scaled = moved;
  scaled.Scale(2, 2);
  o.Update(scaled, 255);
  EXPECT_EQ(o.lastFlags, IDisplayObject::kWorldStale | IDisplayObject::kBoundsStale);
}

TEST(DisplayObject, TraversalComposesAlphaAndSkipsHiddenOrScaledAwayObjects) {
  CProbe o;
  o.SetAlpha(128);
  // Alpha composes as own × parent / 255, so 128 × 51 / 255 = 25.6, kept as a float.
  o.Draw(CMatrix2D(), 51);
  EXPECT_FLOAT_EQ(o.lastAlpha, 128.0f * 51 / 255);
  EXPECT_EQ(o.draws, 1);
  // An x scale of 0 skips both Draw and Update, so the counters stay at one draw and no update.
  o.SetXScale(0);
  o.Draw(CMatrix2D(), 255);
  o.Update(CMatrix2D(), 255);
  EXPECT_EQ(o.draws, 1);
  EXPECT_EQ(o.updates, 0);
  o.SetXScale(0x10000);
  o.SetVisible(false);
  o.Draw(CMatrix2D(), 255);
  EXPECT_EQ(o.draws, 1);
  // A hidden object's GetDirtyFlags reads 0, although the scale was just changed back.
  EXPECT_EQ(o.GetDirtyFlags(), 0);
}

TEST(DisplayObject, LocalTransformTurnsAndScalesAroundTheAnchor) {
  CProbe o;
  o.SetLeft(100);
  o.SetTop(50);
  o.SetAnchorX(10);
  o.SetAnchorY(20);
  o.SetRotate(90);
  // With position (100, 50) and anchor (10, 20), the anchor maps to (110, 70). A point 1 pixel
  // right of it is doubled to 2 and turned a quarter onto +y, landing at (110, 72).
  o.SetXScale(PercentToFixed(200));
  o.Update(CMatrix2D(), 255);
  float x, y;
  o.GetWorldMatrix().Apply(10, 20, x, y);  // the anchor stays in place
  EXPECT_FLOAT_EQ(x, 110);
  EXPECT_FLOAT_EQ(y, 70);
  o.GetWorldMatrix().Apply(11, 20, x, y);  // one pixel right of it: doubled, turned downwards
  EXPECT_NEAR(x, 110, 1e-4);
  EXPECT_NEAR(y, 72, 1e-4);
}

TEST(DisplayProperties, AttributesConvertAsTheTagsWriteThem) {
  // Converts percent to 16.16 fixed point, truncating: 150 × 65536 / 100 = 98304, and -50 gives
  // -32768.
  EXPECT_EQ(PercentToFixed(150), 98304);
  EXPECT_EQ(PercentToFixed(-50), -32768);
  EXPECT_EQ(PercentToFixed(33), 21626);  // 0 * 65536 + 33 * 65536 / 100

  CDisplayObject o;
  CScriptBlock tag(CScriptBlock::Tag, 1, "lyprop",
                   {{"left", "12px"},
                    {"rotate", "370"},
                    {"xscale", "150"},
                    {"visible", "no"},
                    {"clip", "1,2,3"},
                    {"layermode", "overlay"},
                    {"reversex", "0"}});
  // A unit such as "px" after the number is dropped, and rotate goes through the same modulo 360
  // as SetRotate. The name "overlay" leaves the layer mode at 0, while "screen" below gives 4.
  ApplyDisplayProperties(o, tag);
  EXPECT_EQ(o.GetLeft(), 12);
  EXPECT_EQ(o.GetRotate(), 10);
  EXPECT_EQ(o.GetXScale(), 98304);
  EXPECT_TRUE(o.IsVisible());                 // any value but "0" is true
  EXPECT_EQ(o.GetClip(), CRect(0, 0, 0, 0));  // three parts: ignored
  EXPECT_EQ(o.GetLayerMode(), 0);
  EXPECT_FALSE(o.IsReverseX());

  // Only these three attributes apply now; this clip has four parts and is taken as given.
  tag.attributes = {{"clip", "1,2,3,4"}, {"layermode", "screen"}, {"visible", "0"}};
  ApplyDisplayProperties(o, tag);
  EXPECT_EQ(o.GetClip(), CRect(1, 2, 3, 4));
  EXPECT_EQ(o.GetLayerMode(), 4);
  EXPECT_FALSE(o.IsVisible());
}

TEST(ChildOrder, NumbersCompareAsIntegersOtherNamesAsBytes) {
  // Whole-number names compare by value, ahead of any other name. Equal values fall back to bytes,
  // putting "01" before "1" and "-0" before "0". The empty name sorts as 0 would, just ahead of
  // "0". A 21-digit name still counts as a number greater than 99. Other names compare byte by
  // byte, so "a10" precedes "a2".
  const CChildNameLess less;
  struct Case {
    const char* x;
    const char* y;
    bool xFirst;
  };
  const Case cases[] = {
      {"2", "10", true},
      {"10", "2", false},
      {"-5", "3", true},
      {"-10", "-2", true},
      {"", "1", true},
      {"0", "", false},
      {"a", "b", true},
      {"a10", "a2", true},
      {"99", "bg", true},
      {"01", "1", true},
      {"1", "01", false},
      {"-0", "0", true},
      {"123456789012345678901", "99", false},
  };
  for (const Case& c : cases) EXPECT_EQ(less(c.x, c.y), c.xFirst) << c.x << " < " << c.y;

  // A strict weak order even with names that mix digits and letters.
  std::vector<std::string> names = {"10", "1a", "2", "bg", "-3", "", "9z", "a", "0"};
  // std::sort needs a strict weak order. Mixed names such as "1a" and "9z" count as non-numbers
  // and sort by bytes after every number.
  std::sort(names.begin(), names.end(), less);
  EXPECT_EQ(names, (std::vector<std::string>{"-3", "", "0", "2", "10", "1a", "9z", "a", "bg"}));
}

TEST(LayerTree, PathsCreateGroupsButNotBelowImageLayers) {
  auto root = CSorbethLayer::MakeGroupNode();
  auto leaf = CSorbethLayer::MakeWrappedNode(std::make_shared<CDisplayObject>());
  // SetChild returns false on success, and the missing x on the path is created as a group node.
  EXPECT_FALSE(root->SetChild("x.y", leaf));
  ASSERT_NE(root->FindChild("x"), nullptr);
  EXPECT_EQ(root->FindChild("x")->GetKind(), CProgressiveDisplayObjectSet::kGroup);
  EXPECT_EQ(root->FindChild("x.y"), leaf);
  // Below a node that is not a group nothing can be made or found.
  EXPECT_TRUE(root->SetChild("x.y.z", CSorbethLayer::MakeGroupNode()));
  EXPECT_EQ(root->FindChild("x.y.z"), nullptr);
  // Removing a missing path creates nothing.
  EXPECT_FALSE(root->SetChild("q.r", nullptr));
  EXPECT_EQ(root->FindChild("q"), nullptr);

  CSorbethLayer::LayerMap all;
  // Collects each node under its dotted path, so the group x and its child x.y are two entries.
  root->CollectLayers("", all);
  EXPECT_EQ(all.size(), 2u);
  EXPECT_TRUE(all.count("x") && all.count("x.y"));
}

TEST(LayerTree, ChangesStayOnTheBackPageUntilFlip) {
  auto root = CSorbethLayer::MakeGroupNode();
  auto a = CSorbethLayer::MakeWrappedNode(std::make_shared<CDisplayObject>());
  // SetChild edits the back page only, and the front page stays empty until Flip.
  root->SetChild("a", a);
  EXPECT_TRUE(root->GetFrontChildren().empty());
  EXPECT_EQ(root->GetBackChildren().size(), 1u);
  root->Flip();
  EXPECT_EQ(root->GetFrontChildren().size(), 1u);
  EXPECT_FALSE(root->IsSplit());

  CScriptBlock tag(CScriptBlock::Tag, 1, "lyprop", {{"left", "40"}});
  // A property tag goes to the back page and splits the node, leaving GetLeft at 0 because it
  // reads the front page.
  a->ApplyProperties(tag);
  EXPECT_TRUE(a->IsSplit());
  EXPECT_EQ(a->GetLeft(), 0);  // the front page is unchanged
  root->Flip();                // flips the children too
  EXPECT_FALSE(a->IsSplit());
  EXPECT_EQ(a->GetLeft(), 40);

  // Per-property setters (tweens) act on the front page at once.
  a->SetTop(7);
  EXPECT_EQ(a->GetTop(), 7);

  // Direct mode never splits.
  a->SetDirectMode(true);
  a->ApplyProperties(tag = CScriptBlock(CScriptBlock::Tag, 1, "lyprop", {{"left", "5"}}));
  EXPECT_FALSE(a->IsSplit());
  EXPECT_EQ(a->GetLeft(), 5);
}

}  // namespace
}  // namespace sorbeth
