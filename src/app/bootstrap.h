#pragma once

#include <QSizeF>

#include <memory>

class QObject;
class QWidget;

namespace kavro {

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
  ~Bootstrapped();  // the window goes before the container it watches
};
// The process-wide container with the boot started in it, so that the core starts (on a new device,
// makes its database) while the fonts load and the window is built.
Bootstrapped startBoot();
// Builds the window that follows the boot and shows it.
void buildWindow(Bootstrapped& ui);

// For the start-up benchmark (bench/startup.sh): the first frame that draws the ready scope prints
// "first frame" on standard output once it is done, and quits the application. Lives as long as the
// result.
std::unique_ptr<QObject> firstFrameProbe();

}  // namespace kavro
