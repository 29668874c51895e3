#pragma once
// The progress of one route's entrance and exit: a value from 0 (off screen) to 1 (shown), run
// forward over the route's forward duration and back over its reverse duration on the clock's frames.

#include <QObject>

#include "toolkit/clock.h"

namespace kavro {

class RouteTransition : public QObject {
  Q_OBJECT

 public:
  enum class Status { dismissed, forward, reverse, completed };

  RouteTransition(Millis forward, Millis reverse, QObject* parent = nullptr);

  double value() const { return value_; }
  Status status() const { return status_; }
  Millis forwardDuration() const { return forward_; }
  Millis reverseDuration() const { return reverse_; }

  // Run to 1 (to 0) over what is left of the duration; `instant` jumps there (reduced motion) and
  // still reports the end.
  void forward(bool instant = false);
  void reverse(bool instant = false);
  void setValue(double value);

 Q_SIGNALS:
  void valueChanged(double value);
  void statusChanged(kavro::RouteTransition::Status status);

 private:
  void run(double target, Millis duration, Status running, Status done, bool instant);
  void tick(Millis frameTime);
  void settle(double target, Status done);

  Millis forward_;
  Millis reverse_;
  double value_ = 0.0;
  Status status_ = Status::dismissed;
  double from_ = 0.0;
  double target_ = 0.0;
  Millis start_{0};
  Millis span_{0};
  Status done_ = Status::completed;
  Timer frame_;
};

}  // namespace kavro
