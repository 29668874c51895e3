/*
 * Builds and paints the foot of a sheet from one data struct. ItemSheetFooter::setData() stores
 * the struct and hands its parts down to the summary strip, the total, the stepper and the main
 * button; taps travel back through callbacks looked up in that stored struct at the moment of the
 * tap. The total builds a breakdown card on demand from the preview it last received. Two helpers
 * sit around the main button: one pulses and glows while it is ready, the other covers it and
 * catches taps while it is not. Painted parts measure their text with the same styles they paint
 * with, so sizes and drawing agree.
 */
#include "feature_items/item_sheet_footer.h"

#include <QBoxLayout>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

#include <cmath>

#include "app_core/core_access.h"
#include "core_bridge/uitext.h"
#include "design_system/button.h"
#include "design_system/chips.h"
#include "design_system/control_row.h"
#include "design_system/format.h"
#include "design_system/icons.h"
#include "design_system/theme.h"
#include "design_system/tokens/kavro_colors.h"
#include "design_system/tokens/kavro_elevation.h"
#include "design_system/tokens/kavro_type.h"
#include "design_system/touch.h"
#include "records/item_config_rules.h"
#include "state/widget_ref.h"
#include "toolkit/anchored_popover.h"
#include "toolkit/text_painter.h"
#include "toolkit/text_scaler.h"

namespace kavro {

namespace {

// WidgetRef takes a mutable widget, hence the cast. The text is looked up once per call, so a
// caller that keeps it keeps that wording until it asks again.
QString trOf(const QWidget* widget, const QString& key) {
  WidgetRef ref(const_cast<QWidget*>(widget), [] {});
  return trKey(*ref.read(bridgeProvider), key);
}

}  // namespace

// ---- the price breakdown -----------------------------------------------------------------------------

QList<BreakdownRow> breakdownRows(const LinePreviewView& preview, const QString& currency, const QString& locale,
                                  FunctionRef<QString(const QString&)> tr) {
  // Changes to the price (size, preview rows) are formatted with the signed flag; base, unit price
  // and total are plain amounts.
  const auto money = [&](qint64 minor, bool signedAmount) {
    return KavroFormat::money(minor, currency, locale, signedAmount);
  };
  // The title has to stay at index 0: measuring and painting pick the title style by position, not
  // by a flag in the row.
  QList<BreakdownRow> rows{{tr(QStringLiteral("order.price_breakdown")), {}, true, false},
                           {tr(QStringLiteral("order.price_base")), money(preview.baseMinor(), false)}};
  // The label is dereferenced without a check, so this relies on showsSizeRow() holding back when
  // the preview has no size label.
  if (config::showsSizeRow(preview)) rows.append({*preview.sizeLabel(), money(preview.sizeDeltaMinor(), true)});
  for (const LinePriceRowView& row : preview.rows()) rows.append({row.label(), money(row.amountMinor(), true)});
  rows.append({{}, {}, false, true});
  rows.append({tr(QStringLiteral("order.price_each")), money(preview.unitMinor(), false), true});
  // The translation carries a {count} placeholder; with a quantity of 3 it becomes "3", and the
  // amount beside it is the whole line's total.
  rows.append({tr(QStringLiteral("order.price_times"))
                   .replace(QStringLiteral("{count}"), QString::number(preview.qty())),
               money(preview.totalMinor(), false), true});
  return rows;
}

namespace {

constexpr qreal kCardPad = 16;
constexpr qreal kRowGap = 6;
constexpr qreal kAmountGap = 12;
constexpr qreal kDividerSpace = 4;

KavroTextStyle rowLabelStyle(bool strong) {
  return TextScaler::apply(styleWith(KavroType::bodySm(), {.weight = strong ? QFont::Bold : QFont::Normal}));
}
KavroTextStyle rowAmountStyle(bool strong) {
  return TextScaler::apply(styleWith(KavroType::money(), {.weight = strong ? QFont::ExtraBold : QFont::Medium}));
}
KavroTextStyle titleRowStyle() {
  return TextScaler::apply(styleWith(KavroType::title(), {.weight = QFont::Bold}));
}

struct RowGeometry {
  qreal amountWidth;
  qreal height;
};

// The amount is measured first on one line and the label wraps in what is left. In the card's
// inner width of 288, an amount 60 wide leaves 288 - 60 - 12 = 216 for the label; a row without an
// amount gives the label all 288. A divider is 4 + 1 + 4 = 9 high.
RowGeometry measureRow(const BreakdownRow& row, qreal width, bool title) {
  if (row.divider) return {0, 2 * kDividerSpace + 1};
  TextOptions one;
  one.direction = Qt::LeftToRight;
  const qreal amountWidth =
      row.amount.isEmpty() ? 0 : TextPainter::measure(row.amount, rowAmountStyle(row.strong), 1e6, one).size.width();
  TextOptions two;
  two.maxLines = 2;
  const KavroTextStyle style = title ? titleRowStyle() : rowLabelStyle(row.strong);
  // Kept at 1 or more so that a very wide amount can't hand the text measurement a zero or
  // negative width.
  const qreal labelWidth = std::max<qreal>(1, width - amountWidth - (amountWidth > 0 ? kAmountGap : 0));
  const qreal height = TextPainter::measure(row.label, style, labelWidth, two).size.height();
  // The amount's line may be taller than a one-line label, so the row takes the larger of the two.
  return {amountWidth, std::max(height, rowAmountStyle(row.strong).lineHeight())};
}

}  // namespace

// Left, top, right, bottom. The same margins are added in sizeHint(), taken off again in
// paintEvent() and passed to the popover's placement; the three must agree or the card shifts
// against the total.
const QMargins ItemPriceBreakdown::kShadowRoom{64, 40, 64, 96};

ItemPriceBreakdown::ItemPriceBreakdown(LinePreviewView preview, QString currency, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("item-price-breakdown"));
  KavroBridge& core = *WidgetRef(this, [] {}).read(bridgeProvider);
  // Rows are worked out once, here, so a card shows the preview it was built with and a later
  // preview needs a new card. The parent, when given, decides the locale.
  rows_ = breakdownRows(preview, currency, KavroFormat::localeOf(parent ? parent : this),
                        [&](const QString& key) { return trKey(core, key); });
  setAttribute(Qt::WA_TranslucentBackground);
}

