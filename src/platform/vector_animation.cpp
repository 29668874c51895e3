/*
 * Turns animation JSON into images through a player made by the device kit. load() reads the file
 * and passes its bytes to fromData(), with the path as the key. fromData() builds the object only
 * once it holds a player, so the other methods use d_->player without a check.
 */
#include "platform/vector_animation.h"

#include <QFile>
#include <QLoggingCategory>

#include "platform/device_kit.h"

namespace kavro {
namespace {
Q_LOGGING_CATEGORY(lcAnimation, "kavro.animation")
}  // namespace

// The player lives in the device kit, loaded with the first animation.
struct VectorAnimation::Impl {
  std::unique_ptr<device_kit::AnimationPlayer> player;
};

VectorAnimation::VectorAnimation(std::unique_ptr<Impl> impl) : d_(std::move(impl)) {}
// Defined here, where Impl is complete: the unique_ptr needs the whole type to delete it.
VectorAnimation::~VectorAnimation() = default;

std::unique_ptr<VectorAnimation> VectorAnimation::load(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    qCWarning(lcAnimation) << "cannot read the animation" << path << file.errorString();
    return nullptr;
  }
  return fromData(file.readAll(), path);
}

std::unique_ptr<VectorAnimation> VectorAnimation::fromData(const QByteArray& json, const QString& key) {
  const device_kit::Kit* kit = device_kit::kit();
  if (kit == nullptr) return nullptr;
  auto player = kit->animation(json, key);
  if (!player) {
    qCWarning(lcAnimation) << "not a playable animation:" << key;
    return nullptr;
  }
  // The constructor is private, so make_unique could not call it.
  return std::unique_ptr<VectorAnimation>(new VectorAnimation(std::make_unique<Impl>(Impl{std::move(player)})));
}

int VectorAnimation::frameCount() const {
  return d_->player->frameCount();
}

double VectorAnimation::frameRate() const {
  return d_->player->frameRate();
}

std::chrono::milliseconds VectorAnimation::duration() const {
  return d_->player->duration();
}

QSize VectorAnimation::size() const {
  return d_->player->size();
}

int VectorAnimation::frameAt(double progress) const {
  return d_->player->frameAt(progress);
}

void VectorAnimation::setFillColor(const QString& keyPath, const QColor& color) {
  d_->player->setFillColor(keyPath, color);
}

void VectorAnimation::setStrokeColor(const QString& keyPath, const QColor& color) {
  d_->player->setStrokeColor(keyPath, color);
}

QImage VectorAnimation::render(int frame, const QSize& pixels) const {
  // An empty size gives a null image, and the player is not called.
  if (pixels.isEmpty()) return {};
  QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
  // A new QImage holds uninitialised memory, so it is cleared before the player draws.
  image.fill(Qt::transparent);
  d_->player->render(frame, image);
  return image;
}

}  // namespace kavro
