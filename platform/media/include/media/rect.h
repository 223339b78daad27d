#pragma once
#include <utility>

namespace media {

// Rectangle of whole numbers. Every setter takes a real and cuts it toward zero,
// so a sprite moved by a real speed loses the fraction on each write.
class Rect {
 public:
  int x = 0, y = 0, w = 0, h = 0;

  constexpr Rect() = default;
  constexpr Rect(int x_, int y_, int w_, int h_) : x(x_), y(y_), w(w_), h(h_) {}
  // Real-valued constructor: each value cut toward zero.
  static Rect from_reals(double x, double y, double w, double h);

  int left() const { return x; }
  int top() const { return y; }
  int right() const { return x + w; }
  int bottom() const { return y + h; }
  int width() const { return w; }
  int height() const { return h; }
  int centerx() const { return x + w / 2; }
  int centery() const { return y + h / 2; }
  std::pair<int, int> center() const { return {centerx(), centery()}; }
  std::pair<int, int> topleft() const { return {x, y}; }
  std::pair<int, int> topright() const { return {right(), y}; }
  std::pair<int, int> bottomleft() const { return {x, bottom()}; }
  std::pair<int, int> bottomright() const { return {right(), bottom()}; }
  std::pair<int, int> midtop() const { return {centerx(), y}; }
  std::pair<int, int> midbottom() const { return {centerx(), bottom()}; }
  std::pair<int, int> size() const { return {w, h}; }

  void set_x(double v);
  void set_y(double v);
  void set_left(double v) { set_x(v); }
  void set_top(double v) { set_y(v); }
  void set_right(double v);   // moves, keeps the size
  void set_bottom(double v);  // moves, keeps the size
  void set_width(double v);
  void set_height(double v);
  void set_centerx(double v);
  void set_centery(double v);
  void set_center(double cx, double cy);
  void set_topleft(double l, double t);
  void set_topright(double r, double t);
  void set_bottomleft(double l, double b);
  void set_bottomright(double r, double b);
  void set_midtop(double cx, double t);
  void set_midbottom(double cx, double b);
  void set_size(double w, double h);

  // Moves this rectangle inside `outer` (centred on it where it is larger).
  void clamp_ip(const Rect& outer);
  Rect move(int dx, int dy) const { return {x + dx, y + dy, w, h}; }
  Rect inflate(int dw, int dh) const { return {x - dw / 2, y - dh / 2, w + dw, h + dh}; }
  // Intersection; a zero-size rectangle at this one's corner when they do not meet.
  Rect clip(const Rect& other) const;
  bool colliderect(const Rect& other) const;
  bool collidepoint(int px, int py) const;
  // Whether `other` lies wholly inside this one.
  bool contains(const Rect& other) const;

  friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace media