qreal ItemPriceBreakdown::cardHeight() const {
  qreal h = 2 * kCardPad;
  for (int i = 0; i < rows_.size(); ++i)
    h += measureRow(rows_[i], kWidth - 2 * kCardPad, i == 0).height + (i ? kRowGap : 0);
  return h;
}

QSize ItemPriceBreakdown::sizeHint() const {
  // Rounded up, so a fractional text height doesn't cut into the bottom padding.
  return QSize(int(kWidth), int(std::ceil(cardHeight()))).grownBy(kShadowRoom);
}

void ItemPriceBreakdown::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const KavroColors& c = KavroColors::of(this);
  const QRectF card = QRectF(rect()).marginsRemoved(QMarginsF(kShadowRoom));
  for (const BoxShadow& s : KavroElevationX::shadows(KavroElevation::raised, KavroThemeManager::forWidget(this).isDark()))
    paintBoxShadow(p, card, 12, s);
  p.setPen(QPen(c.line, 1));
  p.setBrush(c.surface);
  // The half-unit inset centres the 1 wide pen inside the card's edge, so the outline is neither
  // cut nor blurred over two pixels.
  p.drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);

  const bool rtl = layoutDirection() == Qt::RightToLeft;
  const qreal inner = card.width() - 2 * kCardPad;
  qreal y = card.top() + kCardPad;
  for (int i = 0; i < rows_.size(); ++i) {
    const BreakdownRow& row = rows_[i];
    // Measured again with the width left after padding. At the hinted size this is the 288 that
    // cardHeight() used, so labels wrap the same way in both.
    const RowGeometry g = measureRow(row, inner, i == 0);
    if (i) y += kRowGap;
    if (row.divider) {
      p.fillRect(QRectF(card.left() + kCardPad, y + kDividerSpace, inner, 1), c.line);
      y += g.height;
      continue;
    }
    const QColor color = row.strong ? c.text : c.textSecondary;
    p.setPen(color);
    const qreal labelWidth = inner - g.amountWidth - (g.amountWidth > 0 ? kAmountGap : 0);
    // Right to left swaps the two columns. With the card from 64 to 384 and an amount 60 wide, the
    // label then starts at 384 - 16 - 216 = 152 and the amount at 80, which ends at 140 and leaves
    // the gap of 12.
    const qreal labelLeft = rtl ? card.right() - kCardPad - labelWidth : card.left() + kCardPad;
    TextOptions two;
    two.maxLines = 2;
    two.direction = layoutDirection();
    TextPainter::paint(p, QRectF(labelLeft, y, labelWidth, g.height), row.label,
                       i == 0 ? titleRowStyle() : rowLabelStyle(row.strong), two);
    if (!row.amount.isEmpty()) {
      TextOptions one;
      // Amounts keep left-to-right order even in a right-to-left layout, matching how measureRow()
      // measured them.
      one.direction = Qt::LeftToRight;
      const qreal amountLeft = rtl ? card.left() + kCardPad : card.right() - kCardPad - g.amountWidth;
      TextPainter::paint(p, QRectF(amountLeft, y, g.amountWidth, g.height), row.amount, rowAmountStyle(row.strong),
                         one);
    }
    y += g.height;
  }
}

