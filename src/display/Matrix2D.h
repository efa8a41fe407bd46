// The 2x3 affine matrix of the display tree.
//
// (x, y) maps to (a x + b y + tx, c x + d y + ty). Every operation multiplies on the right and then
// snaps elements whose magnitude is below 2^-23 to exactly 0, so that rotations by multiples of 90
// degrees give exact zeros and two matrices built the same way compare equal.
#pragma once

#include "graphics/LayerPainter.h"

namespace sorbeth {

class CMatrix2D {
 public:
  static constexpr float kEpsilon = 1.0f / 8388608.0f;  // 2^-23

  CMatrix2D() = default;
  CMatrix2D(float a, float b, float tx, float c, float d, float ty)
      : a(a), b(b), tx(tx), c(c), d(d), ty(ty) {}

  void Identity() { *this = CMatrix2D(); }
  CMatrix2D& Translate(float x, float y);
  CMatrix2D& Scale(float sx, float sy);
  CMatrix2D& Rotate(float radians);
  // The inverse (determinant a d - b c in single precision, snapped); when the determinant is 0
  // the matrix itself.
  CMatrix2D Inverse() const;
  void Apply(float x, float y, float& outX, float& outY) const {
    outX = a * x + b * y + tx;
    outY = c * x + d * y + ty;
  }

  // Every element differs by less than 2^-23.
  bool operator==(const CMatrix2D& other) const;
  // Only the translation differs (in the sense of operator==).
  bool SameLinearPart(const CMatrix2D& other) const;

  CAffine ToAffine() const { return CAffine{a, b, tx, c, d, ty}; }

  float a = 1, b = 0, tx = 0;
  float c = 0, d = 1, ty = 0;

 private:
  void Snap();
};

}  // namespace sorbeth
