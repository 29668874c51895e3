#pragma once
// The application as main builds it, over simcore in a temporary data folder, on the fake clock and
// offscreen, driven only as a person would: taps, typed text and keys on widgets found by their object
// names. What a test checks is what a person (or a printer) could see.

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QWheelEvent>

#include <memory>

#include "app/boot_rig.h"
#include "e2e/app_hands.h"
#include "e2e/realtime_feed.h"
#include "e2e/screen_texts.h"
#include "app/kavro_app.h"
#include "app/realtime_armer.h"
#include "app/shell_support.h"
#include "design_system/control_row.h"
#include "design_system/design_support.h"
#include "design_system/amount_field.h"
#include "design_system/banners.h"
#include "design_system/cards.h"
#include "design_system/chips.h"
#include "design_system/format.h"
#include "design_system/clipped_text.h"
#include "design_system/field.h"
#include "design_system/money.h"
#include "design_system/status.h"
#include "harness/screens.h"
#include "simcore/session_core.h"
#include "simcore/sim_clock.h"
#include "test_support/fake_dns_sd.h"
#include "test_support/loopback_printer.h"

namespace kavro::test {

class ShiftRig : public ::testing::Test, public BootRig {
 protected:
  ShiftRig() { simcore::SimClock::useManual(QDateTime(QDate(2026, 12, 14), QTime(9, 0), Qt::UTC)); }
  ~ShiftRig() override {
    app.reset();
    container.reset();
    resetApplicationTheme();
  }

  // The application starts on the data folder as it stands.
  void start() {
    container = makeContainer();
    app = std::make_unique<KavroApp>(*container, services());
    app->resize(startSize);
    app->show();
    QApplication::setActiveWindow(app.get());
    settle(60);
  }
  // Quits the application and starts it again on the same data folder, over a core started anew.
  void restart() {
    app.reset();
    container.reset();
    settle(2);
    // What a new process would not remember: simcore keeps signed-in sessions in memory only.
    simcore::World::forgetCachedSessions();
    start();
  }

  void settle(int rounds = 30) { hands::settle(*this, rounds); }
  // The window the application starts in (a phone is a phone from the start).
  QSize startSize{1180, 800};

  // The one visible widget of that name and type, or null.
  template <typename W = QWidget>
  W* shown(const QString& name) const {
    return hands::shown<W>(app.get(), name);
  }
  template <typename W = QWidget>
  W* shown(const char* name) const {
    return shown<W>(QString::fromLatin1(name));
  }

  // Taps the visible widget of that name; false when there is none to tap.
  [[nodiscard]] bool tapOn(const QString& name, int rounds = 30) { return hands::tapAndSettle(*this, shown(name), rounds); }
  [[nodiscard]] bool tapOn(const char* name, int rounds = 30) { return tapOn(QString::fromLatin1(name), rounds); }

  // Taps a field's input and types over its text into whatever holds the focus then.
  [[nodiscard]] bool typeInto(QLineEdit* input, const QString& text) { return hands::typeInto(*this, input, text); }
  [[nodiscard]] bool typeInto(const char* fieldName, const QString& text) {
    auto* field = shown<KavroField>(fieldName);
    return field != nullptr && typeInto(field->input(), text);
  }

  template <typename W>
  static W* inside(QWidget* scope) {
    return hands::inside<W>(scope);
  }

  QWidget* labelled(QWidget* scope, const QString& label) const { return hands::labelled(scope, label); }
  [[nodiscard]] bool tapLabelled(QWidget* scope, const QString& label, int rounds = 30) {
    return hands::tapAndSettle(*this, labelled(scope, label), rounds);
  }

  // What is painted and what is spoken (screen_texts.h), by a widget or by its name.
  static QString textsIn(const QWidget* w) { return hands::textsIn(w); }
  QString textsIn(const char* name) const { return textsIn(shown(name)); }
  static QString spokenIn(const QWidget* w) { return hands::spokenIn(w); }
  static QString seen(QString text) { return hands::seen(std::move(text)); }

  void screen(const char* name) { renderScreen(app.get(), QStringLiteral("e2e_") + QLatin1StringView(name)); }

  // A printer on the loopback that reads every job as it comes: one connection each.
  using LoopbackPrinter = test::LoopbackPrinter;

  std::unique_ptr<ProviderContainer> container;
  std::unique_ptr<KavroApp> app;

  // The core's realtime feed, as the application keeps it open while someone is signed in: table
  // changes move the screens' ticks and simcore's online orders arrive on its clock. Off unless a step
  // turns it on before start().
  bool realtimeFeed = false;
  ReadyScopeServices services() { return realtimeFeed ? withRealtimeFeed(quietServices()) : quietServices(); }

