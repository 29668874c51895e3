/*
 * Evaluates spring and friction motion in closed form, so a position or speed can be asked for at
 * any time without stepping. The spring's constructor picks the damping case once and solves its
 * coefficients from the start displacement and velocity; later calls only evaluate them.
 * Friction's speed decays exponentially, and its position is the integral of that speed.
 */
#include "toolkit/simulation.h"

#include <cmath>

namespace kavro {

SpringDescription SpringDescription::withDampingRatio(double mass, double stiffness, double ratio) {
  // Mass 1, stiffness 100 and ratio 1 give damping 20.
  return {mass, stiffness, ratio * 2.0 * std::sqrt(stiffness * mass)};
}

SpringSimulation::SpringSimulation(const SpringDescription& s, double start, double end, double velocity,
                                   Tolerance tolerance)
    : end_(end), massOverStiffness_(s.stiffness > 0 ? s.mass / s.stiffness : 0), tolerance_(tolerance) {
  // m x'' + c x' + k x = 0 for the displacement x from the end.
  const double distance = start - end;
  const double m = s.mass, c = s.damping, k = s.stiffness;
  const double cmk = c * c - 4.0 * m * k;
  // Rounding rarely leaves cmk exactly zero; the relative margin also keeps the branches below
  // from dividing by a tiny r2_ - r1_ or w_.
  if (std::abs(cmk) <= 1e-9 * 4.0 * m * k) {
    kind_ = Kind::critical;
    r1_ = -c / (2.0 * m);
    c1_ = distance;
    c2_ = velocity - r1_ * distance;
  } else if (cmk > 0.0) {
    kind_ = Kind::overdamped;
    r1_ = (-c - std::sqrt(cmk)) / (2.0 * m);
    r2_ = (-c + std::sqrt(cmk)) / (2.0 * m);
    // From c1_ + c2_ = distance and r1_ * c1_ + r2_ * c2_ = velocity at t = 0.
    c2_ = (velocity - r1_ * distance) / (r2_ - r1_);
    c1_ = distance - c2_;
  } else {
    kind_ = Kind::underdamped;
    w_ = std::sqrt(4.0 * m * k - c * c) / (2.0 * m);
    r1_ = -c / (2.0 * m);
    c1_ = distance;
    c2_ = (velocity - r1_ * distance) / w_;
  }
}

double SpringSimulation::displacement(double t) const {
  switch (kind_) {
    case Kind::critical:
      return (c1_ + c2_ * t) * std::exp(r1_ * t);
    case Kind::overdamped:
      return c1_ * std::exp(r1_ * t) + c2_ * std::exp(r2_ * t);
    case Kind::underdamped:
      return std::exp(r1_ * t) * (c1_ * std::cos(w_ * t) + c2_ * std::sin(w_ * t));
  }
  return 0.0;
}

double SpringSimulation::dx(double t) const {
  switch (kind_) {
    case Kind::critical: {
      const double e = std::exp(r1_ * t);
      return r1_ * (c1_ + c2_ * t) * e + c2_ * e;
    }
    case Kind::overdamped:
      return c1_ * r1_ * std::exp(r1_ * t) + c2_ * r2_ * std::exp(r2_ * t);
    case Kind::underdamped: {
      const double e = std::exp(r1_ * t);
      const double cosine = std::cos(w_ * t), sine = std::sin(w_ * t);
      return e * (w_ * c2_ * cosine - w_ * c1_ * sine) + r1_ * e * (c2_ * sine + c1_ * cosine);
    }
  }
  return 0.0;
}

bool SpringSimulation::isDone(double t) const {
  const double x = displacement(t), v = dx(t), d = tolerance_.distance;
  // Speed alone cannot decide: a swinging spring is momentarily still at its farthest point.
  if (std::abs(x) >= d) return false;
  if (std::abs(v) < tolerance_.velocity) return true;
  // Damping only takes energy away: the farthest it can swing from here is where all of it, ½kx² +
  // ½mv², is in the spring.
  return massOverStiffness_ > 0 && x * x + massOverStiffness_ * v * v < d * d;
}

double FrictionSimulation::x(double t) const {
  // Needs a positive drag other than 1, whose logarithm would be zero.
  return x0_ + v0_ * (std::pow(drag_, t) - 1) / std::log(drag_);
}

double FrictionSimulation::dx(double t) const {
  return v0_ * std::pow(drag_, t);
}

bool FrictionSimulation::isDone(double t) const {
  return std::abs(dx(t)) < rest_;
}

std::optional<double> FrictionSimulation::end() const {
  // Already at rest; this also keeps a zero velocity out of the division below.
  if (std::abs(v0_) < rest_) return x0_;
  // Solves |v0_| * drag_^t = rest_ for t: drag 0.1, velocity 100 and rest 1 give 2 seconds.
  return x(std::log(rest_ / std::abs(v0_)) / std::log(drag_));
}

}  // namespace kavro
