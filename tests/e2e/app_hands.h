#pragma once
// What a person's hands do to the application, shared by the end-to-end tests and the benchmark of
// the counter's sale: find what is shown by its name or by what it reads, tap it, type into a field;
// and the rounds of the event loop in between, on the boot rig's fake clock.

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include "app/boot_rig.h"
#include "design_system/control_row.h"
#include "design_system/design_support.h"
#include "toolkit/clock.h"

namespace kavro::test::hands {

// Rounds of frames: the core's replies, layout requests and deferred deletes as the event loop hands
// them out between frames.
inline void settle(BootRig& rig, int rounds) {
  for (int i = 0; i < rounds; ++i) {
    rig.deliver(Clock::kFrameInterval);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// The one visible widget of that name and type under `root`, or null.
template <typename W = QWidget>
W* shown(QWidget* root, const QString& name) {
  // By dynamic_cast: most of the design system's widgets carry no meta-object of their own.
  W* found = nullptr;
  for (QWidget* candidate : root->findChildren<QWidget*>(name)) {
    auto* w = dynamic_cast<W*>(candidate);
    if (w == nullptr || !w->isVisible()) continue;
    if (found != nullptr) return nullptr;  // two at once: a person could not tell which
    found = w;
  }
  return found;
}

// The first visible widget of that type under `scope`, or null.
template <typename W>
W* inside(QWidget* scope) {
  if (scope == nullptr) return nullptr;
  for (QWidget* candidate : scope->findChildren<QWidget*>())
    if (auto* w = dynamic_cast<W*>(candidate); w != nullptr && w->isVisible()) return w;
  return nullptr;
}

// The visible widget under `scope` that a person reads as `label` (its name as a screen reader says it), or null.
inline QWidget* labelled(QWidget* scope, const QString& label) {
  if (scope == nullptr) return nullptr;
  // A chip may say more after a comma ("Vanilla syrup, SAR 2.00"); its label is what comes first.
  const auto reads = [&label](const QString& name) {
    return name == label || name.startsWith(label + QStringLiteral(", "));
  };
  for (QWidget* w : scope->findChildren<QWidget*>()) {
    if (!w->isVisible()) continue;
    QAccessibleInterface* read = accessibleInterfaceOf(w);
    if (reads(w->accessibleName()) || reads(read != nullptr ? read->text(QAccessible::Name) : accessibleLabelOf(w))) return w;
  }
  return nullptr;
}

// Taps `w` and lets `rounds` frames pass; false when there is nothing enabled to tap.
inline bool tapAndSettle(BootRig& rig, QWidget* w, int rounds) {
  if (w == nullptr || !w->isEnabled()) return false;
  tap(w, rig.clock);
  settle(rig, rounds);
  return true;
}

// Taps a field's input and types over its text into whatever holds the focus then.
inline bool typeInto(BootRig& rig, QLineEdit* input, const QString& text) {
  if (input == nullptr || !input->isVisible()) return false;
  QTest::mouseClick(input, Qt::LeftButton);
  settle(rig, 2);
  QWidget* focused = QApplication::focusWidget();
  if (focused == nullptr) return false;
  // What was there goes first, as a person selects it all and types over it.
  QTest::keyClick(focused, Qt::Key_A, Qt::ControlModifier);
  // Letters without a key of their own on the test's keyboard (Arabic) arrive as the text they type.
  for (const QChar c : text) {
    if (c.unicode() < 0x80) QTest::keyClick(focused, c.toLatin1());
    else QTest::sendKeyEvent(QTest::Click, focused, Qt::Key_unknown, QString(c), Qt::NoModifier);
  }
  settle(rig, 4);
  return true;
}

}  // namespace kavro::test::hands