// ---- the total ---------------------------------------------------------------------------------------

namespace {

constexpr Millis kTotalFade{220};

KavroTextStyle totalAmountStyle() {
  return TextScaler::apply(styleWith(KavroType::moneyLg(), {.size = 20, .weight = QFont::Black}));
}
KavroTextStyle totalLabelStyle() {
  return TextScaler::apply(styleWith(KavroType::body(), {.weight = QFont::Bold}));
}

}  // namespace

GrandTotalBlock::GrandTotalBlock(QWidget* parent) : QWidget(parent), fade_(AnimationController::Config{kTotalFade}) {
  // Starting at 1 means "no fade running": the first amount is painted in full.
  fade_.setValue(1);
  fade_.setMotionScope(this);
  connect(&fade_, &AnimationController::valueChanged, this, [this] { update(); });
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void GrandTotalBlock::setData(const QString& label, qint64 amountMinor, const QString& currency) {
  // The formatted text is compared, not the number, so a change of currency or locale also counts
  // as a new amount, while repeated equal data leaves a running fade alone.
  const QString amount = Money::format(amountMinor, currency, KavroFormat::localeOf(this));
  if (label == label_ && amount == amount_) return;
  label_ = label;
  if (amount != amount_) {
    // When an amount arrives during a fade, the text that was fading in becomes the outgoing one
    // and the fade starts over from 0; the older text is dropped at once.
    outgoing_ = amount_;
    amount_ = amount;
    // With no earlier text there is nothing to fade from, so the first amount appears at once.
    if (outgoing_.isEmpty()) {
      fade_.setValue(1);
    } else {
      fade_.setValue(0);
      fade_.animateTo(1, kTotalFade, curves::easeOut());
    }
  }
  setAccessibleName(label_ + QLatin1Char(' ') + amount_);
  updateGeometry();
  update();
}

QSize GrandTotalBlock::sizeHint() const {
  return {200, int(std::ceil(totalAmountStyle().lineHeight() + 20))};
}

void GrandTotalBlock::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const KavroColors& c = KavroColors::of(this);
  p.setPen(Qt::NoPen);
  p.setBrush(c.inkSoft);
  p.drawRoundedRect(QRectF(rect()), 12, 12);
  const bool rtl = layoutDirection() == Qt::RightToLeft;
  const QRectF inner = QRectF(rect()).adjusted(14, 0, -14, 0);
  TextOptions one;
  one.direction = Qt::LeftToRight;
  const KavroTextStyle amountStyle = totalAmountStyle();
  // The box fits the wider of the two texts, so both share a right edge while they cross. The
  // outgoing text is kept after the fade and still counts here, so the label's room doesn't jump
  // when the fade ends.
  const qreal amountWidth = std::max(TextPainter::measure(amount_, amountStyle, 1e6, one).size.width(),
                                     TextPainter::measure(outgoing_, amountStyle, 1e6, one).size.width());
  const QRectF amountBox(rtl ? inner.left() : inner.right() - amountWidth, inner.top(), amountWidth, inner.height());
  TextOptions amountOptions = one;
  amountOptions.alignment = Qt::AlignRight | Qt::AlignVCenter;
  const double t = curves::easeOut()(fade_.value());
  p.setPen(c.text);
  // The two opacities add up to 1: at t = 0.25 the old amount is painted at 0.75 and the new one
  // at 0.25.
  if (t < 1 && !outgoing_.isEmpty()) {
    p.setOpacity(1 - t);
    TextPainter::paint(p, amountBox, outgoing_, amountStyle, amountOptions);
  }
  p.setOpacity(t);
  TextPainter::paint(p, amountBox, amount_, amountStyle, amountOptions);
  // Back to full opacity, or the label painted next would fade along with the amount.
  p.setOpacity(1);
  // Held at 0 or more, since a long amount in a narrow footer could leave less than nothing for
  // the label.
  const qreal labelWidth = std::max<qreal>(0, inner.width() - amountWidth - 12);
  TextOptions label;
  label.direction = layoutDirection();
  TextPainter::paint(p, QRectF(rtl ? inner.right() - labelWidth : inner.left(), inner.top(), labelWidth, inner.height()),
                     label_, totalLabelStyle(), label);
}

