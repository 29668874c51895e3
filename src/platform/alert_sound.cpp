#include "platform/alert_sound.h"

#include <QSoundEffect>
#include <QUrl>

namespace kavro {

const QString AlertSound::kNewOrder = QStringLiteral("qrc:/sounds/new_order.wav");

AlertSound::AlertSound(QString source) : source_(std::move(source)) {}
AlertSound::~AlertSound() = default;

void AlertSound::play() {
  if (!player_) {
    player_ = std::make_unique<QSoundEffect>();
    player_->setSource(QUrl(source_));
  }
  player_->stop();
  player_->play();
}

}  // namespace kavro
