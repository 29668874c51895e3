#pragma once
// The application's alert sound: the chime of a new order, played from its start on every call and
// never waited for. The player is made on first use.

#include <QString>

#include <memory>

class QSoundEffect;

namespace kavro {

class AlertSound {
 public:
  // The chime shipped with the application.
  static const QString kNewOrder;

  explicit AlertSound(QString source = kNewOrder);
  ~AlertSound();
  AlertSound(const AlertSound&) = delete;
  AlertSound& operator=(const AlertSound&) = delete;

  // A sound still playing starts again; failures (no audio device) are silent.
  void play();
  bool hasPlayer() const { return bool(player_); }

 private:
  QString source_;
  std::unique_ptr<QSoundEffect> player_;
};

}  // namespace kavro