TotalWithBreakdown::TotalWithBreakdown(QWidget* parent) : PaintedControl(parent), block_(new GrandTotalBlock(this)) {
  setObjectName(QStringLiteral("item-total"));
  auto* box = new QVBoxLayout(this);
  box->setContentsMargins(0, 0, 0, 0);
  box->addWidget(block_);
  // The block covers the whole control; letting the mouse through it is what makes presses reach
  // the control that owns the tap.
  block_->setAttribute(Qt::WA_TransparentForMouseEvents);
  popover_ = new AnchoredPopover(
      this,
      [this] {
        // Dereferences the preview, so the popover may open only while there is one. setData()
        // keeps to this by closing the popover and removing the tap when the preview goes.
        return new ItemPriceBreakdown(*preview_, currency_, this);
      },
      [this](const QRect& target, const QSize& host, const QSize& entry) {
        // The layout direction is read at each placement, so a change of direction after
        // construction is followed.
        return aboveEndCorner(8, layoutDirection(), ItemPriceBreakdown::kShadowRoom)(target, host, entry);
      });
}

TotalWithBreakdown::~TotalWithBreakdown() = default;

void TotalWithBreakdown::setData(std::optional<LinePreviewView> preview, QString currency, const QString& label,
                                 qint64 totalMinor) {
  preview_ = std::move(preview);
  currency_ = std::move(currency);
  // The block comes before the accessibility calls below, because the name they use is the one it
  // composes from label and amount.
  block_->setData(label, totalMinor, currency_);
  // Runs after preview_ has been replaced, so a card can't stay open over a total that no longer
  // has a breakdown.
  if (!preview_) popover_->close();
  if (preview_) markAccessibleButton(this, block_->accessibleName(), true);
  else unmarkAccessibleButton(this);
  setAccessibleName(block_->accessibleName());
  if (!preview_) {
    setOnTap(nullptr);
  } else if (!hasTap()) {
    setOnTap([this] {
      KavroHaptics::selection();
      popover_->toggle();
    });
  }
}

// ---- the summary strip -------------------------------------------------------------------------------

