#include "platform/alert_sound.h"

#include "platform/device_kit.h"

namespace kavro {

const QString AlertSound::kNewOrder = QStringLiteral("qrc:/sounds/new_order.wav");

AlertSound::AlertSound(QString source) : source_(std::move(source)) {}
AlertSound::~AlertSound() = default;

void AlertSound::play() {
  if (!player_) {
    // Without the device kit there is no player (said once in the log), and so no sound.
    const device_kit::Kit* kit = device_kit::kit();
    if (kit == nullptr) return;
    player_ = kit->sound(source_);
  }
  player_->play();
}

}  // namespace kavro
