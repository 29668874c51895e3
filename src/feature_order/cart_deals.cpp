/*
 * Shows the deal a cart could take and the deals already applied to it. Both widgets follow the
 * same path: the constructor lays out empty children, whenPlaced sets wired_ and triggers the
 * first rebuild, and rebuild fills in texts, colours and object names from the stored deal. Later
 * changes arrive through the setter, a palette change or the WidgetRef callback, and end in the
 * same rebuild. The setter and the palette handler skip it until wired_ is set, because the first
 * rebuild will use the latest stored values anyway.
 */
#include "feature_order/cart_deals.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "app_core/core_access.h"
#include "core_bridge/uitext.h"
#include "design_system/button.h"
#include "design_system/chips.h"
#include "design_system/clipped_text.h"
#include "design_system/format.h"
#include "design_system/glyphs.h"
#include "design_system/money.h"
#include "design_system/tokens/kavro_colors.h"
#include "design_system/tokens/kavro_type.h"
#include "state/wiring.h"

namespace kavro {

namespace {

constexpr qreal kBannerRadius = 12;

// Fills the {deal} placeholder after translation, so each language can put the name where its
// sentence needs it.
QString withDeal(KavroBridge& core, const char* key, const QString& deal) {
  return trKey(core, QString::fromLatin1(key)).replace(QStringLiteral("{deal}"), deal);
}

}  // namespace

// ---- the suggestion --------------------------------------------------------------------------------

DealSuggestionBanner::DealSuggestionBanner(DealSuggestion suggestion, QString currency, std::function<void()> onApply,
                                           QWidget* parent)
    : QWidget(parent), ref_(this, [this] { rebuild(); }), suggestion_(std::move(suggestion)),
      currency_(std::move(currency)) {
  // Set before the first rebuild, so the widget can be found by its deal id at once; the apply
  // button gets its own name only in rebuild.
  setObjectName(QStringLiteral("deal-suggest-") + suggestion_.dealId());
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(12, 10, 12, 10);
  row->setSpacing(10);
  auto* check = new KavroGlyphIcon(KavroGlyph::checkCircle, 20, this);
  check->setColorRole(&KavroColors::success);
  row->addWidget(check, 0, Qt::AlignVCenter);
  auto* words = new QVBoxLayout;
  words->setSpacing(2);
  title_ = new KavroClippedText(QString(), KavroType::label(), this);
  title_->label().setOptions({2, Qt::AlignLeading | Qt::AlignVCenter, Qt::LayoutDirectionAuto});
  saving_ = new KavroClippedText(QString(), KavroType::bodySm(), this);
  words->addWidget(title_);
  words->addWidget(saving_);
  row->addLayout(words, 1);
  apply_ = new KavroButton(QString(), std::move(onApply), KavroButtonVariant::primary, KavroButtonSize::compact, this);
  row->addWidget(apply_, 0, Qt::AlignVCenter);
  // wired_ goes first, so that a palette change or a new suggestion arriving from now on is no
  // longer skipped. rebuildNow then fills the empty title, saving line and button.
  whenPlaced(this, [this] {
    wired_ = true;
    ref_.rebuildNow();
  });
}

bool DealSuggestionBanner::event(QEvent* event) {
  // The label colours are set as fixed values in rebuild and would keep the old theme without
  // this. The event still goes on to QWidget.
  if (event->type() == QEvent::PaletteChange && wired_) rebuild();
  return QWidget::event(event);
}

// Lets one banner be reused for another deal. The apply action stays the one given to the
// constructor, so it has to suit whichever suggestion is shown.
void DealSuggestionBanner::setSuggestion(const DealSuggestion& suggestion, const QString& currency) {
  suggestion_ = suggestion;
  currency_ = currency;
  setObjectName(QStringLiteral("deal-suggest-") + suggestion_.dealId());
  if (wired_) rebuild();
}

// Reads what the label shows, so it is empty until the first rebuild.
QString DealSuggestionBanner::savingText() const {
  return saving_->label().text();
}

void DealSuggestionBanner::rebuild() {
  const std::shared_ptr<KavroBridge> core = bridge(ref_);
  const KavroColors& colors = KavroColors::of(this);
  title_->setText(withDeal(*core, "deal.qualifies", suggestion_.dealName()));
  title_->setColor(colors.text);
  QString saving = trKey(*core, QStringLiteral("deal.save"))
                       .replace(QStringLiteral("{amount}"),
                                Money::format(suggestion_.savingMinor(), currency_, KavroFormat::localeOf(this)));
  // A count of 1 shows the saving alone; a count of 2 adds " · " and the count text after it.
  if (suggestion_.count() > 1) saving += QStringLiteral(" · ") + suggestion_.countText();
  saving_->setText(saving);
  saving_->setColor(colors.textSecondary);
  apply_->setLabel(trKey(*core, QStringLiteral("deal.apply")));
  apply_->setObjectName(QStringLiteral("deal-apply-") + suggestion_.dealId());
  // Repaints the background and border too, since paintEvent takes its colours from the current
  // theme.
  update();
}

void DealSuggestionBanner::paintEvent(QPaintEvent*) {
  const KavroColors& colors = KavroColors::of(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(colors.success, 1));
  p.setBrush(colors.successSoft);
  // The inset of 0.5 keeps the one-pixel border within the widget's edges.
  p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kBannerRadius, kBannerRadius);
}

