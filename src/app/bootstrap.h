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

// The running UI: the process-wide container of the boot and the window that follows it. The boot
// starts with the window's first build; nothing here waits for it.
struct Bootstrapped {
  std::unique_ptr<ProviderContainer> container;
  std::unique_ptr<KavroApp> window;

  Bootstrapped();
  Bootstrapped(Bootstrapped&&) noexcept;
  ~Bootstrapped();  // the window goes before the container it watches
};
Bootstrapped bootstrap();

// For the start-up benchmark (bench/startup.sh): the first frame that draws the ready scope prints
// "first frame" on standard output once it is done, and quits the application. Lives as long as the
// result.
std::unique_ptr<QObject> firstFrameProbe();

}  // namespace kavro
