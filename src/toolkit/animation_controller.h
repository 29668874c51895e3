#pragma once
// Drives a value through time on the clock's frames: forward, reverse, to a target with a duration and
// curve, along any simulation (springs), or repeating. It asks for frames only while it runs.

#include <QObject>
#include <QPointer>

#include <limits>
#include <memory>
#include <optional>

#include "toolkit/clock.h"
#include "toolkit/curves.h"
#include "toolkit/simulation.h"

namespace kavro {

enum class AnimationStatus {
  dismissed,  // at rest at the start (the lower bound, or after a backward run)
  forward,    // running forward
  reverse,    // running backward
  completed,  // at rest at the end (the upper bound, or after a forward run)
};

class AnimationController : public QObject {
  Q_OBJECT

 public:
  static constexpr double kUnbounded = std::numeric_limits<double>::infinity();

  struct Config {
    Millis duration{0};
    std::optional<Millis> reverseDuration = std::nullopt;  // the forward duration when not given
    double lowerBound = 0.0;
    double upperBound = 1.0;
    std::optional<double> value = std::nullopt;  // the lower bound when not given (0 when unbounded)
  };
  // No bounds: springs may overshoot either way.
  static Config unbounded(double value) {
    return Config{Millis{0}, std::nullopt, -kUnbounded, kUnbounded, value};
  }

  explicit AnimationController(QObject* parent = nullptr) : AnimationController(Config{}, parent) {}
  explicit AnimationController(Config config, QObject* parent = nullptr);
  ~AnimationController() override;

  double value() const { return value_; }
  // Units per second; 0 at rest.
  double velocity() const { return velocity_; }
  AnimationStatus status() const { return status_; }
  bool isAnimating() const { return simulation_ != nullptr; }
  double lowerBound() const { return lower_; }
  double upperBound() const { return upper_; }
  Millis duration() const { return duration_; }
  void setDuration(Millis d) { duration_ = d; }
  void setReverseDuration(std::optional<Millis> d) { reverseDuration_ = d; }

  // Makes the controller honour reduced motion as `scope` sees it (motionReduced, media.h): then a run
  // jumps to its end and still reports that it finished, and a repeating one stays where it is. The
  // test runs when a run starts and on every frame. Without a scope a controller always runs: a piece
  // whose motion must not be cut keeps none. A scope that is gone leaves the platform's setting.
  void setMotionScope(const QWidget* scope);

  // Stops and jumps; the status follows the value.
  void setValue(double v);
  void reset() { setValue(lower_); }

  // Run to the upper (lower) bound over the remaining part of the (reverse) duration.
  void forward(std::optional<double> from = std::nullopt);
  void reverse(std::optional<double> from = std::nullopt);
  // Run to `target` over `duration`, as given; without one, over the part of the controller's duration
  // that remains (of the whole range when the target is a bound).
  void animateTo(double target, std::optional<Millis> duration = std::nullopt, Curve curve = Curve());
  void animateBack(double target, std::optional<Millis> duration = std::nullopt, Curve curve = Curve());
  // Between min and max (the bounds when not given) for ever, starting from the current value;
  // with `reverse`, back and forth. The period is the duration when not given.
  void repeat(std::optional<double> min = std::nullopt, std::optional<double> max = std::nullopt,
              bool reverse = false, std::optional<Millis> period = std::nullopt);
  // Follows `simulation` until it is done; the status runs forward and ends completed.
  void animateWith(std::unique_ptr<Simulation> simulation);
  // A spring from the current value and velocity to `target`, replacing whatever runs.
  void springTo(double target, const SpringDescription& spring);
  // Stops where it is; the status stays.
  void stop();

 Q_SIGNALS:
  void valueChanged(double value);
  void statusChanged(kavro::AnimationStatus status);

 private:
  enum class Direction { forward, reverse };
  // `scaled`: the duration is the whole range's, shortened by the part already travelled.
  void animate(double target, Millis duration, bool scaled, Curve curve, Direction direction);
  bool motionReduced() const;
  void start(std::unique_ptr<Simulation> simulation, Direction direction);
  void onFrame(Millis frameTime);
  // Returns false if the controller was deleted by a listener.
  bool publishValue(double v);
  bool publishStatus(AnimationStatus s);
  bool finish();
  double clamp(double v) const;

  double lower_;
  double upper_;
  Millis duration_;
  std::optional<Millis> reverseDuration_;
  double value_;
  double velocity_ = 0.0;
  AnimationStatus status_ = AnimationStatus::dismissed;
  Direction direction_ = Direction::forward;
  std::unique_ptr<Simulation> simulation_;
  Millis startTime_{0};
  Timer ticker_;
  bool scoped_ = false;
  QPointer<const QWidget> scope_;
};

}  // namespace kavro