namespace {

constexpr qreal kStripHeight = 44;
constexpr qreal kPillInset = 4;

KavroTextStyle summaryStyle() {
  return TextScaler::apply(styleWith(KavroType::label(), {.weight = QFont::DemiBold}));
}

// The label half of a chip. It has 12 before the text and `endPad` after it: 4 when a remove
// button follows, else 12. A text 50 wide thus asks for 66 or 74.
class SummaryLabel : public PaintedControl {
 public:
  SummaryLabel(QString text, qreal endPad, QWidget* parent)
      : PaintedControl(parent), text_(std::move(text)), endPad_(endPad) {
    setFixedHeight(int(kStripHeight));
  }
  QSize sizeHint() const override {
    TextOptions one;
    const qreal w = TextPainter::measure(text_, summaryStyle(), 1e6, one).size.width();
    return {int(std::ceil(12 + w + endPad_)), int(kStripHeight)};
  }

 protected:
  void paintContent(QPainter& p) override {
    p.setPen(KavroColors::of(this).text);
    TextOptions one;
    one.direction = layoutDirection();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // In a right-to-left layout the end padding lies on the left, so the text starts at `endPad_`
    // instead of 12.
    TextPainter::paint(p, QRectF(rtl ? endPad_ : 12, 0, width() - 12 - endPad_, height()), text_, summaryStyle(), one);
  }

 private:
  QString text_;
  qreal endPad_;
};

class SummaryRemove : public PaintedControl {
 public:
  using PaintedControl::PaintedControl;
  QSize sizeHint() const override { return {44, int(kStripHeight)}; }

 protected:
  void paintContent(QPainter& p) override {
    // The 12 wide cross sits in the middle of the 44 by 44 tap area, with 16 on each side at the
    // hinted size.
    paintIconFor(this, p, QRectF(width() / 2.0 - 6, height() / 2.0 - 6, 12, 12), u"xmark",
                 KavroColors::of(this).textSecondary);
  }
};

}  // namespace

// `word` is borrowed for the constructor alone, so the tap handlers hold their own copies of its
// callbacks. A word without onTap gets a plain label with an accessible name but no button role;
// one without onRemove gets no second control, and removeButton() stays null.
SummaryChip::SummaryChip(const ItemSummaryWord& word, QWidget* parent) : QWidget(parent) {
  const LineSummaryPartView& part = word.part;
  setObjectName(QStringLiteral("item-summary-") + part.kind() + QLatin1Char('-') + part.ref());
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  label_ = new SummaryLabel(part.label(), word.onRemove ? 4 : 12, this);
  row->addWidget(label_);
  if (word.onTap) {
    label_->setOnTap([fn = word.onTap] {
      KavroHaptics::selection();
      fn();
    });
    markAccessibleButton(label_, part.label(), true);
  } else {
    label_->setAccessibleName(part.label());
  }
  if (word.onRemove) {
    remove_ = new SummaryRemove(this);
    remove_->setObjectName(QStringLiteral("item-summary-remove-") + part.ref());
    remove_->setOnTap([fn = word.onRemove] {
      KavroHaptics::selection();
      fn();
    });
    // The name of the part goes into the translated text, so a screen reader can tell one remove
    // button from the next.
    remove_->setAccessibleName(
        trOf(this, QStringLiteral("order.summary_remove")).replace(QStringLiteral("{name}"), part.label()));
    markAccessibleButton(remove_, remove_->accessibleName(), true);
    row->addWidget(remove_);
  }
  setFixedHeight(int(kStripHeight));
}

void SummaryChip::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const KavroColors& c = KavroColors::of(this);
  // The pill is drawn 4 in from top and bottom while the controls keep the full 44 for taps. With
  // the half-unit inset for the pen it is 44 - 8 - 1 = 35 high, so half of that rounds the ends
  // fully.
  const QRectF pill = QRectF(rect()).adjusted(0.5, kPillInset + 0.5, -0.5, -kPillInset - 0.5);
  p.setPen(QPen(c.line, 1));
  p.setBrush(c.surfaceSunken);
  p.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
}

