/*
 * Implements the affine operations. Each one folds its transform in on the right, so the new step
 * acts before the existing mapping, and then snaps near-zero elements. Equality compares the
 * elements with an absolute tolerance.
 */
#include "display/Matrix2D.h"

#include <cmath>

namespace sorbeth {

namespace {

// This compares the magnitude, so tiny values of either sign become exactly 0.
float Snapped(float v) {
  return std::fabs(v) < CMatrix2D::kEpsilon ? 0.0f : v;
}

bool Near(float x, float y) {
  return std::fabs(x - y) < CMatrix2D::kEpsilon;
}

}  // namespace

void CMatrix2D::Snap() {
  a = Snapped(a), b = Snapped(b), tx = Snapped(tx);
  c = Snapped(c), d = Snapped(d), ty = Snapped(ty);
}

CMatrix2D& CMatrix2D::Translate(float x, float y) {
  // The offset is mapped through the linear part first. For example, a = 2, b = 0 and x = 3 move
  // tx by 6.
  tx += a * x + b * y;
  ty += c * x + d * y;
  Snap();
  return *this;
}

CMatrix2D& CMatrix2D::Scale(float sx, float sy) {
  a *= sx, b *= sy;
  c *= sx, d *= sy;
  Snap();
  return *this;
}

CMatrix2D& CMatrix2D::Rotate(float radians) {
  // Right-multiplies by the rotation [cs -sn; sn cs].
  const float cs = std::cos(radians);
  const float sn = std::sin(radians);
  const float na = a * cs + b * sn;
  const float nb = b * cs - a * sn;
  const float nc = c * cs + d * sn;
  const float nd = d * cs - c * sn;
  a = na, b = nb, c = nc, d = nd;
  Snap();
  return *this;
}

CMatrix2D CMatrix2D::Inverse() const {
  const float det = a * d - b * c;
  // Only an exactly zero determinant takes this branch, and the matrix comes back unchanged.
  if (det == 0.0f) return *this;
  CMatrix2D inv(d / det, -b / det, (b * ty - d * tx) / det, -c / det, a / det,
                (c * tx - a * ty) / det);
  inv.Snap();
  return inv;
}

bool CMatrix2D::operator==(const CMatrix2D& o) const {
  return SameLinearPart(o) && Near(tx, o.tx) && Near(ty, o.ty);
}

bool CMatrix2D::SameLinearPart(const CMatrix2D& o) const {
  return Near(a, o.a) && Near(b, o.b) && Near(c, o.c) && Near(d, o.d);
}

}  // namespace sorbeth
