/*
 * Evaluates easing curves through immutable function objects held by shared pointer, so copying a
 * Curve copies no curve data. transform settles everything at or beyond the two ends itself and
 * asks the Fn only in between. interval and flipped wrap a copy of the curve they are called on,
 * so they can be nested in any order.
 */
#include "toolkit/curves.h"

#include <algorithm>
#include <cmath>

namespace kavro {
namespace {

class Cubic final : public Curve::Fn {
 public:
  Cubic(double x1, double y1, double x2, double y2) : x1_(x1), y1_(y1), x2_(x2), y2_(y2) {}

  double at(double t) const override {
    // Find the Bézier parameter whose x is t (x is monotonic for x1, x2 in [0, 1]), then take its y.
    double s = t;
    // Newton's method first, as it usually converges in a few steps. A nearly flat slope or a step
    // outside [0, 1] gives up on it and leaves the answer to the bisection below.
    for (int i = 0; i < 8; ++i) {
      const double err = bezier(x1_, x2_, s) - t;
      if (std::abs(err) < 1e-9) return bezier(y1_, y2_, s);
      const double d = slope(x1_, x2_, s);
      if (std::abs(d) < 1e-9) break;
      s -= err / d;
      if (s < 0.0 || s > 1.0) break;
    }
    // Bisection starts over from t and cannot leave [0, 1]; 60 halvings shrink the interval to
    // under 1e-18.
    double lo = 0.0, hi = 1.0;
    s = t;
    for (int i = 0; i < 60; ++i) {
      const double x = bezier(x1_, x2_, s);
      if (std::abs(x - t) < 1e-12) break;
      (x < t ? lo : hi) = s;
      s = (lo + hi) / 2.0;
    }
    return bezier(y1_, y2_, s);
  }

 private:
  // One coordinate of the curve; the start point is 0, so its term drops out. With a = 0.42, b =
  // 0.58 and s = 0.5 it gives 0.1575 + 0.2175 + 0.125 = 0.5.
  static double bezier(double a, double b, double s) {
    const double u = 1.0 - s;
    return 3.0 * a * u * u * s + 3.0 * b * u * s * s + s * s * s;
  }
  // The derivative of bezier() with respect to s, for the Newton step.
  static double slope(double a, double b, double s) {
    const double u = 1.0 - s;
    return 3.0 * a * u * u + 6.0 * (b - a) * u * s + 3.0 * (1.0 - b) * s * s;
  }
  double x1_, y1_, x2_, y2_;
};

class Interval final : public Curve::Fn {
 public:
  Interval(Curve inner, double begin, double end) : inner_(std::move(inner)), begin_(begin), end_(end) {}
  double at(double t) const override {
    if (t <= begin_) return 0.0;
    if (t >= end_) return 1.0;
    // Equal `begin` and `end` never divide by zero here, since the two checks above then cover
    // both sides. From 0.25 to 0.75, t = 0.375 asks the inner curve for 0.25.
    return inner_.transform((t - begin_) / (end_ - begin_));
  }

 private:
  Curve inner_;
  double begin_, end_;
};

class Flipped final : public Curve::Fn {
 public:
  explicit Flipped(Curve inner) : inner_(std::move(inner)) {}
  // If the inner curve maps 0.75 to 0.9, this one maps 0.25 to 0.1.
  double at(double t) const override { return 1.0 - inner_.transform(1.0 - t); }

 private:
  Curve inner_;
};

}  // namespace

Curve::Curve() = default;

double Curve::transform(double t) const {
  // The ends are exact whatever the curve, so a finished animation rests exactly on its target.
  if (t <= 0.0) return 0.0;
  if (t >= 1.0) return 1.0;
  return fn_ ? fn_->at(t) : t;
}

Curve Curve::cubic(double x1, double y1, double x2, double y2) {
  return Curve(std::make_shared<Cubic>(x1, y1, x2, y2));
}

Curve Curve::interval(double begin, double end) const {
  return Curve(std::make_shared<Interval>(*this, begin, end));
}

Curve Curve::flipped() const {
  return Curve(std::make_shared<Flipped>(*this));
}

namespace curves {
Curve linear() {
  return Curve();
}
Curve easeIn() {
  return Curve::cubic(kEaseIn);
}
Curve easeOut() {
  return Curve::cubic(kEaseOut);
}
Curve easeInOut() {
  return Curve::cubic(kEaseInOut);
}
Curve standard() {
  return Curve::cubic(kStandard);
}
Curve popIn() {
  return Curve::cubic(kPopIn);
}
}  // namespace curves

}  // namespace kavro
