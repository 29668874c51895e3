#pragma once
// The application as main builds it, over simcore in a temporary data folder, on the fake clock and
// offscreen, driven only as a person would: taps, typed text and keys on widgets found by their object
// names. What a test checks is what a person (or a printer) could see.

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <memory>

#include "app/boot_rig.h"
#include "app/kavro_app.h"
#include "app/shell_support.h"
#include "design_system/design_support.h"
#include "design_system/banners.h"
#include "design_system/cards.h"
#include "design_system/format.h"
#include "design_system/clipped_text.h"
#include "design_system/field.h"
#include "design_system/money.h"
#include "design_system/status.h"
#include "harness/screens.h"
#include "simcore/sim_clock.h"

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
    app = std::make_unique<KavroApp>(*container, quietServices());
    app->resize(1180, 800);
    app->show();
    QApplication::setActiveWindow(app.get());
    settle(60);
  }
  void settle(int rounds = 30) {
    for (int i = 0; i < rounds; ++i) {
      deliver(Clock::kFrameInterval);
      // Layout requests and the like, as the event loop would hand them out between frames.
      QCoreApplication::sendPostedEvents();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
  }

  // The one visible widget of that name and type, or null.
  template <typename W = QWidget>
  W* shown(const QString& name) const {
    // By dynamic_cast: most of the design system's widgets carry no meta-object of their own.
    W* found = nullptr;
    for (QWidget* candidate : app->findChildren<QWidget*>(name)) {
      auto* w = dynamic_cast<W*>(candidate);
      if (w == nullptr || !w->isVisible()) continue;
      if (found != nullptr) return nullptr;  // two at once: a person could not tell which
      found = w;
    }
    return found;
  }
  template <typename W = QWidget>
  W* shown(const char* name) const {
    return shown<W>(QString::fromLatin1(name));
  }

  // Taps the visible widget of that name; false when there is none to tap.
  [[nodiscard]] bool tapOn(const QString& name, int rounds = 30) {
    QWidget* w = shown(name);
    if (w == nullptr || !w->isEnabled()) return false;
    tap(w, clock);
    settle(rounds);
    return true;
  }
  [[nodiscard]] bool tapOn(const char* name, int rounds = 30) { return tapOn(QString::fromLatin1(name), rounds); }

  // Taps a field's input and types over its text into whatever holds the focus then.
  [[nodiscard]] bool typeInto(QLineEdit* input, const QString& text) {
    if (input == nullptr || !input->isVisible()) return false;
    QTest::mouseClick(input, Qt::LeftButton);
    settle(2);
    QWidget* focused = QApplication::focusWidget();
    if (focused == nullptr) return false;
    // What was there goes first, as a person selects it all and types over it.
    QTest::keyClick(focused, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(focused, text);
    settle(4);
    return true;
  }
  [[nodiscard]] bool typeInto(const char* fieldName, const QString& text) {
    auto* field = shown<KavroField>(fieldName);
    return field != nullptr && typeInto(field->input(), text);
  }

  // The first visible widget of that type under `scope`, or null.
  template <typename W>
  static W* inside(QWidget* scope) {
    if (scope == nullptr) return nullptr;
    for (QWidget* candidate : scope->findChildren<QWidget*>())
      if (auto* w = dynamic_cast<W*>(candidate); w != nullptr && w->isVisible()) return w;
    return nullptr;
  }

  // The visible widget under `scope` that a person reads as `label` (its name as a screen reader says it), or null.
  QWidget* labelled(QWidget* scope, const QString& label) const {
    if (scope == nullptr) return nullptr;
    for (QWidget* w : scope->findChildren<QWidget*>()) {
      if (!w->isVisible()) continue;
      QAccessibleInterface* read = QAccessible::queryAccessibleInterface(w);
      // A chip may say more after a comma ("Vanilla syrup, SAR 2.00"); its label is what comes first.
      const auto reads = [&label](const QString& name) {
        return name == label || name.startsWith(label + QStringLiteral(", "));
      };
      if (reads(w->accessibleName()) || (read != nullptr && reads(read->text(QAccessible::Name)))) return w;
    }
    return nullptr;
  }
  [[nodiscard]] bool tapLabelled(QWidget* scope, const QString& label, int rounds = 30) {
    QWidget* w = labelled(scope, label);
    if (w == nullptr) return false;
    tap(w, clock);
    settle(rounds);
    return true;
  }

  // Every text painted in `w` and its visible children, in widget order, joined by " | ".
  static QString textsIn(const QWidget* w) {
    QStringList out;
    const auto add = [&](const QWidget* c) {
      if (const auto* l = qobject_cast<const QLabel*>(c)) out << l->text();
      else if (const auto* t = dynamic_cast<const KavroClippedText*>(c)) out << t->label().text();
      else if (const auto* m = dynamic_cast<const MoneyText*>(c)) out << m->text();
      else if (const auto* a = dynamic_cast<const AnimatedMoneyText*>(c))
        out << MoneyLayout(a->transition().look(), KavroFormat::localeOf(a)).text();
      else if (const auto* bar = dynamic_cast<const KavroMoneyBar*>(c))
        out << const_cast<KavroMoneyBar*>(bar)->labelPiece().text() << MoneyLayout(bar->amountTransition().look(), KavroFormat::localeOf(bar)).text();
      else if (const auto* b = dynamic_cast<const NoticeBanner*>(c)) out << b->text();
      else if (const auto* s = dynamic_cast<const KavroStatCard*>(c)) out << s->shownValue();
      else if (const auto* e = qobject_cast<const QLineEdit*>(c)) out << e->text();
    };
    if (w == nullptr) return {};
    add(w);
    for (const QWidget* c : w->findChildren<QWidget*>())
      if (c->isVisibleTo(w)) add(c);
    out.removeAll(QString());
    return seen(out.join(QStringLiteral(" | ")));
  }
  QString textsIn(const char* name) const { return textsIn(shown(name)); }

  // What a screen reader says of `w`'s visible children (painted rows carry no label of their own), joined by " | ".
  static QString spokenIn(const QWidget* w) {
    QStringList out;
    if (w == nullptr) return {};
    for (const QWidget* c : w->findChildren<QWidget*>())
      if (c->isVisibleTo(w) && !c->accessibleName().isEmpty()) out << c->accessibleName();
    return seen(out.join(QStringLiteral(" | ")));
  }

  // Text as a person sees it: without the invisible marks that keep numbers in their direction.
  static QString seen(QString text) {
    for (const char16_t mark : {u'\u2066', u'\u2067', u'\u2068', u'\u2069', u'\u200E', u'\u200F', u'\u061C'})
      text.remove(QChar(mark));
    return text;
  }

  void screen(const char* name) { renderScreen(app.get(), QStringLiteral("e2e_") + QLatin1StringView(name)); }

  // A printer on the loopback: every job that reaches it, one connection each.
  struct LoopbackPrinter {
    QTcpServer server;
    LoopbackPrinter() { server.listen(QHostAddress::LocalHost); }
    QString address() const { return QStringLiteral("127.0.0.1:%1").arg(server.serverPort()); }
    // The jobs received since the last call; the core sends each in one go and closes.
    QList<QByteArray> jobs() {
      QList<QByteArray> out;
      while (server.hasPendingConnections() || server.waitForNewConnection(0)) {
        QTcpSocket* c = server.nextPendingConnection();
        if (c == nullptr) break;
        QByteArray bytes = c->readAll();
        while (c->state() == QAbstractSocket::ConnectedState && c->waitForReadyRead(2000)) bytes += c->readAll();
        out << bytes + c->readAll();
        c->deleteLater();
      }
      return out;
    }
  };

  std::unique_ptr<ProviderContainer> container;
  std::unique_ptr<KavroApp> app;
};

}  // namespace kavro::test
