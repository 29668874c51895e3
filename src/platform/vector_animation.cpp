#include "platform/vector_animation.h"

#include <QFile>
#include <QLoggingCategory>

#include <rlottie.h>

#include <algorithm>
#include <cmath>

namespace kavro {
namespace {
Q_LOGGING_CATEGORY(lcAnimation, "kavro.animation")
}  // namespace

struct VectorAnimation::Impl {
  std::unique_ptr<rlottie::Animation> player;
};

VectorAnimation::VectorAnimation(std::unique_ptr<Impl> impl) : d_(std::move(impl)) {}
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
  auto player = rlottie::Animation::loadFromData(json.toStdString(), key.toStdString());
  if (!player || player->totalFrame() == 0) {
    qCWarning(lcAnimation) << "not a playable animation:" << key;
    return nullptr;
  }
  return std::unique_ptr<VectorAnimation>(
      new VectorAnimation(std::make_unique<Impl>(Impl{std::move(player)})));
}

int VectorAnimation::frameCount() const {
  return int(d_->player->totalFrame());
}

double VectorAnimation::frameRate() const {
  return d_->player->frameRate();
}

std::chrono::milliseconds VectorAnimation::duration() const {
  return std::chrono::milliseconds(std::llround(d_->player->duration() * 1000));
}

QSize VectorAnimation::size() const {
  size_t w = 0, h = 0;
  d_->player->size(w, h);
  return QSize(int(w), int(h));
}

int VectorAnimation::frameAt(double progress) const {
  return int(d_->player->frameAtPos(std::clamp(progress, 0.0, 1.0)));
}

void VectorAnimation::setFillColor(const QString& keyPath, const QColor& color) {
  const std::string path = keyPath.toStdString();
  d_->player->setValue<rlottie::Property::FillColor>(
      path, rlottie::Color(float(color.redF()), float(color.greenF()), float(color.blueF())));
}

void VectorAnimation::setStrokeColor(const QString& keyPath, const QColor& color) {
  const std::string path = keyPath.toStdString();
  d_->player->setValue<rlottie::Property::StrokeColor>(
      path, rlottie::Color(float(color.redF()), float(color.greenF()), float(color.blueF())));
}

QImage VectorAnimation::render(int frame, const QSize& pixels) const {
  if (pixels.isEmpty()) return {};
  QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  // The player writes premultiplied ARGB words, which is this image format's layout.
  rlottie::Surface surface(reinterpret_cast<uint32_t*>(image.bits()), size_t(pixels.width()),
                           size_t(pixels.height()), size_t(image.bytesPerLine()));
  d_->player->renderSync(size_t(std::clamp(frame, 0, frameCount() - 1)), surface, true);
  return image;
}

}  // namespace kavro
