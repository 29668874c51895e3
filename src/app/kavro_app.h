#pragma once
// The application's window. It follows the boot and cross-fades between the splash, the boot-failed
// page with its retry, and the ready scope that runs the booted application; until the window is first
// exposed nothing has been seen, and the page the boot leads to shows at once.

#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include <memory>

#include "app/ready_scope.h"
#include "state/widget_ref.h"

namespace kavro {

class AnimationController;
class CrossFadeSwitcher;
class KavroThemeManager;

// The product mark: a ring, its hub and an accent moon, never mirrored.
class SplashOrbit : public QWidget {
 public:
  static constexpr int kSize = 120;
  static constexpr quint32 kAccent = 0xFF0D6273;

  explicit SplashOrbit(bool dark, QWidget* parent = nullptr);
  bool dark() const { return dark_; }
  void setDark(bool dark);
  QSize sizeHint() const override { return {kSize, kSize}; }
  // The drawing, in a square of `side` centred at `centre`.
  static void paintMark(QPainter& painter, QPointF centre, qreal side, bool dark);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool dark_;
};

// The frame of the pages shown before the ready scope: light theme, English, and the orientation
// probe, so the device class follows the window and a tap closes the keyboard while booting.
class BootFrame : public QWidget {
 public:
  BootFrame(QWidget* page, QWidget* parent = nullptr);
  QWidget* page() const { return page_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  KavroThemeManager* theme_;
  QWidget* page_;
  bool probed_ = false;
};

// The window's first place on a screen whose available area is `available`: the preferred size
// (1280 x 800) centred when it fits, else the whole available area, so a phone's screen shows the
// phone layout at once and no window is made larger than its screen. No area known (empty): the
// preferred size at the origin.
QRect firstWindowGeometry(const QRect& available);

class KavroApp : public QWidget {
 public:
  enum class Phase { splash, failed, ready };
  static constexpr Millis kFade{300};

  // Watches the boot in `container`, which must outlive the window.
  KavroApp(ProviderContainer& container, ReadyScopeServices services, QWidget* parent = nullptr);
  ~KavroApp() override;

  Phase phase() const { return phase_; }
  const CrossFadeSwitcher& switcher() const { return *switcher_; }
  // The ready scope once the boot has succeeded, else null.
  ReadyScope* readyScope() const;
  // The boot-failed page's message and retry label (empty outside that phase).
  QString failureMessage() const { return failureMessage_; }
  QString retryLabel() const { return retryLabel_; }
  // The boot-failed page's retry: boots again from the first step.
  void retry();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void rebuild();
  void showFailure(std::exception_ptr error);

  ProviderContainer& container_;
  ReadyScopeServices services_;
  WidgetRef ref_;
  CrossFadeSwitcher* switcher_;
  Phase phase_ = Phase::splash;
  QString failureMessage_;
  QString retryLabel_;
  bool failureRightToLeft_ = false;
  QPointer<QWidget> failedBody_;
  Subscription firstBootEnded_;
  AliveGuard alive_;
};

}  // namespace kavro
