/*
 * Builds small widgets and layouts that screens assemble into larger views. Glyphs and titles
 * receive a pointer to a palette member instead of a finished colour. The notice card is made
 * first, and its returned parts let the caller add lines or change the glyph afterwards. The
 * glyph, scroll and busy tile helpers set no parent, so the caller has to place their results.
 */
#include "design_system/view_pieces.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

#include "design_system/cards.h"
#include "design_system/spinner.h"
#include "toolkit/empty_layout.h"

namespace kavro {

KavroGlyphIcon* roleGlyph(KavroGlyph glyph, qreal size, QColor KavroColors::*role) {
  auto* icon = new KavroGlyphIcon(glyph, size);
  icon->setColorRole(role);
  return icon;
}

void setRoleGlyph(KavroGlyphIcon* icon, KavroGlyph glyph, QColor KavroColors::*role) {
  icon->setGlyph(glyph);
  icon->setColorRole(role);
}

void growsWithText(QWidget* card) {
  // Minimum makes the hinted height a floor the layout may exceed but not squeeze, and the
  // height-for-width flag lets that height follow the width.
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Minimum);
  policy.setHeightForWidth(true);
  card->setSizePolicy(policy);
}

NoticeCardParts noticeCard(KavroGlyph glyph, QColor KavroColors::*glyphRole, QWidget* parent) {
  NoticeCardParts parts;
  auto* row = new QWidget;
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(12);
  parts.glyph = roleGlyph(glyph, 22, glyphRole);
  line->addWidget(parts.glyph, 0, Qt::AlignTop);
  parts.column = new QWidget;
  auto* column = new QVBoxLayout(parts.column);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);
  parts.title = new KavroRoleText(QString(), KavroType::title(), &KavroColors::text);
  column->addWidget(parts.title);
  // The stretch of 1 gives the column the width the glyph leaves.
  line->addWidget(parts.column, 1);
  parts.card = new KavroCard(QList<QWidget*>{row}, 12, parent);
  growsWithText(parts.card);
  return parts;
}

void addNoticeLine(NoticeCardParts& parts, QWidget* line) {
  // The cast relies on noticeCard having put a QVBoxLayout on the column; `parts` must come from
  // there.
  static_cast<QVBoxLayout*>(parts.column->layout())->addWidget(line);
}

QVBoxLayout* stretchedColumn(QWidget* host, int spacing) {
  auto* column = new QVBoxLayout(host);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(spacing);
  return column;
}

QScrollArea* touchScroll(QWidget* content) {
  auto* scroll = new QScrollArea;
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->viewport()->setAutoFillBackground(false);
  // The scroll area takes ownership of `content`, and being resizable it fits the content to the
  // viewport.
  scroll->setWidget(content);
  return scroll;
}

QWidget* busyTile() {
  auto* box = new QWidget;
  box->setFixedSize(44, 44);
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(new KavroSpinner(20), 0, Qt::AlignCenter);
  return box;
}

}  // namespace kavro
