#pragma once
// What painted controls share: a content row (leading glyph or icon, a clipped label, a trailing
// text) laid out left to right and mirrored for right-to-left, and how assistive technology sees a
// painted button.

#include <QColor>
#include <QRectF>
#include <QString>

#include <optional>

class QAccessibleInterface;
class QObject;

#include "design_system/glyphs.h"
#include "design_system/tokens/kavro_type.h"

class QPainter;
class QWidget;

namespace kavro {

class ClippedLabel;

struct ControlRow {
  std::optional<KavroGlyph> glyph;
  QString iconName;  // used only without a glyph
  qreal iconSize = 20;
  ClippedLabel* label = nullptr;  // none, or an empty text: no label
  QString trailing;
  const KavroTextStyle* trailingStyle = nullptr;
  bool trailingLeftToRight = false;  // figures stay left to right in Arabic
  qreal gap = 8;

  // A glyph and a label, nothing after them.
  static ControlRow of(std::optional<KavroGlyph> glyph, qreal iconSize, const ClippedLabel* label, qreal gap);

  bool hasLeading() const;
  bool hasLabel() const;
  // The width of every piece at its natural size, with the gaps between them.
  qreal naturalWidth() const;
  // Paints inside `inner` (the box less its padding): centred, or with `spread` the trailing piece at
  // the end; the label gives way when the pieces do not fit.
  void paint(QPainter& painter, const QWidget* host, const QRectF& inner, const QColor& content,
             bool spread) const;
};

// Marks a painted control as a button for assistive technology: named by its accessible name, else
// `label`; disabled unless `interactive`; checkable and checked when `selected` is given; expandable
// and expanded when `expanded` is given.
void markAccessibleButton(QWidget* widget, const QString& label, bool interactive,
                          std::optional<bool> selected = std::nullopt,
                          std::optional<bool> expanded = std::nullopt);
// Undoes the mark: the widget is announced by its accessible name alone (an inert banner).
void unmarkAccessibleButton(QWidget* widget);

// The object's accessible interface, or null; never a dead one. Qt's cache can keep an interface whose
// object is gone (made while it was being destroyed), and hands it out for a later object at the same
// address: that one is dropped from the cache, and the address then has no interface.
QAccessibleInterface* accessibleInterfaceOf(QObject* object);
// The name a marked control is announced by: its accessible name, else the label it was marked with.
QString accessibleLabelOf(const QWidget* widget);

}  // namespace kavro
