#pragma once
// Small views many screens share: a glyph whose colour is a role of the theme in force (read when
// painted, so a theme switch needs no rebuild), a touch scroll, a busy tile, and the notice card (a
// glyph, then a title with lines below it).

#include <QColor>

#include "design_system/clipped_text.h"
#include "design_system/glyphs.h"
#include "design_system/tokens/kavro_colors.h"
#include "design_system/tokens/kavro_type.h"

class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace kavro {

class KavroCard;

// A glyph in a colour of the theme in force.
KavroGlyphIcon* roleGlyph(KavroGlyph glyph, qreal size, QColor KavroColors::*role);
void setRoleGlyph(KavroGlyphIcon* icon, KavroGlyph glyph, QColor KavroColors::*role);

// A column on `host` without margins, its children `spacing` apart.
QVBoxLayout* stretchedColumn(QWidget* host, int spacing);

// A scroll view of `content` for touch: vertical, no bars, no frame, the page's ground showing through.
QScrollArea* touchScroll(QWidget* content);

// A row's trailing part while it works: a spinner of 20 centred in a 44 by 44 box.
QWidget* busyTile();

// A card (fixed to its size hint by default) that takes the height its width needs, so wrapped lines
// are not cut.
void growsWithText(QWidget* card);

// A card with one row, 12 between glyph and text: the glyph (22), then a column 4 apart of the
// title (title style) and the lines given; `below` (may be null) under the row.
struct NoticeCardParts {
  KavroCard* card = nullptr;
  KavroGlyphIcon* glyph = nullptr;
  KavroRoleText* title = nullptr;
  QWidget* column = nullptr;  // add the lines below the title here
};
NoticeCardParts noticeCard(KavroGlyph glyph, QColor KavroColors::*glyphRole, QWidget* parent = nullptr);
void addNoticeLine(NoticeCardParts& parts, QWidget* line);

}  // namespace kavro
