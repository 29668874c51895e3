#pragma once
// simcore's demo branch in a temporary database, on the widgets application of a benchmark: the device
// activated with the demo code, the teller (PIN 1111) signed in with a till open at the suggested
// float, and as many card sales of karak as a benchmark asks for; and the window sheets open in.

#include <QCoreApplication>
#include <QEventLoop>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <memory>

#include "app_core/core_access.h"
#include "await_result.h"
#include "core_bridge/core_bridge.h"
#include "core_bridge/generated/api/all.h"
#include "core_bridge/generated/kavro_bridge_impl.h"
#include "design_system/sheet.h"
#include "design_system/theme.h"
#include "simcore/runtime.h"
#include "state/widget_ref.h"
#include "toolkit/media.h"
#include "toolkit/navigator.h"

namespace kavro::bench {

struct DemoShift {
  ShutdownWatcher watcher;
  CoreBridge bridge{watcher};
  QTemporaryDir dir;
  std::shared_ptr<KavroBridge> core;

  // `program` is a literal: it names the benchmark's application.
  explicit DemoShift(const char* program) {
    offscreenApplication(program);
    bridge.init(std::make_shared<ProcessImage>());
    core = awaitResult(KavroBridgeImpl::newInstance(
        bridge, KavroConfig({.baseUrl = QStringLiteral("https://bench.example"), .environment = QStringLiteral("prod"),
                             .dbPath = dir.filePath(QStringLiteral("kavro.db")),
                             .locale = QStringLiteral("en")})));
    awaitResult(core->activateDevice(QStringLiteral("DEMO-1234")));
    awaitResult(core->signIn(LoginRequest({.mode = LoginMode::pin, .pin = QStringLiteral("1111")})));
    awaitResult(core->openTill(awaitResult(core->suggestedOpeningCashMinor()), std::nullopt));
  }

  // `count` card sales, the quantity of each going round from 1 to `cycle`.
  void cardSales(int count, int cycle) {
    const CheckoutInput byCard({.methodId = MethodId(QStringLiteral("card"))});
    for (int i = 0; i < count; ++i) {
      awaitResult(core->cartAdd(std::nullopt, QStringLiteral("it-karak"), QString(), 1 + i % cycle));
      awaitResult(core->checkout(std::nullopt, byCard));
    }
  }
};

// A themed window over a container of its own on `core`, so a page placed in it reads afresh.
struct CoreWindow {
  ProviderContainer container;
  QWidget window;

  CoreWindow(std::shared_ptr<KavroBridge> core, KavroThemeManager& theme)
      : container({bridgeProvider.overrideWithValue(std::move(core))}) {
    theme.attach(&window);
    provideContainer(&window, container);
    window.resize(1180, 820);
  }
  // Shows the window with `page`, one of its children, filling it.
  void show(QWidget* page) {
    page->setGeometry(window.rect());
    window.show();
  }
  void paint() {
    QImage frame(window.size(), QImage::Format_ARGB32_Premultiplied);
    window.render(&frame);
  }
};

// The core's replies and the events they post, a few rounds deep.
inline void settle() {
  for (int i = 0; i < 20; ++i) {
    simcore::Runtime::instance().drain();
    QCoreApplication::processEvents();
  }
}

// Real time passes here (a benchmark runs on the real clock): wait a little for a sheet to go.
inline void waitFor(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

// A themed window over `container` with reduced motion, whose navigator shows `home`: sheets open from
// there and `paint` renders one frame of the whole window.
struct SheetWindow {
  KavroThemeManager theme;
  QWidget window;
  Navigator* nav = nullptr;
  QWidget* home = new QWidget;
  QImage frame;

  SheetWindow(ProviderContainer& container, QSize size) {
    theme.attach(&window);
    provideContainer(&window, container);
    overrideMedia(&window, MediaOverride{.reducedMotion = true});
    window.resize(size);
    nav = new Navigator(&window);
    nav->setGeometry(window.rect());
    QWidget* page = home;
    nav->pushRoute(std::make_unique<PageRoute>([page] { return page; }, Route::Settings{"home"}));
    window.show();
    settle();
    frame = QImage(window.size(), QImage::Format_ARGB32_Premultiplied);
  }
  ~SheetWindow() { delete nav; }
  SheetWindow(const SheetWindow&) = delete;
  SheetWindow& operator=(const SheetWindow&) = delete;

  void paint() {
    QPainter painter(&frame);
    window.render(&painter);
  }
  // The frame Qt paints after a change: the update request it posts to the top-level widget repaints
  // only what was marked dirty. (One sent to the QWindow, as a platform's expose, repaints all of it.)
  void paintChanges() {
    QEvent request(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(&window, &request);
  }
  QWidget* find(const char* name) { return window.findChild<QWidget*>(QString::fromLatin1(name)); }
  // Closes the sheet named `name` and waits for it to go; false when it was not open.
  bool close(const char* name) {
    QWidget* sheet = find(name);
    if (!sheet) return false;
    KavroSheet::close(sheet);
    for (int i = 0; i < 50 && find(name); ++i) waitFor(10);
    settle();
    return true;
  }
};

}  // namespace kavro::bench
