#pragma once
// A text as it was painted, handed to the watcher of the thread when there is one: a test that audits
// whole screens learns from it what each widget drew and where, and the toast what a card shows under
// a place it weighs (for the one drawing it makes of that place). Otherwise none is installed, and
// painting then builds nothing of this.

#include <QList>
#include <QRectF>
#include <QString>

#include <functional>

class QPainter;

namespace kavro {

struct PaintedText {
  QString text;         // the whole text asked for
  QRectF box;           // the box it was given, in the painter's coordinates
  QList<QRectF> lines;  // each painted line: its advance across, the ascent and descent of its faces down
  bool cut = false;     // elided, or more lines than it may take
  bool rightToLeft = false;  // the paragraph runs right to left
};

class TextWatch {
 public:
  using Watcher = std::function<void(const QPainter&, const PaintedText&)>;
  // Installs `watcher` for this thread (an empty one removes it); returns the one it replaces.
  static Watcher set(Watcher watcher);
  static bool active();
  // Tells the watcher, if any; painters of their own text call it as TextPainter does.
  static void note(const QPainter& painter, const PaintedText& text);
};

}  // namespace kavro
