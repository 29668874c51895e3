#pragma once
// Keys as a hardware keyboard of any layout sends them, one press and release a character, with the
// character's own key code: QTest's helpers know only ASCII keys (an Arabic layout sends its digits).

#include <QCoreApplication>
#include <QKeyEvent>
#include <QString>
#include <QWidget>

namespace kavro::test {

inline void typeKeys(QWidget* widget, const QString& text) {
  for (const QChar c : text) {
    const int key = c.toUpper().unicode();
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
    QCoreApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
    QCoreApplication::sendEvent(widget, &release);
  }
}

}  // namespace kavro::test