// ---- the applied deal ------------------------------------------------------------------------------

AppliedDealRow::AppliedDealRow(AppliedDealView deal, QString currency, std::function<void()> onRemove, QWidget* parent)
    : QWidget(parent), ref_(this, [this] { rebuild(); }), deal_(std::move(deal)), currency_(std::move(currency)) {
  setObjectName(QStringLiteral("deal-applied-") + deal_.dealId());
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 4, 0, 4);
  row->setSpacing(8);
  tag_ = new KavroTag(QString(), KavroTone::success, this);
  row->addWidget(tag_, 0, Qt::AlignVCenter);
  text_ = new KavroClippedText(QString(), KavroType::bodySm(), this);
  row->addWidget(text_, 1, Qt::AlignVCenter);
  saving_ = new MoneyText({}, this);
  saving_->setObjectName(QStringLiteral("deal-saving"));
  row->addWidget(saving_, 0, Qt::AlignVCenter);
  remove_ = new KavroGlyphTile(KavroGlyph::close, std::move(onRemove), KavroButtonSize::compact, this);
  remove_->setDense(true);
  row->addWidget(remove_, 0, Qt::AlignVCenter);
  // Same order as in the banner: mark as wired, then fill the tag, text, amount and tooltip for
  // the first time.
  whenPlaced(this, [this] {
    wired_ = true;
    ref_.rebuildNow();
  });
}

bool AppliedDealRow::event(QEvent* event) {
  // The text and the amount hold colours picked in rebuild, so a theme change has to pick them
  // again.
  if (event->type() == QEvent::PaletteChange && wired_) rebuild();
  return QWidget::event(event);
}

// Swaps the deal in place and renames the row to match. The remove action is not replaced, so it
// must not be tied to a deal the row no longer shows.
void AppliedDealRow::setDeal(const AppliedDealView& deal, const QString& currency) {
  deal_ = deal;
  currency_ = currency;
  setObjectName(QStringLiteral("deal-applied-") + deal_.dealId());
  if (wired_) rebuild();
}

void AppliedDealRow::rebuild() {
  const std::shared_ptr<KavroBridge> core = bridge(ref_);
  const KavroColors& colors = KavroColors::of(this);
  tag_->setLabel(trKey(*core, QStringLiteral("deal.badge")));
  text_->setText(withDeal(*core, "deal.applied", deal_.name()));
  text_->setColor(colors.text);
  // The discount is negated for display: a discountMinor of 250 is shown as an amount of -250
  // minor units, in the success colour.
  saving_->setLook({.amount = -deal_.discountMinor(), .currency = currency_, .signedAmount = true,
                    .color = colors.success});
  const QString remove = trKey(*core, QStringLiteral("deal.remove"));
  // The remove button shows only a glyph, so the tooltip carries its wording.
  remove_->setTooltip(remove);
  remove_->setObjectName(QStringLiteral("deal-remove-") + deal_.dealId());
}

}  // namespace kavro