  // ---- the first step's taps, which every later step starts from ----------------------------------
 protected:
  // A new device: the demo code activates it, and the PIN form of its branch shows.
  void activateWithDemoCode() {
    activated = false;
    start();
    ASSERT_NE(shown("setup.form"), nullptr) << "a fresh data folder opens at device setup";
    screen("1_setup");
    ASSERT_TRUE(typeInto("setup.code", QStringLiteral("DEMO-1234")));
    ASSERT_TRUE(tapOn("setup.main", 60));
    ASSERT_EQ(shown("setup.form"), nullptr);
    ASSERT_NE(shown("pin.key.1"), nullptr) << "the PIN form after activation";
  }

  void signIn(const QString& pin) {
    for (const QChar digit : pin) ASSERT_TRUE(tapOn(QStringLiteral("pin.key.") + digit, 2)) << digit.toLatin1();
    ASSERT_TRUE(tapOn("login.sign_in", 60));
    ASSERT_EQ(shown("login.sign_in"), nullptr) << "still on sign-in";
  }

  // On the open-till form: the float typed, a reason when the form asks for one, then open.
  void openTill(const QString& amount, const QString& reason = {}) {
    auto* form = shown("till.opening_form");
    ASSERT_NE(form, nullptr) << "no open-till form";
    auto* field = inside<KavroAmountField>(form);
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(typeInto(field->field()->input(), amount));
    if (!reason.isEmpty()) {
      ASSERT_TRUE(typeInto("till.opening_reason", reason));
    }
    screen("1_open_till");
    ASSERT_TRUE(tapOn("till.open_button", 60));
    ASSERT_EQ(shown("till.opening_form"), nullptr) << "the form stays: " << textsIn("till.opening_form").toStdString();
  }

  // Through the person sheet to the settings, then the printer sheet: the address typed as a person
  // types it (each change is saved), then the sheet closed. The device's one printer takes the
  // receipts and the kitchen's chits alike.
  void setReceiptPrinter(const QString& address) {
    ASSERT_TRUE(tapOn("kavro.who")) << "no person button";
    // A waiter's person button opens the me page, which has the printer row itself.
    if (shown("me.row.printer") == nullptr) {
      ASSERT_TRUE(tapOn("person.settings", 60));
      ASSERT_TRUE(tapOn("settings.row.printer", 60));
    } else {
      ASSERT_TRUE(tapOn("me.row.printer", 60));
    }
    auto* field = shown<KavroField>("printer.address");
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(typeInto(field->input(), address));
    settle(30);
    screen("2_printer_sheet");
    ASSERT_TRUE(tapLabelled(shown("printer-sheet"), QStringLiteral("Close"), 60));
    ASSERT_EQ(shown("printer-sheet"), nullptr);
  }

  void signOut() {
    ASSERT_TRUE(tapOn("kavro.who")) << "no person button";
    ASSERT_TRUE(tapOn("person.sign_out", 30) || tapOn("me.sign_out", 30));
    screen("2_sign_out");
    ASSERT_TRUE(tapOn("modal-primary", 60));
    ASSERT_NE(shown("login.sign_in"), nullptr) << "back at sign-in";
  }

  // The page header's back tile (the first tile of its title row), whatever the language.
  [[nodiscard]] bool tapBack(int rounds = 60) {
    auto* back = inside<KavroGlyphTile>(shown("kavro.page.header"));
    if (back == nullptr) return false;
    tap(back, clock);
    settle(rounds);
    return true;
  }
};

// Abilities of the later steps: the rail's tabs, a sale charged, rows and lines found as a person
// reads them, a sheet scrolled to what is below its fold.
class ShiftDay : public ShiftRig {
 protected:
  // The teller's counter on a new device: a till of his own, the receipts going to the loopback
  // printer, the selling screen.
  void counterSelling() {
    ASSERT_TRUE(printer.isListening());
    ASSERT_NO_FATAL_FAILURE(activateWithDemoCode());
    ASSERT_NO_FATAL_FAILURE(signIn(QStringLiteral("1111")));
    ASSERT_NO_FATAL_FAILURE(openTill(QStringLiteral("150"), QStringLiteral("Bank run this morning")));
    ASSERT_NO_FATAL_FAILURE(setReceiptPrinter(printer.address()));
    ASSERT_NO_FATAL_FAILURE(openTab(QStringLiteral("Sell")));
  }

  // The rail's tab a person reads as `label`.
  void openTab(const QString& label) {
    ASSERT_TRUE(tapLabelled(shown("kavro.rail"), label, 60)) << "no tab " << label.toStdString();
  }

  // On the selling screen: the tiles tapped, then charged by `method`; cash is tendered as typed
  // (empty: the exact amount). Ends on the done view.
  void sell(const QStringList& tiles, const QString& method, const QString& tendered = {}) {
    ASSERT_NE(shown("screen.sell"), nullptr) << "not on the selling screen";
    for (const QString& tile : tiles) ASSERT_TRUE(tapOn(QStringLiteral("sell-tile.") + tile)) << tile.toStdString();
    ASSERT_TRUE(tapOn("cart-charge", 60));
    ASSERT_NE(shown("charge-sheet"), nullptr);
    ASSERT_TRUE(tapOn(QStringLiteral("method.") + method));
    if (!tendered.isEmpty()) {
      auto* field = shown<KavroAmountField>("cash.tendered");
      ASSERT_NE(field, nullptr);
      ASSERT_TRUE(typeInto(field->field()->input(), tendered));
    }
    ASSERT_TRUE(tapOn("charge.button", 60));
    ASSERT_NE(shown("done-card"), nullptr) << "no done view: " << textsIn("charge-sheet").toStdString();
  }

