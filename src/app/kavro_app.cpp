#include "app/kavro_app.h"

#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

#include "app/boot.h"
#include "app/kavro_shell.h"
#include "app/orientation_probe.h"
#include "design_system/page.h"
#include "design_system/states.h"
#include "design_system/theme.h"
#include "design_system/tokens/kavro_colors.h"
#include "design_system/tokens/kavro_type.h"
#include "toolkit/animation_controller.h"
#include "toolkit/clock.h"
#include "toolkit/cross_fade_switcher.h"
#include "toolkit/failure.h"

namespace kavro {

namespace {

const QString kSplashKey = QStringLiteral("splash");
const QString kFailedKey = QStringLiteral("boot-failed");
// "ready" names the boot's last page, not a status of the core's.
const QString kReadyKey = QStringLiteral("ready");

// The splash's indeterminate bar: 120 by 3 with round ends, a segment sweeping across its track.
class SplashProgress : public QWidget {
 public:
  static constexpr Millis kSweep{1600};

  explicit SplashProgress(QWidget* parent = nullptr) : QWidget(parent) { setFixedSize(120, 3); }

 protected:
  void paintEvent(QPaintEvent*) override {
    const KavroColors& colors = KavroColors::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track(rect());
    QPainterPath clip;
    clip.addRoundedRect(track, track.height() / 2, track.height() / 2);
    painter.setClipPath(clip);
    painter.fillRect(track, colors.hairline);
    // The segment enters from the start, grows to 40 % and leaves at the end.
    const double t = sweep_ ? sweep_->value() : 0.0;
    const qreal head = track.width() * 1.4 * t;
    const qreal tail = head - track.width() * 0.4;
    QRectF bar(std::max<qreal>(tail, 0), 0, std::max<qreal>(std::min(head, track.width()) - std::max<qreal>(tail, 0), 0),
               track.height());
    if (layoutDirection() == Qt::RightToLeft) bar.moveRight(track.width() - bar.left());
    painter.setPen(Qt::NoPen);
    painter.setBrush(colors.ink);
    painter.drawRoundedRect(bar, track.height() / 2, track.height() / 2);
  }
  // It sweeps only while shown, so a hidden splash asks for no frames; like any progress mark it
  // keeps moving under reduced motion.
  void showEvent(QShowEvent*) override {
    if (sweep_) return;
    sweep_ = std::make_unique<AnimationController>(AnimationController::Config{kSweep});
    connect(sweep_.get(), &AnimationController::valueChanged, this, [this] { update(); });
    sweep_->repeat();
  }
  void hideEvent(QHideEvent*) override { sweep_.reset(); }

 private:
  std::unique_ptr<AnimationController> sweep_;
};

// The body of the splash: the mark over the progress bar, centred, as tall as it needs.
class SplashBody : public QWidget {
 public:
  explicit SplashBody(QWidget* parent = nullptr) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addStretch(1);
    column->addSpacing(19);
    orbit_ = new SplashOrbit(false, this);
    column->addWidget(orbit_, 0, Qt::AlignHCenter);
    column->addSpacing(16);
    column->addWidget(new SplashProgress(this), 0, Qt::AlignHCenter);
    column->addStretch(1);
  }

 protected:
  void showEvent(QShowEvent*) override { orbit_->setDark(KavroThemeManager::forWidget(this).isDark()); }

 private:
  SplashOrbit* orbit_;
};

// The boot-failed body: an error state with the failure and its retry, replaced by a newer failure.
class BootFailedBody : public QWidget {
 public:
  BootFailedBody(const QString& message, const QString& retryLabel, std::function<void()> onRetry,
                 QWidget* parent = nullptr)
      : QWidget(parent), onRetry_(std::move(onRetry)) {
    setObjectName(QStringLiteral("bootFailed"));
    auto* fill = new QVBoxLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
    setFailure(message, retryLabel);
  }

