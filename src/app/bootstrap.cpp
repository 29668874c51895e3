#include "app/bootstrap.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPixmapCache>
#include <QScreen>
#include <QWidget>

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
Bootstrapped& Bootstrapped::operator=(Bootstrapped&& other) noexcept {
  window.reset();
  container = std::move(other.container);
  window = std::move(other.window);
  return *this;
}
Bootstrapped::~Bootstrapped() {
  window.reset();
}

bool plainStart(QCommandLineParser& parser, int argc, char** argv) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  if (!parser.parse(arguments)) return false;
  for (const char* asks : {"help", "help-all", "version"})
    if (parser.isSet(QLatin1String(asks))) return false;
  return true;
}

Bootstrapped startBoot() {
  Bootstrapped ui;
  ui.container = std::make_unique<ProviderContainer>();
  (void)ui.container->read(bootProvider);
  return ui;
}

void buildWindow(Bootstrapped& ui) {
  buildWindow(ui, ReadyScopeServices::platform(), OrientationController::instance());
}

void buildWindow(Bootstrapped& ui, ReadyScopeServices services, OrientationController& orientation) {
  // A core that started while the application object and the fonts were made has answered by now.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
  // Built hidden, so its size is known before the first frame.
  ui.window = std::make_unique<KavroApp>(*ui.container, std::move(services));
  prepareToolkit(ui.window.get(), orientation);
  ui.window->show();
}

namespace {

// Watches every paint (an application-wide filter, only in the probe run) for one inside the ready
// scope, the sign-in or set-up screen, and reports once the frame that drew it is done. The frames
// before it (the splash, the cross-fade's first frame at zero opacity) do not show the screen.
class FirstFrameProbe : public QObject {
 public:
  FirstFrameProbe() { QCoreApplication::instance()->installEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Paint || reported_ || !watched->isWidgetType()) return false;
    for (const QWidget* widget = static_cast<QWidget*>(watched); widget != nullptr;
         widget = widget->parentWidget()) {
      if (widget->objectName() == QLatin1String("readyScope")) {
        reported_ = true;
        reportFirstFrameAndQuit();
        break;
      }
    }
    return false;
  }

 private:
  bool reported_ = false;
};

}  // namespace

std::unique_ptr<QObject> firstFrameProbe() {
  return std::make_unique<FirstFrameProbe>();
}

}  // namespace kavro