ItemSummaryLine::ItemSummaryLine(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("item-summary"));
  setFixedHeight(int(kStripHeight));
  auto* box = new QVBoxLayout(this);
  box->setContentsMargins(0, 0, 0, 0);
  scroll_ = new QScrollArea(this);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setWidgetResizable(true);
  scroll_->viewport()->setAutoFillBackground(false);
  // Made without a parent; setWidget() below hands it to the scroll area, which then owns it.
  strip_ = new QWidget;
  row_ = new QHBoxLayout(strip_);
  row_->setContentsMargins(0, 0, 0, 0);
  row_->setSpacing(4);
  // This stretch stays the last item and takes the spare width, which keeps a few chips together
  // at the leading edge. setWords() inserts in front of it.
  row_->addStretch(1);
  scroll_->setWidget(strip_);
  // Has to follow setWidget(), which switches the strip's background filling on; before it, this
  // call would be undone and the strip would hide the footer's surface.
  strip_->setAutoFillBackground(false);
  box->addWidget(scroll_);
}

void ItemSummaryLine::setWords(QList<ItemSummaryWord> words) {
  // Deleted at once rather than later: each chip leaves the layout as it dies, so the stretch is
  // back at index 0 and the new chips can go in at 0, 1, 2 and so on.
  for (SummaryChip* chip : chips()) delete chip;
  words_ = std::move(words);
  for (int i = 0; i < words_.size(); ++i) row_->insertWidget(i, new SummaryChip(words_[i], strip_));
}

QList<SummaryChip*> ItemSummaryLine::chips() const {
  // Children come back in the order they were created, which setWords() makes the order of the
  // words.
  return strip_->findChildren<SummaryChip*>(Qt::FindDirectChildrenOnly);
}

// ---- the stepper and the main button -----------------------------------------------------------------

StepButton::StepButton(const QString& glyph, std::function<void()> onTap, QWidget* parent)
    : PaintedControl(parent), glyph_(glyph) {
  new TactileScale(this, true, 0.9);
  setFixedSize(44, 44);
  // The haptic pulse comes with each tap, even when no callback was given.
  setOnTap([fn = std::move(onTap)] {
    KavroHaptics::selection();
    if (fn) fn();
  });
  // Read by its sign (a glyph's name is no word of the person's language).
  markAccessibleButton(this, glyph == QLatin1String("minus") ? QStringLiteral("\u2212") : QStringLiteral("+"), true);
}

void StepButton::paintContent(QPainter& p) {
  const KavroColors& c = KavroColors::of(this);
  p.setPen(QPen(c.line, 1));
  p.setBrush(c.surfaceSunken);
  p.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
  paintIconFor(this, p, QRectF(14, 14, 16, 16), glyph_, c.text);
}

namespace {

constexpr Millis kPulse{600};
constexpr qreal kGlowRadius = 12;
constexpr qreal kGlowBlur = 12;
constexpr qreal kGlowSpread = 2;
constexpr int kGlowRoom = 20;

}  // namespace

// Paints the shadow around a box the size of the button. The widget reaches 20 past the button on
// each side, more than the blur of 12 and spread of 2 together, and the paint step takes those 20
// off again.
class AddEmphasis::Glow : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const BoxShadow shadow{withOpacity(KavroColors::of(this).ink, 0.35), QPointF(0, 0), kGlowBlur, kGlowSpread};
    paintBoxShadow(p, QRectF(rect()).adjusted(kGlowRoom, kGlowRoom, -kGlowRoom, -kGlowRoom), kGlowRadius, shadow);
  }
};

// The button must already have its parent here: the glow is created in that parent, and stacking
// it under the button works only between siblings. The emphasis itself belongs to the button and
// goes with it.
AddEmphasis::AddEmphasis(PaintedControl* child)
    : QObject(child), child_(child), t_(AnimationController::Config{kPulse}), glow_(new Glow(child->parentWidget())) {
  t_.setValue(1);
  t_.setMotionScope(child_);
  connect(&t_, &AnimationController::valueChanged, this, [this] { child_->setOuterScale(scale()); });
  glow_->setAttribute(Qt::WA_TransparentForMouseEvents);
  glow_->hide();
  child_->installEventFilter(this);
}