  void setFailure(const QString& message, const QString& retryLabel) {
    delete state_;
    state_ = new ErrorState(message, onRetry_, retryLabel, this);
    state_->retryButton()->setObjectName(QStringLiteral("bootRetry"));
    layout()->addWidget(state_);
  }

 private:
  std::function<void()> onRetry_;
  ErrorState* state_ = nullptr;
};

// Until the window is exposed nothing of it has been painted: the page before was never seen, so the
// new one does not fade in over it.
CrossFadeSwitcher::Entrance entrance(const QWidget* app) {
  const QWindow* handle = app->window()->windowHandle();
  return handle != nullptr && handle->isExposed() ? CrossFadeSwitcher::Entrance::fade
                                                  : CrossFadeSwitcher::Entrance::cut;
}

KavroPageScaffold* bootPage(QWidget* body) {
  return new KavroPageScaffold(body, KavroPageOptions{.frameBody = true, .safeTop = true});
}

}  // namespace

// ---- product mark --------------------------------------------------------------------------------

SplashOrbit::SplashOrbit(bool dark, QWidget* parent) : QWidget(parent), dark_(dark) {
  setObjectName(QStringLiteral("splashOrbit"));
  setFixedSize(kSize, kSize);
  setAccessibleName(QStringLiteral("Kavro"));
}

void SplashOrbit::setDark(bool dark) {
  if (dark == dark_) return;
  dark_ = dark;
  update();
}

void SplashOrbit::paintMark(QPainter& painter, QPointF centre, qreal side, bool dark) {
  const qreal unit = side / 82.432;
  const QColor ink = dark ? QColor::fromRgba(0xFFEFF3F4) : QColor::fromRgba(0xFF14181E);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(ink, 5.4 * unit));
  painter.drawEllipse(centre, 28.1 * unit, 28.1 * unit);
  painter.setPen(Qt::NoPen);
  painter.setBrush(ink);
  painter.drawEllipse(centre, 9.9 * unit, 9.9 * unit);
  painter.setBrush(QColor::fromRgba(kAccent));
  painter.drawEllipse(centre + QPointF(19.8 * unit, -19.9 * unit), 6.6 * unit, 6.6 * unit);
  painter.restore();
}

void SplashOrbit::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paintMark(painter, QRectF(rect()).center(), std::min(width(), height()), dark_);
}

// ---- boot frame -----------------------------------------------------------------------------------

BootFrame::BootFrame(QWidget* page, QWidget* parent)
    : QWidget(parent), theme_(new KavroThemeManager(this)), page_(page) {
  setObjectName(QStringLiteral("bootFrame"));
  // Fixed to the light theme and English: nothing of the device's choices is known yet.
  theme_->setChoice(ThemeChoice::light);
  theme_->attach(this);
  setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
  setLayoutDirection(Qt::LeftToRight);
  page_->setParent(this);
}

void BootFrame::resizeEvent(QResizeEvent*) {
  page_->setGeometry(rect());
  // Once it has a real size: a probe installed earlier would classify from a placeholder size.
  if (!probed_ && !size().isEmpty()) {
    probed_ = true;
    installOrientationProbe(page_);
  }
}

// ---- application root -----------------------------------------------------------------------------

QRect firstWindowGeometry(const QRect& available) {
  const QSize preferred(1280, 800);
  if (available.isEmpty()) return QRect(QPoint(0, 0), preferred);
  if (available.width() < preferred.width() || available.height() < preferred.height()) return available;
  QRect placed(QPoint(0, 0), preferred);
  placed.moveCenter(available.center());
  return placed;
}

