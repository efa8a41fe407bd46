// Size, point and rectangle interfaces and values shared by surfaces and display objects.
#pragma once

namespace sorbeth {

class ISize {
 public:
  virtual ~ISize() = default;
  virtual int GetWidth() const = 0;
  virtual int GetHeight() const = 0;
};

class IPoint {
 public:
  virtual ~IPoint() = default;
  virtual int GetX() const = 0;
  virtual int GetY() const = 0;
};

// Right and bottom are inclusive: x + width - 1 and y + height - 1.
class IRect : public IPoint, public ISize {
 public:
  virtual int GetRight() const = 0;
  virtual int GetBottom() const = 0;
};

class CPoint : public IPoint {
 public:
  CPoint() = default;
  CPoint(int x, int y) : x_(x), y_(y) {}
  int GetX() const override { return x_; }
  int GetY() const override { return y_; }
  void SetX(int x) { x_ = x; }
  void SetY(int y) { y_ = y; }
  bool operator==(const CPoint& other) const { return x_ == other.x_ && y_ == other.y_; }

 private:
  int x_ = 0;
  int y_ = 0;
};

// A rectangle that keeps its size and its inclusive right/bottom edges in step. Each setter moves
// one edge and keeps, as the caller chooses, either the size or the opposite edge.
class CRect : public IRect {
 public:
  enum Keep { kKeepSize, kKeepOppositeEdge };

  CRect() = default;
  CRect(int x, int y, int width, int height)
      : x_(x),
        y_(y),
        width_(width),
        height_(height),
        right_(x + width - 1),
        bottom_(y + height - 1) {}
  static CRect FromEdges(int x, int y, int right, int bottom) {
    return CRect(x, y, right - x + 1, bottom - y + 1);
  }

  int GetX() const override { return x_; }
  int GetY() const override { return y_; }
  int GetWidth() const override { return width_; }
  int GetHeight() const override { return height_; }
  int GetRight() const override { return right_; }
  int GetBottom() const override { return bottom_; }

  void SetX(int x, Keep keep = kKeepSize);
  void SetY(int y, Keep keep = kKeepSize);
  void SetWidth(int width) { width_ = width, right_ = x_ + width - 1; }
  void SetHeight(int height) { height_ = height, bottom_ = y_ + height - 1; }
  // Moving the right or bottom edge keeps the size by moving x/y, or keeps x/y by resizing.
  void SetRight(int right, Keep keep = kKeepOppositeEdge);
  void SetBottom(int bottom, Keep keep = kKeepOppositeEdge);

  bool operator==(const CRect& other) const {
    return x_ == other.x_ && y_ == other.y_ && width_ == other.width_ && height_ == other.height_;
  }

 private:
  int x_ = 0;
  int y_ = 0;
  int width_ = 0;
  int height_ = 0;
  int right_ = -1;
  int bottom_ = -1;
};

inline void CRect::SetX(int x, Keep keep) {
  if (keep == kKeepSize) {
    x_ = x;
    right_ = x + width_ - 1;
  } else {
    x_ = x;
    width_ = right_ - x + 1;
  }
}

inline void CRect::SetY(int y, Keep keep) {
  if (keep == kKeepSize) {
    y_ = y;
    bottom_ = y + height_ - 1;
  } else {
    y_ = y;
    height_ = bottom_ - y + 1;
  }
}

inline void CRect::SetRight(int right, Keep keep) {
  right_ = right;
  if (keep == kKeepSize) {
    x_ = right - width_ + 1;
  } else {
    width_ = right - x_ + 1;
  }
}

inline void CRect::SetBottom(int bottom, Keep keep) {
  bottom_ = bottom;
  if (keep == kKeepSize) {
    y_ = bottom - height_ + 1;
  } else {
    height_ = bottom - y_ + 1;
  }
}

}  // namespace sorbeth
