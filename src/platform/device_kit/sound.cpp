// The chime's player: Qt Multimedia's sound effect, made with the first chime.
#include <QSoundEffect>
#include <QUrl>

#include "platform/device_kit/parts.h"

namespace kavro::device_kit {
namespace {

class EffectPlayer final : public SoundPlayer {
 public:
  explicit EffectPlayer(const QString& source) { effect_.setSource(QUrl(source)); }
  void play() override {
    effect_.stop();
    effect_.play();
  }

 private:
  QSoundEffect effect_;
};

}  // namespace

std::unique_ptr<SoundPlayer> soundPlayer(const QString& source) {
  return std::make_unique<EffectPlayer>(source);
}

}  // namespace kavro::device_kit
