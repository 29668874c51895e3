#pragma once
// A vector animation (a Lottie JSON file) rendered frame by frame into images. The player behind it is
// kept out of this header.

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>

#include <chrono>
#include <memory>

namespace kavro {

class VectorAnimation {
 public:
  // From a file or a resource (":/lottie/empty_cart.json"); none, with a logged reason, when it cannot
  // be read or parsed.
  static std::unique_ptr<VectorAnimation> load(const QString& path);
  // `key` names the animation in the player's cache of parsed files.
  static std::unique_ptr<VectorAnimation> fromData(const QByteArray& json, const QString& key);

  ~VectorAnimation();
  VectorAnimation(const VectorAnimation&) = delete;
  VectorAnimation& operator=(const VectorAnimation&) = delete;

  int frameCount() const;
  double frameRate() const;
  std::chrono::milliseconds duration() const;
  // The animation's own canvas.
  QSize size() const;
  // The frame shown at `progress` (0 to 1) of one run.
  int frameAt(double progress) const;

  // Recolours every fill (stroke) whose key path matches, such as "**.ink" for all named "ink". The
  // element keeps its own opacity (a faint part stays faint); the colour's alpha is not used.
  void setFillColor(const QString& keyPath, const QColor& color);
  void setStrokeColor(const QString& keyPath, const QColor& color);

  // Frame `frame` scaled to fit `pixels` (the aspect kept, centred), premultiplied ARGB.
  QImage render(int frame, const QSize& pixels) const;

 private:
  struct Impl;
  explicit VectorAnimation(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> d_;
};

}  // namespace kavro
