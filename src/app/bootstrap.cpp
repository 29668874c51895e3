#include "app/bootstrap.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPixmapCache>
#include <QScreen>
#include <QWidget>

#include <stdexcept>

#include "app/boot.h"
#include "app/first_frame.h"
#include "app/kavro_app.h"
#include "app_core/orientation.h"
#include "state/provider.h"

namespace kavro {

QSizeF firstViewSize(const QWidget* firstView) {
  if (firstView != nullptr) return firstView->size();
  if (const QScreen* screen = QGuiApplication::primaryScreen()) return screen->availableSize();
  return QSizeF(0, 0);
}

void prepareToolkit(const QWidget* firstView, OrientationController& orientation) {
  QPixmapCache::setCacheLimit(kImageCacheLimitBytes / 1024);  // Qt counts in KiB
  orientation.setDeviceClass(firstViewSize(firstView));
}

Bootstrapped::Bootstrapped() = default;
Bootstrapped::Bootstrapped(Bootstrapped&&) noexcept = default;
Bootstrapped::~Bootstrapped() {
  window.reset();
}

Bootstrapped bootstrap() {
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
    throw std::logic_error("bootstrap needs the application object");
  Bootstrapped ui;
  ui.container = std::make_unique<ProviderContainer>();
  // Built hidden, so its size is known before the first frame; its first build starts the boot.
  ui.window = std::make_unique<KavroApp>(*ui.container, ReadyScopeServices::platform());
  prepareToolkit(ui.window.get(), OrientationController::instance());
  ui.window->show();
  return ui;
}

namespace {

// Watches the window's frames (each paint of a top-level widget starts with an update request) and
// reports the first one after the boot, once it has been painted.
class FirstFrameProbe : public QObject {
 public:
  FirstFrameProbe(ProviderContainer& container, QWidget* window) : window_(window) {
    bootEnded_ = container.listen(
        bootProvider, [this](const AsyncValue<BootData>& boot) { ended_ = ended_ || !boot.isLoading(); }, true);
    window_->installEventFilter(this);
  }
  ~FirstFrameProbe() override { bootEnded_.close(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == window_ && event->type() == QEvent::UpdateRequest && ended_ && !reported_) {
      reported_ = true;
      reportFirstFrameAndQuit();
    }
    return false;
  }

 private:
  QWidget* window_;
  Subscription bootEnded_;
  bool ended_ = false;
  bool reported_ = false;
};

}  // namespace

std::unique_ptr<QObject> firstFrameProbe(ProviderContainer& container, QWidget* window) {
  return std::make_unique<FirstFrameProbe>(container, window);
}

}  // namespace kavro