  void nextSale() {
    ASSERT_TRUE(tapOn("done-new-sale", 60));
    ASSERT_EQ(shown("done-card"), nullptr);
  }

  // A widget's name as a screen reader says it (painted controls give it through their interface).
  static QString nameOf(QWidget* w) {
    if (!w->accessibleName().isEmpty()) return w->accessibleName();
    QAccessibleInterface* read = accessibleInterfaceOf(w);
    return read != nullptr ? read->text(QAccessible::Name) : accessibleLabelOf(w);
  }

  // The visible widget under `scope` whose spoken name starts with `start` (a table row reads its
  // cells in order), or null.
  static QWidget* readingFrom(QWidget* scope, const QString& start) {
    if (scope == nullptr) return nullptr;
    for (QWidget* w : scope->findChildren<QWidget*>())
      if (w->isVisible() && seen(nameOf(w)).startsWith(start)) return w;
    return nullptr;
  }
  [[nodiscard]] bool tapReading(QWidget* scope, const QString& start, int rounds = 60) {
    QWidget* w = readingFrom(scope, start);
    if (w == nullptr) return false;
    tap(w, clock);
    settle(rounds);
    return true;
  }

  // The visible widget named `name` on the line of the text under `scope` that starts with `start`
  // (a stepper beside its item), or null.
  QWidget* onLineOf(QWidget* scope, const QString& start, const QString& name) const {
    if (scope == nullptr) return nullptr;
    const QWidget* text = nullptr;
    for (const QWidget* w : scope->findChildren<QWidget*>()) {
      if (w->isVisible() && w->findChildren<QWidget*>().isEmpty() && textsIn(w).startsWith(start)) text = w;
      if (text != nullptr) break;
    }
    if (text == nullptr) return nullptr;
    const int line = text->mapTo(app.get(), text->rect().center()).y();
    for (QWidget* w : scope->findChildren<QWidget*>(name)) {
      const QRect box(w->mapTo(app.get(), QPoint(0, 0)), w->size());
      if (w->isVisible() && box.top() <= line && line <= box.bottom()) return w;
    }
    return nullptr;
  }

  // Scrolls what holds `w` until it is in sight, as a person's scrolling gesture does.
  void scrollToSee(QWidget* w) {
    for (QWidget* up = w == nullptr ? nullptr : w->parentWidget(); up != nullptr; up = up->parentWidget()) {
      auto* area = qobject_cast<QAbstractScrollArea*>(up);
      if (area == nullptr) continue;
      QWidget* port = area->viewport();
      for (int i = 0; i < 40; ++i) {
        const QRect box(w->mapTo(port, QPoint(0, 0)), w->size());
        if (port->rect().contains(box)) break;
        const QPointF at = QPointF(port->rect().center());
        QWheelEvent wheel(at, port->mapToGlobal(at), QPoint(), QPoint(0, box.bottom() > port->height() ? -120 : 120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(port, &wheel);
        settle(2);
      }
      return;
    }
  }

  // Swipes what holds `w` with a finger until it is in sight, as a person does on the touch screen.
  void swipeToSee(QWidget* w) {
    static QPointingDevice* finger = QTest::createTouchDevice();
    QAbstractScrollArea* area = nullptr;
    for (QWidget* up = w == nullptr ? nullptr : w->parentWidget(); up != nullptr && area == nullptr;
         up = up->parentWidget())
      area = qobject_cast<QAbstractScrollArea*>(up);
    ASSERT_NE(area, nullptr);
    QWidget* port = area->viewport();
    for (int i = 0; i < 20; ++i) {
      const QRect box(w->mapTo(port, QPoint(0, 0)), w->size());
      if (port->rect().contains(box)) return;
      // Finger up to bring what lies below into sight, down for what lies above.
      const int way = box.bottom() > port->height() ? -1 : 1;
      QPoint at = port->rect().center() - QPoint(0, way * port->height() / 4);
      QTest::touchEvent(port, finger).press(0, at, port);
      for (int step = 0; step < 5; ++step) {
        deliver(Millis{100});
        at += QPoint(0, way * 30);
        QTest::touchEvent(port, finger).move(0, at, port);
      }
      QTest::touchEvent(port, finger).release(0, at, port);
      settle(10);
    }
    ADD_FAILURE() << "swiping never brought " << w->objectName().toStdString() << " into sight";
  }

  LoopbackPrinter printer;
};

}  // namespace kavro::test