AddEmphasis::~AddEmphasis() {
  // The pointer is null if the shared parent has deleted the glow already, and deleting null does
  // nothing.
  delete glow_.data();
}

void AddEmphasis::setActive(bool active) {
  // Repeated calls with the same value are ignored, so refreshing the footer's data doesn't start
  // the pulse again.
  if (active == active_) return;
  active_ = active;
  t_.setValue(active ? 0 : 1);
  if (active) t_.animateTo(1, kPulse, curves::easeOut());
  // Set directly as well, so the scale is right even if the value above didn't change and sent no
  // signal: turning off after a finished pulse leaves it at 1.
  child_->setOuterScale(scale());
  placeGlow();
}

qreal AddEmphasis::scale() const {
  if (!active_) return 1;
  // A triangle over the run: 0 gives 1, 0.25 gives 1.02, 0.5 gives the peak of 1.04, and 1 is back
  // at 1.
  return 1 + 0.04 * (1 - std::abs(2 * t_.value() - 1));
}

bool AddEmphasis::glowShown() const {
  // Visibility is asked relative to the parent, so the answer also holds while the window itself
  // isn't shown.
  return glow_ && glow_->isVisibleTo(child_->parentWidget());
}

void AddEmphasis::placeGlow() {
  if (!glow_) return;
  // The glow is a sibling, so it doesn't hide, move or resize with the button by itself.
  // eventFilter() calls this for those events, and the order under the button is renewed each
  // time.
  glow_->setVisible(active_ && child_->isVisibleTo(child_->parentWidget()));
  glow_->setGeometry(child_->geometry().adjusted(-kGlowRoom, -kGlowRoom, kGlowRoom, kGlowRoom));
  glow_->stackUnder(child_);
}

bool AddEmphasis::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (watched == child_ && (type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show ||
                            type == QEvent::Hide))
    placeGlow();
  // False lets the button handle the event as usual; this filter just watches.
  return false;
}

// The area is a child of the button, so it moves and hides with it, but Qt doesn't resize children
// without a layout. Hence the event filter on the button and the first geometry set here.
DisabledTap::DisabledTap(QWidget* button, std::function<void()> onTap) : QWidget(button) {
  auto* press = new Pressable(this);
  press->onTap = [fn = std::move(onTap)] {
    KavroHaptics::selection();
    if (fn) fn();
  };
  button->installEventFilter(this);
  setGeometry(button->rect());
}

bool DisabledTap::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parent() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
  return false;
}

void DisabledTap::mousePressEvent(QMouseEvent* event) {
  // An accepted left press stops here instead of going on to the button, which is the parent.
  // Presses of other mouse buttons are ignored and do travel up.
  event->setAccepted(event->button() == Qt::LeftButton);
}

void DisabledTap::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
}

class ItemSheetFooter::Qty : public QWidget {
 public:
  using QWidget::QWidget;
  void setText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    update();
  }
  const QString& text() const { return text_; }
  QSize sizeHint() const override { return {40, 44}; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setPen(KavroColors::of(this).text);
    TextOptions one;
    one.alignment = Qt::AlignCenter;
    TextPainter::paint(p, QRectF(rect()), text_,
                       TextScaler::apply(styleWith(KavroType::h3(), {.size = 16, .weight = QFont::Bold})), one);
  }

 private:
  QString text_;
};

