/*
 * Reads back the text a window paints. While one paint runs, a watcher on the text painters notes
 * each text with its widget's path, whether it was cut and whether it lies in sight. Shown keeps
 * that list, and its checks search it without painting again, so a test that changes the window
 * needs a new Shown to see the change.
 */
#include "harness/shown.h"

#include <QImage>
#include <QPainter>
#include <QWidget>

#include "harness/screens.h"
#include "toolkit/text_watch.h"

namespace kavro::test {
namespace {

// Rounding in the shaper and the layouts: less than this past an edge is still in sight.
constexpr qreal kSlack = 1;

// Makes painted text comparable with plain words: "Table\nT3" becomes "Table T3", and invisible
// direction marks, which would break a substring match, go.
QString plain(QString text) {
  text.replace(QLatin1Char('\n'), QLatin1Char(' '));
  for (const char16_t mark : {u'\u2066', u'\u2067', u'\u2068', u'\u2069', u'\u200E', u'\u200F', u'\u061C'})
    text.remove(QChar(mark));
  return text;
}

// Unnamed widgets are skipped and the window's own name is left out: "pay" in an unnamed box in
// "bill" gives "bill/pay". Text the window paints itself has an empty path.
QString pathOf(const QWidget* w, const QWidget* window) {
  QStringList names;
  for (; w != nullptr && w != window; w = w->parentWidget())
    if (!w->objectName().isEmpty()) names.prepend(w->objectName());
  return names.join(QLatin1Char('/'));
}

// What of `w` the window shows: its box cut by every widget around it, in window coordinates.
QRectF sightOf(const QWidget* w, const QWidget* window) {
  QRectF sight(w->mapTo(window, QPoint(0, 0)), QSizeF(w->size()));
  // The window itself is the last to cut. The slack is added once after all the cuts, so it
  // doesn't grow with the nesting.
  for (const QWidget* p = w->parentWidget(); p != nullptr; p = p == window ? nullptr : p->parentWidget())
    sight &= QRectF(p->mapTo(window, QPoint(0, 0)), QSizeF(p->size()));
  return sight.adjusted(-kSlack, -kSlack, kSlack, kSlack);
}

// Runs `paint` with a watcher that keeps every text a widget of `window` paints on itself.
QList<ShownText> read(QWidget* window, const std::function<void()>& paint) {
  QList<ShownText> out;
  const TextWatch::Watcher before = TextWatch::set([&out, window](const QPainter& p, const PaintedText& t) {
    const auto* w = dynamic_cast<const QWidget*>(p.device());
    // Passes over text painted on anything but this window and its descendants, such as a pixmap.
    if (w == nullptr || (w != window && !window->isAncestorOf(w))) return;
    const QTransform m = p.worldTransform();
    const QRectF sight = sightOf(w, window);
    const QPointF origin = w->mapTo(window, QPoint(0, 0));
    bool inSight = !t.lines.isEmpty();
    // A line is in sight when all its length and the middle of its height are: a face's ascent and
    // descent may reach past a box that fits its letters.
    for (const QRectF& line : t.lines) {
      // Goes from the painter's coordinates to the widget's, then to the window's, where sightOf
      // measures.
      const QRectF r = m.mapRect(line).translated(origin);
      inSight = inSight && sight.contains(r.adjusted(0, r.height() / 4, 0, -r.height() / 4));
    }
    out << ShownText{plain(t.text), pathOf(w, window), t.cut, inSight};
  });
  paint();
  // The watcher refers to `out`, so the earlier one must be back before this function returns.
  TextWatch::set(before);
  return out;
}

}  // namespace

Shown Shown::of(QWidget* window) {
  Shown shown;
  shown.texts_ = read(window, [window] {
    // The picture is thrown away; it only gives the window something to paint on.
    QImage image(window->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    window->render(&image);
  });
  return shown;
}

Shown Shown::render(QWidget* window, const QString& name) {
  Shown shown;
  shown.texts_ = read(window, [window, &name] { renderScreen(window, name); });
  return shown;
}

::testing::AssertionResult Shown::whole(const QStringList& texts, const QString& within) const {
  QStringList faults;
  for (const QString& wanted : texts) {
    bool found = false;
    bool cut = false;
    bool hidden = false;
    for (const ShownText& t : texts_) {
      // The wanted words must lie within one painted text; words split between two texts are not
      // found.
      if (!t.text.contains(wanted, Qt::CaseInsensitive)) continue;
      // Compares whole names at any depth: "bill" matches "bill/pay" but not "bills/pay".
      if (!within.isEmpty() && !t.path.split(QLatin1Char('/')).contains(within)) continue;
      if (!t.cut && t.inSight) {
        found = true;
        break;
      }
      // Remembered only for the message, as a later copy may still be whole and in sight. When
      // copies fail in both ways, "is cut" is reported.
      cut = cut || t.cut;
      hidden = hidden || !t.inSight;
    }
    if (found) continue;
    faults << QStringLiteral("\"%1\" %2").arg(wanted, cut      ? QStringLiteral("is cut")
                                                      : hidden ? QStringLiteral("is out of sight")
                                                               : QStringLiteral("is not shown"));
  }
  if (faults.isEmpty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << faults.join(QStringLiteral("; ")).toStdString()
                                       << (within.isEmpty() ? "" : " in ") << within.toStdString() << "\n"
                                       << describe().toStdString();
}

::testing::AssertionResult Shown::whole(const Sees& sees, const QJsonObject& words) const {
  // Stops at the first pair that fails, whereas the list form above gathers every fault.
  for (const auto& [within, text] : sees) {
    ::testing::AssertionResult one =
        whole({words.value(QLatin1String(text)).toString(QString::fromUtf8(text))}, QString::fromLatin1(within));
    if (!one) return one;
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult Shown::absent(const QStringList& texts) const {
  // A cut text still counts as shown if it is in sight, but one partly outside its widgets does
  // not, because inSight asks for every line.
  QStringList seen;
  for (const QString& unwanted : texts)
    for (const ShownText& t : texts_)
      if (t.inSight && t.text.contains(unwanted, Qt::CaseInsensitive)) seen << QStringLiteral("\"%1\" in %2").arg(unwanted, t.path);
  if (seen.isEmpty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "shown: " << seen.join(QStringLiteral("; ")).toStdString() << "\n"
                                       << describe().toStdString();
}

QString Shown::describe() const {
  QString out = QStringLiteral("the window shows:");
  for (const ShownText& t : texts_)
    out += QStringLiteral("\n  \"%1\" in %2%3%4")
               .arg(t.text, t.path.isEmpty() ? QStringLiteral("(unnamed)") : t.path,
                    t.cut ? QStringLiteral(", cut") : QString(), t.inSight ? QString() : QStringLiteral(", out of sight"));
  return out;
}

}  // namespace kavro::test
