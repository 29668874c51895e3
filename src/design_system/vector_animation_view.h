#pragma once
// Plays one of the product's vector animations ("assets/lottie/<name>.json") in a square box, looping,
// in the colours of the surrounding theme. It moves only while it is visible and motion is not reduced;
// otherwise it shows the frame where it stands (the first one before it ever ran). It wakes at the
// animation's own frame rate, and each frame is drawn from the vector source once per size, theme and
// pixel ratio, then kept as a pixmap while the view is shown.

#include <QPixmap>
#include <QWidget>

#include <memory>
#include <vector>

#include "design_system/single_child.h"
#include "design_system/tokens/kavro_colors.h"

namespace kavro {

class LoopGate;
class SteppedLoop;
class VectorAnimation;

class VectorAnimationView : public SquareMark {
 public:
  VectorAnimationView(const QString& name, qreal size, QWidget* parent = nullptr);
  ~VectorAnimationView() override;

  // Whether the animation could be read; one that cannot shows nothing.
  bool isLoaded() const { return animation_ != nullptr; }
  bool isPlaying() const;
  // The frame shown now.
  int frame() const;
  // How many of its frames it keeps drawn.
  int keptFrames() const;
  // The palette role of the surface the view sits on: painted under each frame in the theme's colour of
  // the moment, so a frame repaints the view alone and not the widgets behind it. None: see-through.
  void setSurface(QColor KavroColors::*role);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void syncLoop();
  void recolour();
  void dropFrames();
  const QPixmap& frameFor(int frame, const QSize& pixels, qreal dpr);

  std::unique_ptr<VectorAnimation> animation_;
  std::unique_ptr<SteppedLoop> loop_;
  LoopGate* gate_;
  // The frames drawn so far, for `framesSize_` device pixels; emptied when the size or the colours change.
  std::vector<QPixmap> frames_;
  QSize framesSize_;
  QColor KavroColors::*surface_ = nullptr;
};

}  // namespace kavro
