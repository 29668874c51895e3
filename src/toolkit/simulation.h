#pragma once

#include <optional>
// Simulations move a value through time (t in seconds from their start). A controller runs one
// frame by frame until it is done.

namespace kavro {

struct Tolerance {
  double distance = 1e-3;
  double velocity = 1e-3;
};

class Simulation {
 public:
  virtual ~Simulation() = default;
  virtual double x(double t) const = 0;
  virtual double dx(double t) const = 0;
  virtual bool isDone(double t) const = 0;
  // Where it comes to rest, if it does (a repeating motion does not).
  virtual std::optional<double> end() const = 0;
};

struct SpringDescription {
  double mass = 1.0;
  double stiffness = 100.0;
  double damping = 20.0;  // the damping coefficient

  // damping = ratio × 2 × √(stiffness × mass): 1 is critical, below 1 oscillates.
  static SpringDescription withDampingRatio(double mass, double stiffness, double ratio);
  // Anything with mass, stiffness and dampingRatio members (the design tokens' springs).
  template <class S>
  requires requires(const S& s) { s.mass + s.stiffness + s.dampingRatio; }
  static SpringDescription from(const S& s) { return withDampingRatio(s.mass, s.stiffness, s.dampingRatio); }
};

// A damped spring pulling from `start` to `end`, starting with `velocity` (units per second), in its
// closed form: critically, under- or over-damped.
class SpringSimulation final : public Simulation {
 public:
  enum class Kind { critical, underdamped, overdamped };

  SpringSimulation(const SpringDescription& spring, double start, double end, double velocity,
                   Tolerance tolerance = {});

  double x(double t) const override { return end_ + displacement(t); }
  double dx(double t) const override;
  // Within the tolerance of the end for good: nearly still, or with too little energy left (kinetic
  // and in the spring) ever to swing out of it again. Without the second a spring spends its last
  // fifth of a second on moves far below a pixel.
  bool isDone(double t) const override;
  std::optional<double> end() const override { return end_; }
  Kind kind() const { return kind_; }

 private:
  double displacement(double t) const;
  Kind kind_;
  double end_;
  double r1_ = 0, r2_ = 0, c1_ = 0, c2_ = 0, w_ = 0;
  double massOverStiffness_ = 0;
  Tolerance tolerance_;
};

// A fling slowed by friction: from `position` at `velocity` (units per second), the speed falls to
// `drag` of itself every second; it comes to rest where the speed falls below `restVelocity`.
class FrictionSimulation final : public Simulation {
 public:
  FrictionSimulation(double drag, double position, double velocity, double restVelocity)
      : drag_(drag), x0_(position), v0_(velocity), rest_(restVelocity) {}

  double x(double t) const override;
  double dx(double t) const override;
  bool isDone(double t) const override;
  std::optional<double> end() const override;

 private:
  double drag_;
  double x0_;
  double v0_;
  double rest_;
};

}  // namespace kavro