// The handlers built here capture `this` and look into data_ when tapped, so setData() can swap
// callbacks without wiring anything again. Each one checks for an empty callback first.
ItemSheetFooter::ItemSheetFooter(QWidget* parent) : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(new KavroHairline(false, this));
  auto* body = new QVBoxLayout;
  body->setContentsMargins(16, 8, 16, 12);
  body->setSpacing(8);
  column->addLayout(body);
  summary_ = new ItemSummaryLine(this);
  body->addWidget(summary_);
  total_ = new TotalWithBreakdown(this);
  body->addWidget(total_);
  noteSlot_ = new QWidget(this);
  auto* noteBox = new QVBoxLayout(noteSlot_);
  noteBox->setContentsMargins(0, 0, 0, 0);
  // A hidden slot takes no room in the column, not even the spacing of 8, so the footer has no
  // hole without a note.
  noteSlot_->hide();
  body->addWidget(noteSlot_);

  auto* row = new QHBoxLayout;
  row->setSpacing(0);
  body->addLayout(row);
  minus_ = new StepButton(QStringLiteral("minus"), [this] {
    if (data_.onMinus) data_.onMinus();
  }, this);
  row->addWidget(minus_);
  qty_ = new Qty(this);
  qty_->setMinimumWidth(40);
  row->addWidget(qty_);
  plus_ = new StepButton(QStringLiteral("plus"), [this] {
    if (data_.onPlus) data_.onPlus();
  }, this);
  row->addWidget(plus_);
  // The gap is a widget rather than layout spacing so that it can be hidden together with the
  // stepper; the main button then starts at the row's edge.
  qtyGap_ = new QWidget(this);
  qtyGap_->setFixedWidth(12);
  row->addWidget(qtyGap_);
  action_ = new KavroButton(QString(), [this] {
    if (data_.onAction) data_.onAction();
  }, KavroButtonVariant::primary, KavroButtonSize::regular, this);
  action_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  row->addWidget(action_, 1);
  emphasis_ = new AddEmphasis(action_);
  // Created after the button and hidden until setData() finds a reason to guide.
  guide_ = new DisabledTap(action_, [this] {
    if (data_.onDisabledTap) data_.onDisabledTap();
  });
  guide_->hide();
}

ItemSheetFooter::~ItemSheetFooter() = default;

// Stores the new data first, since the calls below and all later taps read from data_. The call
// replaces everything, so a field left at its default switches its part off or back to the
// default.
void ItemSheetFooter::setData(ItemSheetFooterData data) {
  data_ = std::move(data);
  summary_->setVisible(data_.summary.has_value());
  // Chips are rebuilt when a summary is given; without one the strip is hidden and keeps its old
  // chips.
  if (data_.summary) summary_->setWords(*data_.summary);
  total_->setData(data_.preview, data_.currency,
                  data_.totalLabel ? *data_.totalLabel : trOf(this, QStringLiteral("order.total")), data_.totalMinor);
  for (QWidget* w : {static_cast<QWidget*>(minus_), static_cast<QWidget*>(qty_), static_cast<QWidget*>(plus_), qtyGap_})
    w->setVisible(data_.showQty);
  qty_->setText(QString::number(data_.qty));
  action_->setLabel(data_.actionLabel);
  action_->setBusy(data_.busy);
  action_->setButtonEnabled(data_.ready);
  // An empty function is passed when no long press is wanted, so that the button isn't given a
  // handler that would do nothing.
  action_->setLongPressAction(data_.onActionLongPress
                                  ? std::function<void()>([this] {
                                      if (data_.onActionLongPress) data_.onActionLongPress();
                                    })
                                  : std::function<void()>());
  action_->setObjectName(data_.actionKey);
  // Guiding needs a callback and a button that is neither ready nor busy: while work is running, a
  // tap shouldn't send the person looking for missing choices.
  const bool guiding = data_.onDisabledTap && !data_.ready && !data_.busy;
  guide_->setVisible(guiding);
  if (guiding) guide_->raise();
  // Being busy ends the emphasis, so a button that is still ready afterwards becomes active anew
  // and pulses once more.
  emphasis_->setActive(data_.emphasize && data_.ready && !data_.busy);
}

// The footer owns the note: the held one is deleted first, so each call must bring a new widget or
// null, and the caller must not delete one it has handed over. Adding it to the layout moves it
// into the slot.
void ItemSheetFooter::setNote(QWidget* note) {
  delete note_;
  note_ = note;
  noteSlot_->setVisible(note_ != nullptr);
  if (note_) noteSlot_->layout()->addWidget(note_);
}

QString ItemSheetFooter::qtyText() const {
  return qty_->text();
}

void ItemSheetFooter::paintEvent(QPaintEvent*) {
  QPainter(this).fillRect(rect(), KavroColors::of(this).surface);
}

}  // namespace kavro
