#pragma once

#include <QSizeF>

#include <memory>

class QCommandLineParser;
class QObject;
class QWidget;

namespace kavro {

struct ReadyScopeServices;
class OrientationController;
class ProviderContainer;
class KavroApp;

// The decoded-image cache limit of the whole process.
inline constexpr int kImageCacheLimitBytes = 32 * 1024 * 1024;

// The logical size of the platform's first view: the window's as Qt reports it (already divided by
// its pixel ratio), else the primary screen's available size, else zero.
QSizeF firstViewSize(const QWidget* firstView);

// Caps the image cache and classifies the device from the first view, so the device class and the
// preferred orientations are in force before the first frame.
void prepareToolkit(const QWidget* firstView, OrientationController& orientation);

// The running UI: the process-wide container of the boot and the window that follows it. Nothing
// here waits for the boot.
struct Bootstrapped {
  std::unique_ptr<ProviderContainer> container;
  std::unique_ptr<KavroApp> window;

  Bootstrapped();
  Bootstrapped(Bootstrapped&&) noexcept;
  Bootstrapped& operator=(Bootstrapped&& other) noexcept;
  ~Bootstrapped();  // the window goes before the container it watches
};
// Whether the command line `argv` is a plain start as `parser` reads it before the application object
// exists: it parses, and asks for neither help nor the version. Options only Qt knows are not plain.
bool plainStart(QCommandLineParser& parser, int argc, char** argv);
// The process-wide container with the boot started in it, so that the core starts (on a new device,
// makes its database) while the application object, the fonts and the window are made. Needs no
// application object: what the core answers meanwhile waits for the event loop.
Bootstrapped startBoot();
// Builds the window that follows the boot and shows it. The boot's answers that have come in are
// taken first: a boot already ended builds the screen it leads to at once, without a splash that
// would never be painted.
void buildWindow(Bootstrapped& ui);
void buildWindow(Bootstrapped& ui, ReadyScopeServices services, OrientationController& orientation);

// For the start-up benchmark (bench/startup.sh): the first frame that draws the ready scope prints
// "first frame" on standard output once it is done, and quits the application. Lives as long as the
// result.
std::unique_ptr<QObject> firstFrameProbe();

}  // namespace kavro
