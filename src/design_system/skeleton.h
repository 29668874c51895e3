#pragma once
// Grey placeholder shapes that pulse softly while a list, a card or the menu grid waits for its first
// data. A scope runs one pulse for every placeholder below it, so its blocks breathe in step; a block
// outside any scope runs the same pulse on its own. A pulse asks for frames only while a placeholder
// using it is visible.

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <memory>
#include <optional>

namespace kavro {

class AnimationController;

// The breathing opacity: 1 down to 0.5 and back on the standard curve, 900 ms each way.
class SkeletonPulse : public QObject {
  Q_OBJECT

 public:
  static constexpr std::chrono::milliseconds kHalfCycle{900};

  explicit SkeletonPulse(QObject* parent = nullptr);
  ~SkeletonPulse() override;

  double opacity() const;
  // Users that are visible now; the pulse runs while there is one, and keeps its phase between.
  void attach();
  void detach();
  int users() const { return users_; }
  bool isRunning() const;

 Q_SIGNALS:
  void changed();

 private:
  std::unique_ptr<AnimationController> controller_;
  int users_ = 0;
};

// Holds one child and the pulse shared below it.
class SkeletonScope : public QWidget {
 public:
  explicit SkeletonScope(QWidget* child = nullptr, QWidget* parent = nullptr);
  ~SkeletonScope() override;

  SkeletonPulse* pulse() const { return pulse_; }
  // The nearest enclosing scope's pulse, or none.
  static SkeletonPulse* maybePulseOf(const QWidget* widget);

 private:
  SkeletonPulse* pulse_;
};

// A widget painted under a pulse: the scope's when one lies above it, else (when `ownPulse`) its own,
// made on first need and dropped as soon as a scope takes over.
class SkeletonPulsed : public QWidget {
 public:
  double opacity() const;
  SkeletonPulse* currentPulse() const { return pulse_; }
  bool hasOwnPulse() const { return own_ != nullptr; }

 protected:
  SkeletonPulsed(bool ownPulse, QWidget* parent);
  ~SkeletonPulsed() override;

  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void resolve();
  void use(SkeletonPulse* pulse);

  bool ownPulse_;
  SkeletonPulse* own_ = nullptr;
  QPointer<SkeletonPulse> pulse_;  // a scope's pulse may go before its blocks
  bool attached_ = false;
  QMetaObject::Connection repaint_;
};

// One shape: `width` × `height` (with no width, whatever width the layout gives it: the column's under
// a stretching layout, none under one that aligns its children), `surfaceSunken`, corner `radius`.
class SkeletonBlock : public SkeletonPulsed {
 public:
  SkeletonBlock(std::optional<qreal> width, qreal height, qreal radius = 6, QWidget* parent = nullptr);

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::optional<qreal> width_;
  qreal height_;
  qreal radius_;
};

// A placeholder list row: two lines of text at the start and a short figure at the end.
class SkeletonRow : public QWidget {
 public:
  explicit SkeletonRow(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// `rows` placeholder rows, 8 apart, padded 16, at most 560 wide, all under one scope of their own.
class SkeletonList : public SkeletonScope {
 public:
  explicit SkeletonList(int rows, QWidget* parent = nullptr);
};

// A placeholder menu tile: an image area (pulsing only under a scope) over two text blocks.
class SellTileSkeleton : public QWidget {
 public:
  explicit SellTileSkeleton(QWidget* parent = nullptr);
  QWidget* imageArea() const { return image_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QWidget* image_;
};

}  // namespace kavro
