#pragma once
// The application's alert sound: the chime of a new order, played from its start on every call and
// never waited for. The player is made on first use (and the device kit that holds it loaded then).

#include <QString>

#include <memory>

namespace kavro {

namespace device_kit {
class SoundPlayer;
}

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
  std::unique_ptr<device_kit::SoundPlayer> player_;
};

}  // namespace kavro