KavroApp::KavroApp(ProviderContainer& container, ReadyScopeServices services, QWidget* parent)
    : QWidget(parent),
      container_(container),
      services_(std::move(services)),
      ref_(container, [this] { rebuild(); }),
      switcher_(new CrossFadeSwitcher(this, kFade, curves::easeInOut())) {
  setObjectName(QStringLiteral("kavroApp"));
  setWindowTitle(QStringLiteral("Kavro Cashier"));
  provideContainer(this, container);
  const QScreen* screen = this->screen();
  setGeometry(firstWindowGeometry(screen ? screen->availableGeometry() : QRect()));
  ref_.rebuildNow();
  // The splash gives way as soon as the first boot ends rather than at the next frame, so that the
  // cross-fade's first frame already shows the new page.
  firstBootEnded_ = container.listen(bootProvider, [this](const AsyncValue<BootData>& boot) {
    if (phase_ != Phase::splash || boot.isLoading()) return;
    const AliveToken alive = alive_.token();
    clock().microtask([this, alive] {
      if (alive && phase_ == Phase::splash) ref_.rebuildNow();
    });
  });
}

KavroApp::~KavroApp() = default;

ReadyScope* KavroApp::readyScope() const {
  // While the switch to it runs (the outgoing page's snapshot, the scope's own build) the current
  // child is still the page before.
  if (phase_ != Phase::ready) return nullptr;
  return dynamic_cast<ReadyScope*>(switcher_->current());
}

void KavroApp::retry() {
  container_.invalidate(bootProvider);
}

void KavroApp::rebuild() {
  const AsyncValue<BootData> boot = ref_.watch(bootProvider);
  // An error wins, also while a retry runs (the failed page stays up); then a value; else the first
  // boot is still loading.
  if (boot.hasError()) {
    showFailure(boot.error());
    return;
  }
  failureMessage_.clear();
  retryLabel_.clear();
  if (boot.hasValue()) {
    const BootData& data = *boot.valueOrNone();
    if (phase_ == Phase::ready) {
      ReadyScope* scope = readyScope();
      if (scope->boot().core.bridge() != data.core.bridge()) scope->setBoot(data);
      return;
    }
    phase_ = Phase::ready;
    switcher_->switchTo(
        kReadyKey,
        [this, data](QWidget* parent) -> QWidget* {
          return new ReadyScope(data, services_, [](QWidget* scope, int) { return new KavroShell(scope); },
                                parent);
        },
        entrance(this));
    return;
  }
  phase_ = Phase::splash;
  switcher_->switchTo(kSplashKey, [](QWidget* parent) -> QWidget* {
    return new BootFrame(bootPage(new SplashBody), parent);
  });
}

void KavroApp::showFailure(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const BootFailure& failure) {
    failureMessage_ = failure.message();
    retryLabel_ = failure.retryLabel();
    failureRightToLeft_ = failure.rightToLeft();
  } catch (...) {
    failureMessage_ = describeException(error);
    retryLabel_ = bootRetryFallback();
    failureRightToLeft_ = false;
  }
  // The page reads the way its texts are written (a failure can be told in Arabic before the core is up).
  const Qt::LayoutDirection direction = failureRightToLeft_ ? Qt::RightToLeft : Qt::LeftToRight;
  if (phase_ == Phase::failed) {
    if (failedBody_) {
      for (QWidget* up = failedBody_->parentWidget(); up != nullptr; up = up->parentWidget()) {
        if (dynamic_cast<BootFrame*>(up) == nullptr) continue;
        up->setLayoutDirection(direction);
        break;
      }
      static_cast<BootFailedBody*>(failedBody_.data())->setFailure(failureMessage_, retryLabel_);
    }
    return;
  }
  phase_ = Phase::failed;
  switcher_->switchTo(
      kFailedKey,
      [this, direction](QWidget* parent) -> QWidget* {
        auto* body = new BootFailedBody(failureMessage_, retryLabel_, [this] { retry(); });
        failedBody_ = body;
        auto* frame = new BootFrame(bootPage(body), parent);
        frame->setLayoutDirection(direction);
        return frame;
      },
      entrance(this));
}

void KavroApp::resizeEvent(QResizeEvent*) {
  switcher_->setGeometry(rect());
}

}  // namespace kavro
