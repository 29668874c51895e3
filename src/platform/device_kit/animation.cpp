// Vector animations through rlottie.
#include <rlottie.h>

#include <algorithm>
#include <cmath>

#include "platform/device_kit/parts.h"

namespace kavro::device_kit {
namespace {

// Only red, green and blue are carried over; the colour's alpha is dropped.
rlottie::Color colour(const QColor& color) {
  return rlottie::Color(float(color.redF()), float(color.greenF()), float(color.blueF()));
}

class LottiePlayer final : public AnimationPlayer {
 public:
  explicit LottiePlayer(std::unique_ptr<rlottie::Animation> player) : player_(std::move(player)) {}

  int frameCount() const override { return int(player_->totalFrame()); }
  double frameRate() const override { return player_->frameRate(); }
  std::chrono::milliseconds duration() const override {
    // rlottie gives seconds as a fraction; rounding keeps the nearest millisecond, so 0.0336 s
    // becomes 34 ms where a plain cast would give 33.
    return std::chrono::milliseconds(std::llround(player_->duration() * 1000));
  }
  QSize size() const override {
    size_t w = 0, h = 0;
    player_->size(w, h);
    return QSize(int(w), int(h));
  }
  int frameAt(double progress) const override {
    return int(player_->frameAtPos(std::clamp(progress, 0.0, 1.0)));
  }
  void setFillColor(const QString& keyPath, const QColor& color) override {
    player_->setValue<rlottie::Property::FillColor>(keyPath.toStdString(), colour(color));
  }
  void setStrokeColor(const QString& keyPath, const QColor& color) override {
    player_->setValue<rlottie::Property::StrokeColor>(keyPath.toStdString(), colour(color));
  }
  // The frame is written straight into the image's own memory, so the image must have 32-bit
  // pixels; the row length is passed along because it may differ from the width.
  void render(int frame, QImage& image) const override {
    // The player writes premultiplied ARGB words, which is the image's layout.
    rlottie::Surface surface(reinterpret_cast<uint32_t*>(image.bits()), size_t(image.width()),
                             size_t(image.height()), size_t(image.bytesPerLine()));
    // Out-of-range frames land on the nearest end: of 60 frames, 75 draws frame 59 and -1 draws
    // frame 0. The upper bound is never below 0 because animationPlayer() refuses an animation
    // without frames.
    player_->renderSync(size_t(std::clamp(frame, 0, frameCount() - 1)), surface, true);
  }

 private:
  std::unique_ptr<rlottie::Animation> player_;
};

}  // namespace

std::unique_ptr<AnimationPlayer> animationPlayer(const QByteArray& json, const QString& key) {
  auto player = rlottie::Animation::loadFromData(json.toStdString(), key.toStdString());
  if (!player || player->totalFrame() == 0) return nullptr;
  return std::make_unique<LottiePlayer>(std::move(player));
}

}  // namespace kavro::device_kit
