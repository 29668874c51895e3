#pragma once
// Easing curves: a map of progress t in [0, 1] with curve(0) = 0 and curve(1) = 1 (a curve may
// overshoot in between). Cheap to copy.

#include <memory>

namespace kavro {

// The control points (x1, y1) and (x2, y2) of a cubic Bézier easing curve from (0, 0) to (1, 1).
struct CubicPoints {
  double x1, y1, x2, y2;
};

class Curve {
 public:
  // The linear curve.
  Curve();

  double transform(double t) const;
  double operator()(double t) const { return transform(t); }

  // The cubic Bézier from (0, 0) to (1, 1) with control points (x1, y1) and (x2, y2).
  static Curve cubic(double x1, double y1, double x2, double y2);
  // Anything with x1, y1, x2, y2 members (the design tokens' curves).
  template <class C>
  requires requires(const C& c) { c.x1 + c.y1 + c.x2 + c.y2; }
  static Curve cubic(const C& c) { return cubic(c.x1, c.y1, c.x2, c.y2); }
  // 0 up to `begin`, 1 from `end`, this curve of the fraction in between.
  Curve interval(double begin, double end) const;
  // Mirrored in time and value: 1 - curve(1 - t). Used for the reverse run of some animations.
  Curve flipped() const;

  struct Fn {
    virtual ~Fn() = default;
    virtual double at(double t) const = 0;
  };

 private:
  explicit Curve(std::shared_ptr<const Fn> fn) : fn_(std::move(fn)) {}
  std::shared_ptr<const Fn> fn_;  // null: linear
};

namespace curves {
// The standard curves' control points, defined here once (the motion tokens name some of them).
inline constexpr CubicPoints kEaseIn{0.42, 0.0, 1.0, 1.0};
inline constexpr CubicPoints kEaseOut{0.0, 0.0, 0.58, 1.0};
inline constexpr CubicPoints kEaseInOut{0.42, 0.0, 0.58, 1.0};
inline constexpr CubicPoints kStandard{0.4, 0.0, 0.2, 1.0};
inline constexpr CubicPoints kPopIn{0.34, 1.56, 0.64, 1.0};  // overshoots, then settles

Curve linear();
Curve easeIn();
Curve easeOut();
Curve easeInOut();
Curve standard();
Curve popIn();
}  // namespace curves

}  // namespace kavro
