#pragma once
// What painted controls share: a content row (leading glyph or icon, a clipped label, a trailing
// text) laid out left to right and mirrored for right-to-left; how assistive technology sees a
// painted button is the toolkit's (accessible_control.h).

#include <QColor>
#include <QRectF>
#include <QString>

#include <optional>

#include "design_system/glyphs.h"
#include "design_system/tokens/kavro_type.h"
#include "toolkit/accessible_control.h"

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

}  // namespace kavro
