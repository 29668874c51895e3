/*
 * Small building blocks shared by the settings pages: layouts, the scroll area, navigation rows,
 * the sign-out block and a base page that finds its rows by name. Rows and the sign-out button are
 * created without texts and filled later, so a page can refill them in another language without
 * making them again.
 */
#include "feature_settings/page_pieces.h"

#include <QScrollArea>
#include <QVBoxLayout>

#include "app_core/language.h"
#include "core_bridge/uitext.h"
#include "design_system/cards.h"
#include "design_system/list_row.h"
#include "design_system/view_pieces.h"
#include "state/widget_ref.h"

namespace kavro {

// The layout is installed on the host, which must not have one yet.
QVBoxLayout* pageColumn(QWidget* host, int spacing) {
  auto* column = new QVBoxLayout(host);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(spacing);
  return column;
}

QWidget* pageScroll(QWidget* body) {
  auto* scroll = new QScrollArea();
  scroll->setFrameShape(QFrame::NoFrame);
  // Lets the body follow the viewport's width instead of staying at its own size. The scroll area
  // takes ownership of the body.
  scroll->setWidgetResizable(true);
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setWidget(body);
  return scroll;
}

QWidget* pageSection(KavroSectionHeader* header, QWidget* body) {
  auto* block = new QWidget();
  auto* column = pageColumn(block, 12);
  column->addWidget(header);
  column->addWidget(body);
  return block;
}

KavroListRow* pageNavRow(const char* name, KavroGlyph glyph, std::function<void()> onTap) {
  auto* row = new KavroListRow({.variant = KavroListRowVariant::nav, .glyph = glyph, .onTap = std::move(onTap)});
  row->setObjectName(QString::fromLatin1(name));
  return row;
}

void refillNavRow(KavroListRow* row, const QString& title, std::optional<QString> subtitle, QWidget* trailing) {
  // The new data replaces the old as a whole, so the glyph and the tap action are carried over
  // from the row; without that a refill would drop them.
  row->setData({.variant = KavroListRowVariant::nav,
                .title = title,
                .subtitle = std::move(subtitle),
                .glyph = row->data().glyph,
                .onTap = row->data().onTap,
                .trailing = trailing});
}

void followLocale(WidgetRef& ref, QWidget* page) {
  // Selects only the direction out of the locale state. Child widgets inherit it from the page
  // unless they set their own.
  const bool rtl = ref.select(localeProvider, [](const LocaleState& l) { return l.rtl; });
  page->setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
}

SignOutBlock::SignOutBlock(const QString& name, KavroButtonVariant variant, std::function<void()> onTap,
                           QWidget* parent)
    : QWidget(parent) {
  button_ = new KavroButton(QString(), std::move(onTap), variant);
  button_->setObjectName(name);
  button_->setGlyph(KavroGlyph::signOut);
  caption_ = new KavroRoleText(QString(), KavroType::bodySm(), &KavroColors::textMuted);
  caption_->setObjectName(name + QStringLiteral("_caption"));
  // Starts from the caption's current options so that only the alignment changes.
  TextOptions centred = caption_->label().options();
  centred.alignment = Qt::AlignHCenter | Qt::AlignVCenter;
  caption_->label().setOptions(centred);
  auto* column = pageColumn(this, 24);
  column->addWidget(button_);
  column->addWidget(caption_);
}

// Must run before the block is shown, as it supplies the texts. An open till disables the button
// and gives the reason twice, as the hold hint and as the caption; otherwise the hint is emptied
// and the caption hidden.
void SignOutBlock::setHeld(KavroBridge& core, bool tillOpen) {
  const QString held = trKey(core, QStringLiteral("settings.sign_out_shift_open"));
  button_->setLabel(trKey(core, QStringLiteral("settings.sign_out")));
  button_->setButtonEnabled(!tillOpen);
  button_->setHoldHint(tillOpen ? held : QString());
  caption_->setVisible(tillOpen);
  caption_->setText(held);
}

DeviceRowsPage::DeviceRowsPage(QString rowPrefix, QWidget* parent) : QWidget(parent), rowPrefix_(std::move(rowPrefix)) {}

// Reads through signOut_ without a check, so the block must have been built first; the same holds
// for the caption.
KavroButton* DeviceRowsPage::signOutButton() const {
  return signOut_->button();
}

KavroRoleText* DeviceRowsPage::signOutCaption() const {
  return signOut_->caption();
}

KavroListRow* DeviceRowsPage::row(const QString& name) const {
  // Searches all descendants for the prefixed object name, so prefix "x." and name "printer" find
  // "x.printer". The result is null when no such row exists.
  return findChild<KavroListRow*>(rowPrefix_ + name);
}

}  // namespace kavro
