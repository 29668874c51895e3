#pragma once
// What a window shows a person, read as its text painters drew it: each text with the widget that
// painted it, whether it was cut, and whether it lies in sight (inside the window and every widget
// around it).

#include <gtest/gtest.h>

#include <QJsonObject>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

class QWidget;

namespace kavro::test {

struct ShownText {
  QString text;  // as painted, without direction marks, lines joined by spaces
  QString path;  // the object names from the window down to the painting widget, joined by "/"
  bool cut = false;
  bool inSight = false;
};

class Shown {
 public:
  // Paints `window` once (into nothing) and reads it.
  static Shown of(QWidget* window);
  // Renders `window` as renderScreen does (written out when screens are wanted), and reads it from
  // that paint.
  static Shown render(QWidget* window, const QString& name);

  // Passes when each of `texts` is part of a text painted whole and in sight (in any case: labels may
  // be painted in capitals), inside the widget whose object name is `within` when one is given; a
  // failure names what is missing, cut or out of sight, then everything the window shows.
  ::testing::AssertionResult whole(const QStringList& texts, const QString& within = {}) const;
  // The same for (widget name, text) pairs, each text a key of `words` or, when it is none, the text
  // itself.
  using Sees = std::vector<std::pair<const char*, const char*>>;
  ::testing::AssertionResult whole(const Sees& sees, const QJsonObject& words) const;
  // Passes when none of `texts` is part of a text in sight.
  ::testing::AssertionResult absent(const QStringList& texts) const;

  const QList<ShownText>& texts() const { return texts_; }
  QString describe() const;

 private:
  QList<ShownText> texts_;
};

}  // namespace kavro::test
