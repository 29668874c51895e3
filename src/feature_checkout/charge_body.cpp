/*
 * Turns a checkout state and a charge target into the texts and widgets of a payment page: the
 * header, the total, the received and change readout, and the cash entry. The widgets are built
 * with empty texts, then filled by `update`, which reads the state and stores what painting needs.
 * Amounts are integers in minor units. Cash input leaves through the callbacks given to
 * CashSection, and the tiles and readouts follow when the caller runs `update` again with the new
 * state.
 */
#include "feature_checkout/charge_body.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

#include "design_system/amount_field.h"
#include "design_system/cards.h"
#include "design_system/chips.h"
#include "design_system/control_row.h"
#include "design_system/field.h"
#include "design_system/format.h"
#include "design_system/glyphs.h"
#include "design_system/money.h"
#include "design_system/spinner.h"
#include "design_system/tokens/kavro_colors.h"
#include "design_system/tokens/kavro_type.h"
#include "design_system/tokens/motion.h"
#include "design_system/touch.h"
#include "records/incoming_rules.h"
#include "toolkit/animation_controller.h"
#include "toolkit/direction.h"
#include "toolkit/text_painter.h"
#include "toolkit/bidi_text.h"

namespace kavro {

namespace {

const QString kDot = QStringLiteral(" \u00b7 ");
const QString kDash = QStringLiteral("\u2014");

QString amountText(qint64 minor) { return KavroFormat::ltr(Money::format(minor)); }

// "−" and the amount, as a discount reads.
QString minusAmount(qint64 minor) { return QString(KavroFormat::kMinus) + amountText(minor); }

}  // namespace

ChargeHeaderParts chargeHeaderParts(const ChargeTarget& target, const Translate& translate) {
  ChargeHeaderParts parts;
  if (target.cart()) {
    parts.plain = translate(QStringLiteral("charge.takeaway"));
  } else if (const BillChargeTarget* bill = target.bill()) {
    const std::optional<QString>& reference = bill->ticket.ref();
    // The label wins over the reference. With label "T4" and reference "102" the strong part is
    // "T4" and the subtitle names the bill with 102; with the reference alone, 102 becomes the
    // strong part and the subtitle is the guest's name. With neither, the strong part stays empty.
    parts.strong = bill->label ? *bill->label : reference ? bidi::ltr(*reference) : QString();
    if (bill->label && reference) {
      parts.subtitle = translate(QStringLiteral("charge.bill")) + QLatin1Char(' ') + bidi::ltr(*reference);
    } else {
      parts.subtitle = bill->ticket.guestName().value_or(QString());
    }
  } else if (const OnlineChargeTarget* online = target.online()) {
    parts.strong = delivery::chargeTitle(online->order);
    // Empty details are left out before joining, so the separator never stands at an end or twice
    // in a row: a name and a phone without a fulfilment give "name · phone".
    QStringList line;
    const DeliveryOrderView& order = online->order;
    if (!order.customerName().isEmpty()) line << bidi::isolate(order.customerName());
    if (!order.customerPhone().isEmpty()) line << bidi::ltr(order.customerPhone());
    if (!order.fulfilment().isEmpty()) {
      // The translation key is built from the order's own fulfilment value, so a new value needs
      // its own "delivery." entry; an empty translation is skipped.
      const QString kind = translate(QStringLiteral("delivery.") + order.fulfilment());
      if (!kind.isEmpty()) line << kind;
    }
    parts.subtitle = line.join(kDot);
  }
  return parts;
}

// Collects the pieces of the line under the total, in reading order: staff cover first, then
// subtotal, discount, service charge, delivery fee and tax. Amounts of zero are left out, except
// the staff cover and the subtotal, which appear whenever their branch is reached. The caller
// joins the pieces, so none carries a separator.
QStringList chargeHintParts(const CheckoutState& state, const std::optional<CartStaffSummary>& staff,
                            const Translate& translate) {
  QStringList parts;
  if (state.target && state.target->cart() && staff) {
    parts << translate(QStringLiteral("staff_pool.badge")) + QLatin1Char(' ') + minusAmount(staff->coveredMinor());
    if (staff->extrasMinor() > 0)
      parts << translate(QStringLiteral("staff_pool.line_extras")) + QLatin1Char(' ') + amountText(staff->extrasMinor());
  }
  const CheckoutSummary& s = state.summary;
  // In this case the breakdown is skipped. The hint appears if a service charge applies or tax is
  // not yet in the prices; with a rate of 0 and inclusive tax nothing is added, and the list holds
  // at most the staff pieces.
  if (state.tender.subtotalOnly()) {
    if (state.serviceChargeRate > 0 || !state.taxInclusive) parts << translate(QStringLiteral("charge.subtotal_hint"));
    return parts;
  }
  parts << translate(QStringLiteral("order.subtotal")) + QLatin1Char(' ') + amountText(s.subtotalMinor);
  if (s.discountMinor > 0)
    parts << translate(QStringLiteral("order.discount")) + QLatin1Char(' ') + minusAmount(s.discountMinor);
  if (s.serviceChargeMinor > 0)
    parts << translate(QStringLiteral("order.service_charge")) + QLatin1Char(' ') + amountText(s.serviceChargeMinor);
  if (s.deliveryFeeMinor > 0)
    parts << translate(QStringLiteral("receipt.delivery_fee")) + QLatin1Char(' ') + amountText(s.deliveryFeeMinor);
  // Inclusive tax is already part of the prices and is shown as a plain amount, while tax on top
  // gets a plus sign before it. A rate of 0 drops the percentage but keeps the amount.
  if (s.taxMinor > 0) {
    const QString rate =
        state.taxRate > 0 ? QLatin1Char(' ') + Money::ratePercent(state.taxRate) + QLatin1Char('%') : QString();
    if (state.taxInclusive) {
      parts << translate(QStringLiteral("charge.vat_included")) + rate + QLatin1Char(' ') + amountText(s.taxMinor);
    } else {
      parts << translate(QStringLiteral("order.tax")) + rate + QStringLiteral(" +") + amountText(s.taxMinor);
    }
  }
  return parts;
}

// Gives the translation key that explains why charging is blocked, or an empty string when there
// is nothing to explain: while charging, while loading, or when nothing blocks.
QString chargeReasonKey(const CheckoutState& state) {
  switch (state.block()) {
    case ChargeBlock::noTill:
      return QStringLiteral("waiter.need_shift");
    case ChargeBlock::noMethods:
      return QStringLiteral("charge.no_methods");
    case ChargeBlock::needTender:
      // Split mode is tested before cash, so a split bill gets the split reason even when the
      // chosen method is cash.
      if (state.splitMode) return QStringLiteral("charge.reason_split");
      if (state.isCash()) return QStringLiteral("charge.reason_cash");
      return QStringLiteral("charge.reason_method");
    // These values are listed instead of using a default, so a compiler can warn when ChargeBlock
    // gains a value that has no reason here.
    case ChargeBlock::charging:
    case ChargeBlock::loading:
    case ChargeBlock::none:
      break;
  }
  return {};
}

// ---- the header ----------------------------------------------------------------------------------

// One line: the title, then the target's plain part and its strong part in the money style, laid out
// left to right inside the line so that codes keep their order in right-to-left text.
class ChargeHeader::Title : public QWidget {
 public:
  explicit Title(QWidget* parent) : QWidget(parent), lead_(this), strong_(this) {
    lead_.setStyle(styleWith(KavroType::h3(), {.weight = QFont::Bold}));
    strong_.setStyle(KavroType::moneyLg());
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  }
  void set(const QString& lead, const QString& strong) {
    lead_.setText(lead);
    // An empty strong part is stored as it is and not wrapped, because paintEvent tells by its
    // emptiness whether to draw it.
    strong_.setText(strong.isEmpty() ? QString() : KavroFormat::ltr(strong));
    update();
  }
  QString text() const { return lead_.text() + strong_.text(); }
  QSize sizeHint() const override { return QSize(200, 32); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setPen(KavroColors::of(this).text);
    const TextOptions options{.maxLines = 1, .alignment = Qt::AlignLeading | Qt::AlignVCenter,
                              .direction = layoutDirection()};
    lead_.setOptions(options);
    strong_.setOptions({.maxLines = 1, .alignment = Qt::AlignLeading | Qt::AlignVCenter,
                        .direction = Qt::LeftToRight});
    const qreal w = width();
    // The lead gets its measured width plus 1 against rounding, at most the whole line, and the
    // strong part gets the rest. In a line of 300 with a lead measuring 120, the lead box is 121
    // wide and the strong part has 179.
    const qreal leadWidth = std::min(w, lead_.measure(w).size.width() + 1);
    // Boxes are worked out as for left-to-right and passed through mirrorRect, so one calculation
    // serves both layout directions.
    lead_.paint(p, mirrorRect(this, QRectF(0, 0, leadWidth, height())));
    if (!strong_.text().isEmpty()) {
      const qreal room = std::max<qreal>(0, w - leadWidth);
      strong_.paint(p, mirrorRect(this, QRectF(leadWidth, 0, room, height())));
    }
  }

 private:
  ClippedLabel lead_;
  ClippedLabel strong_;
};

ChargeHeader::ChargeHeader(std::function<void()> onClose, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("charge.header"));
  title_ = new Title(this);
  subtitle_ = new KavroRoleText(QString(), KavroType::bodySm(), &KavroColors::textMuted, 1, this);
  close_ = new KavroGlyphTile(KavroGlyph::close, std::move(onClose), KavroButtonSize::compact, this);
  close_->setObjectName(QStringLiteral("charge.close"));
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  texts->addWidget(title_);
  texts->addWidget(subtitle_);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(20, 14, 14, 12);
  row->setSpacing(12);
  row->addLayout(texts, 1);
  row->addWidget(close_, 0, Qt::AlignVCenter);
}

void ChargeHeader::update(const ChargeTarget& target, const Translate& translate, bool closeEnabled) {
  parts_ = chargeHeaderParts(target, translate);
  QString lead = translate(QStringLiteral("charge.title")) + kDot;
  // The plain part joins the lead's text and style, while the strong part is painted separately.
  // chargeHeaderParts fills at most one of them; the joining space is for parts that carry both.
  if (!parts_.plain.isEmpty()) lead += parts_.plain + (parts_.strong.isEmpty() ? QString() : QStringLiteral(" "));
  title_->set(lead, parts_.strong);
  subtitle_->setText(parts_.subtitle);
  // Hidden when empty, so the layout keeps no line or spacing for it and the title is centred
  // against the close tile.
  subtitle_->setVisible(!parts_.subtitle.isEmpty());
  close_->setTooltip(translate(QStringLiteral("common.cancel")));
  close_->setTileEnabled(closeEnabled);
}

QString ChargeHeader::titleText() const { return title_->text(); }

// ---- the hero ------------------------------------------------------------------------------------

ChargeHero::ChargeHero(bool tablet, QWidget* parent) : QWidget(parent), tablet_(tablet) {
  setObjectName(QStringLiteral("charge.hero"));
  eyebrow_ = new KavroRoleText(QString(), KavroType::label(), &KavroColors::textMuted, 1, this);
  total_ = new AnimatedMoneyText({}, this);
  total_->setObjectName(QStringLiteral("charge.total"));
  total_->setAlignment(Qt::AlignCenter);
  hint_ = new KavroRoleText(QString(), KavroType::bodySm(), &KavroColors::textMuted, 3, this);
  hint_->setObjectName(QStringLiteral("charge.hint"));
  hint_->label().setOptions({.maxLines = 3, .alignment = Qt::AlignCenter});
  eyebrow_->label().setOptions({.maxLines = 1, .alignment = Qt::AlignCenter});
  auto* column = new QVBoxLayout(this);
  // The tablet's wider padding leaves room inside the card box that paintEvent draws; the phone
  // has no box and needs less.
  const int pad = tablet ? 20 : 8;
  column->setContentsMargins(pad, pad, pad, pad);
  column->setSpacing(6);
  column->addWidget(eyebrow_);
  column->addWidget(total_);
  column->addWidget(hint_);
}

void ChargeHero::update(const CheckoutState& state, const QStringList& hintParts, const Translate& translate) {
  const QString caption = translate(state.tender.labelKey());
  eyebrow_->setText(caption.toUpper());
  // The look takes a pointer to its style, so the two adapted styles are statics that outlive this
  // call; they are also built just once.
  static const KavroTextStyle tabletStyle = styleWith(KavroType::moneyDisplay(), {.size = 44});
  static const KavroTextStyle phoneStyle = styleWith(KavroType::moneyDisplay(), {.size = 34});
  total_->setLook({.amount = state.summary.totalMinor, .currency = state.currency, .signedAmount = false,
                   .split = false, .style = tablet_ ? &tabletStyle : &phoneStyle, .color = std::nullopt});
  // The amount is painted: a screen reader hears it with its caption, in the caption's case.
  total_->setAccessibleName(caption + QLatin1Char(' ') + MoneyLayout(total_->look(), KavroFormat::localeOf(total_)).text());
  total_->setMinimumHeight(tablet_ ? 56 : 44);
  hint_->setText(hintParts.join(kDot));
  hint_->setVisible(!hintParts.isEmpty());
}


void ChargeHero::paintEvent(QPaintEvent*) {
  if (!tablet_) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  paintCardBox(p, QRectF(rect()), KavroColors::of(this));
}

// ---- the readout ---------------------------------------------------------------------------------

ChargeReadout::ChargeReadout(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("charge.readout"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 12, 16, 12);
  column->setSpacing(10);
  // Builds one row and stores its widgets through the pointer references, so both rows share one
  // recipe. The amount and the dash sit side by side in the layout, and `update` shows one of them
  // at a time. The label's stretch pushes them to the trailing end.
  auto makeRow = [&](KavroRoleText*& label, AnimatedMoneyText*& amount, KavroRoleText*& dash) {
    auto* row = new QHBoxLayout;
    label = new KavroRoleText(QString(), KavroType::label(), &KavroColors::textMuted, 1, this);
    amount = new AnimatedMoneyText({}, this);
    amount->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    dash = new KavroRoleText(kDash, KavroType::moneyMd(), &KavroColors::textMuted, 1, this);
    row->addWidget(label, 1);
    row->addWidget(amount, 0);
    row->addWidget(dash, 0);
    column->addLayout(row);
  };
  makeRow(receivedLabel_, received_, receivedDash_);
  column->addWidget(new KavroHairline(true, this));
  makeRow(secondLabel_, second_, secondDash_);
  received_->setObjectName(QStringLiteral("readout.received"));
  second_->setObjectName(QStringLiteral("readout.second"));
}

void ChargeReadout::update(const CheckoutState& state, const Translate& translate) {
  const KavroColors& colors = KavroColors::of(this);
  const bool tendered = state.tenderedMinor > 0;
  receivedLabel_->setText(translate(QStringLiteral("order.cash_received")).toUpper());
  received_->setLook({.amount = state.tenderedMinor, .currency = state.currency, .signedAmount = false, .split = false,
                      .style = &KavroType::moneyMd(), .color = std::nullopt});
  received_->setVisible(tendered);
  receivedDash_->setVisible(!tendered);
  const qint64 shortBy = state.tender.shortMinor();
  // The second row has two meanings. With 8000 tendered and shortMinor() at 2000 it reads short by
  // 2000 in the danger colour; with 12000 tendered and nothing short it shows changeMinor() in the
  // success colour. With nothing tendered it keeps the change caption over a dash, even though the
  // whole amount is still due.
  secondKey_ = tendered && shortBy > 0 ? QStringLiteral("order.short_by") : QStringLiteral("order.change");
  secondLabel_->setText(translate(secondKey_).toUpper());
  danger_ = tendered && shortBy > 0;
  // Empty means nothing was tendered, which differs from a change of 0 after an exact payment.
  secondAmount_ = tendered ? std::optional<qint64>(danger_ ? shortBy : state.tender.changeMinor()) : std::nullopt;
  if (secondAmount_) {
    second_->setLook({.amount = *secondAmount_, .currency = state.currency, .signedAmount = false, .split = false,
                      .style = &KavroType::moneyDisplay(),
                      .color = danger_ ? colors.danger : colors.success});
  }
  second_->setVisible(tendered);
  secondDash_->setVisible(!tendered);
}

void ChargeReadout::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  paintCardBox(p, QRectF(rect()), KavroColors::of(this));
}

// ---- the tender tile -----------------------------------------------------------------------------

PresetTile::PresetTile(QWidget* parent) : PaintedControl(parent), labelPiece_(this) {
  tactile_ = new TactileScale(this, true, MotionSpec::pressScale);
  labelPiece_.setStyle(KavroType::label());
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  setOnTap([this] {
    // The conditions are tested at the tap itself, so a tile that turned busy or disabled ignores
    // it, and setAction can replace the action without touching the tap handler.
    if (enabled_ && !busy_ && onTap_) onTap_();
  });
}

void PresetTile::setContent(const QString& amountText, const std::optional<QString>& label, bool selected,
                            bool enabled, bool busy) {
  // `update` calls this for every state, so equal content returns here and costs no new layout or
  // repaint.
  if (amount_ == amountText && label_ == label && selected_ == selected && enabled_ == enabled && busy_ == busy)
    return;
  amount_ = amountText;
  label_ = label;
  labelPiece_.setText(label.value_or(QString()));
  selected_ = selected;
  enabled_ = enabled;
  busy_ = busy;
  // A turn already running is kept, so repeated updates while busy do not restart the spinner; it
  // is released as soon as the tile is idle.
  if (busy_ && !spin_) spin_ = startSpinnerTurn(this);
  if (!busy_) spin_.reset();
  // Only a disabled tile fades. A busy one keeps full opacity, but like a disabled one it gets a
  // pressed scale of 1.0 and so does not shrink under the finger.
  setOpacity(enabled_ ? 1.0 : 0.45);
  setPressedScale(enabled_ && !busy_ ? MotionSpec::pressScale : 1.0);
  announce();
  // The size hints depend on the label and the amount, so the layout has to ask for them again.
  updateGeometry();
  update();
}

void PresetTile::setAction(std::function<void()> onTap) { onTap_ = std::move(onTap); }

void PresetTile::announce() {
  markAccessibleButton(this, label_ ? *label_ + QLatin1Char(' ') + amount_ : amount_, enabled_ && !busy_, selected_);
}

// With a label, the tile asks for the label and the amount side by side: a row of tiles gives it that
// room before it shares the rest by weight, so neither is cut.
qreal PresetTile::contentWidth() const {
  // Without a label the content asks for nothing, and the floors in the two hints decide: 96
  // preferred and 48 at least.
  if (!label_) return 0;
  const qreal amount = TextPainter::measure(amount_, KavroType::numLg(), 1e6, {.maxLines = 1}).size.width();
  // Padding, label, 1 for rounding, gap, amount, padding. A label of 40 and an amount of 70 give
  // 12 + 40 + 1 + 8 + 70 + 12 = 143, which then serves as both the preferred and the minimum
  // width. The gaps must match those in paintContent, or the text would be squeezed at its own
  // minimum.
  return 12 + labelPiece_.measure(1e6).size.width() + 1 + 8 + amount + 12;
}

QSize PresetTile::sizeHint() const { return QSize(int(std::ceil(std::max<qreal>(96, contentWidth()))), 56); }
QSize PresetTile::minimumSizeHint() const { return QSize(int(std::ceil(std::max<qreal>(48, contentWidth()))), 56); }

void PresetTile::paintContent(QPainter& p) {
  const KavroColors& colors = KavroColors::of(this);
  p.setRenderHint(QPainter::Antialiasing);
  // Inset by half a unit so the border, 1 wide, lies wholly inside the widget instead of being cut
  // at its edge.
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  p.setPen(selected_ ? Qt::NoPen : QPen(colors.line, 1));
  p.setBrush(selected_ ? colors.ink : colors.surface);
  p.drawRoundedRect(box, 14, 14);
  const QColor ink = selected_ ? colors.onInk : colors.text;
  // The spinner takes the place of both texts: in a tile of 100 by 56 its square of 20 starts at
  // 40, 18.
  if (busy_) {
    const QRectF square(width() / 2.0 - 10, height() / 2.0 - 10, 20, 20);
    paintSpinnerArc(p, square, ink, spinnerStroke(20), spin_ ? spin_->value() : 0);
    return;
  }
  const KavroTextStyle& style = KavroType::numLg();
  const QRectF inner = QRectF(rect()).adjusted(12, 0, -12, 0);
  // The amount fades out at its end when it overflows its box, and is scaled to fit beside a label.
  auto paintAmount = [&](const QRectF& area, Qt::Alignment align) {
    // Measured with a width far beyond any tile, which gives the amount's natural, uncut width to
    // compare with the area.
    const QSizeF natural = TextPainter::measure(amount_, style, 1e6, {.maxLines = 1}).size;
    qreal scale = 1.0;
    // An amount of 80 in an area of 60 gives 0.75. It is then laid out in a box of its full 80
    // about the area's centre, which the scaled painter draws exactly 60 wide. The test for a
    // positive area keeps the scale from becoming 0.
    if (label_ && natural.width() > area.width() && area.width() > 0) scale = area.width() / natural.width();
    p.save();
    p.setPen(ink);
    if (scale < 1.0) {
      const QPointF c = area.center();
      // Moving to the centre, scaling and moving back keeps the centre fixed; scaling alone would
      // also shift the text towards the origin.
      p.translate(c);
      p.scale(scale, scale);
      p.translate(-c);
    }
    QRectF textBox = area;
    if (scale < 1.0) {
      // Scaled about the area's centre to fit: the text keeps its own width in the scaled drawing.
      textBox = QRectF(area.center().x() - natural.width() / 2, area.top(), natural.width(), area.height());
    } else if (!label_ && natural.width() > area.width()) {
      // The last 16 units run from the full ink to transparent. The text is aligned left here so
      // its leading digits stay readable and the overflow falls under the fade; centred, it would
      // lose both ends.
      QLinearGradient fade(area.right() - 16, 0, area.right(), 0);
      fade.setColorAt(0, ink);
      fade.setColorAt(1, withOpacity(ink, 0));
      p.setPen(QPen(QBrush(fade), 1));
      align = Qt::AlignLeft | Qt::AlignVCenter;
    }
    TextPainter::paint(p, textBox, amount_, style,
                       {.maxLines = 1, .alignment = align | Qt::AlignVCenter, .direction = Qt::LeftToRight});
    p.restore();
  };
  if (label_) {
    p.setPen(ink);
    // Set at paint time because the direction may change after the tile was built.
    labelPiece_.setOptions({.maxLines = 1, .alignment = Qt::AlignLeading | Qt::AlignVCenter,
                            .direction = layoutDirection()});
    // The label keeps its width beside the amount's; only when both cannot fit does it give way,
    // down to half the tile, and the amount is scaled down.
    const qreal amountWidth = TextPainter::measure(amount_, style, 1e6, {.maxLines = 1}).size.width();
    // With 100 inside, a label needing 70 and an amount of 60, the label may take max(50, 100 - 8
    // - 60 = 32) = 50. The amount gets 100 - 50 - 8 = 42 and is drawn at 0.7. With 176 inside, a
    // label of 41 and an amount of 70, the limit is 98 and the label keeps its 41.
    const qreal labelWidth = std::min(labelPiece_.measure(1e6).size.width() + 1,
                                      std::max(inner.width() * 0.5, inner.width() - 8 - amountWidth));
    labelPiece_.paint(p, mirrorRect(this, QRectF(inner.left(), 0, labelWidth, height())));
    const QRectF amountBox(inner.left() + labelWidth + 8, 0, std::max<qreal>(0, inner.width() - labelWidth - 8),
                           height());
    // The amount sits at the tile's trailing edge. Its text direction is fixed left to right, so
    // the physical side is chosen here from the layout direction.
    paintAmount(mirrorRect(this, amountBox), layoutDirection() == Qt::RightToLeft ? Qt::AlignLeft : Qt::AlignRight);
  } else {
    paintAmount(inner, Qt::AlignHCenter);
  }
}

// ---- the cash section ----------------------------------------------------------------------------

// The phone's change block beside the tendered field.
class CashSection::ChangeBlock : public QWidget {
 public:
  explicit ChangeBlock(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("cash.change"));
    label_ = new KavroRoleText(QString(), KavroType::label(), &KavroColors::textMuted, 1, this);
    amount_ = new AnimatedMoneyText({}, this);
    amount_->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    dash_ = new KavroRoleText(kDash, KavroType::moneyLg(), &KavroColors::textMuted, 1, this);
    dash_->label().setOptions({.maxLines = 1, .alignment = Qt::AlignTrailing | Qt::AlignVCenter});
    label_->label().setOptions({.maxLines = 1, .alignment = Qt::AlignTrailing | Qt::AlignVCenter});
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(label_);
    column->addWidget(amount_);
    column->addWidget(dash_);
    setMinimumWidth(110);
  }
  // Follows the same rule as ChargeReadout::update: what is missing in the danger colour,
  // otherwise the change, here in the normal text colour. With nothing tendered the dash covers
  // for the hidden amount.
  void present(const CheckoutState& state, const Translate& translate) {
    const KavroColors& colors = KavroColors::of(this);
    const bool tendered = state.tenderedMinor > 0;
    const qint64 shortBy = state.tender.shortMinor();
    const bool isShort = tendered && shortBy > 0;
    label_->setText(translate(isShort ? QStringLiteral("order.short_by") : QStringLiteral("order.change")).toUpper());
    amount_->setLook({.amount = isShort ? shortBy : state.tender.changeMinor(), .currency = QString(),
                      .signedAmount = false, .split = false, .style = &KavroType::moneyLg(),
                      .color = isShort ? colors.danger : colors.text});
    amount_->setVisible(tendered);
    dash_->setVisible(!tendered);
  }

 private:
  KavroRoleText* label_;
  AnimatedMoneyText* amount_;
  KavroRoleText* dash_;
};

CashSection::CashSection(bool phone, std::function<void(qint64)> onTendered, std::function<void()> onExact,
                         QWidget* parent)
    : QWidget(parent), phone_(phone), onTendered_(std::move(onTendered)), onExact_(std::move(onExact)) {
  setObjectName(QStringLiteral("charge.cash"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);
  header_ = new KavroSectionHeader(QString(), this);
  column->addWidget(header_);
  tilesBox_ = new QWidget(this);
  column->addWidget(tilesBox_);
  // The exact tile lives as long as the section, while the quick tiles come and go in `update`.
  // All are children of `tilesBox_`, so they survive the replacement of its layout.
  exact_ = new PresetTile(tilesBox_);
  exact_->setObjectName(QStringLiteral("cash.exact"));
  // onExact_ and onTendered_ are called without a test for emptiness, so the constructor must be
  // given real functions; onSubmit_ and onFieldFocus_ may stay unset.
  exact_->setAction([this] { onExact_(); });
  fieldRow_ = new QWidget(this);
  auto* row = new QHBoxLayout(fieldRow_);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(12);
  column->addWidget(fieldRow_);
  if (phone_) {
    // Made on the phone alone, so `change_` is null on a tablet and its uses are guarded. It joins
    // the row in `update`, together with the field, whose currency is not known yet here.
    change_ = new ChangeBlock(fieldRow_);
  }
}

QWidget* CashSection::changeBlock() const { return change_; }

// Listens for focus entering the tendered field's input, where `update` installs this filter. The
// event is not consumed, so the input still handles it.
bool CashSection::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn && field_ && watched == field_->field()->input() && onFieldFocus_)
    onFieldFocus_();
  return QWidget::eventFilter(watched, event);
}

void CashSection::placeTiles(int quickCount) {
  // The arrangement depends on the tile count alone, so new amounts or labels on the same number
  // of tiles keep the layout.
  if (placed_ == quickCount) return;
  placed_ = quickCount;
  // A widget accepts a new layout only once the old one is gone. Deleting a layout leaves its
  // widgets alive, ready to be added again.
  delete tilesBox_->layout();
  if (phone_) {
    auto* column = new QVBoxLayout(tilesBox_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(exact_);
    // Without quick tiles no empty row is added, which would otherwise leave its spacing under the
    // exact tile.
    if (quickCount > 0) {
      auto* row = new QHBoxLayout;
      row->setSpacing(8);
      for (PresetTile* tile : quick_) row->addWidget(tile, 1);
      column->addLayout(row);
    }
  } else {
    auto* row = new QHBoxLayout(tilesBox_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // The weights share out the width: with three quick tiles the exact one has 16 of 46 parts and
    // each quick one 10, as far as their minimum widths allow.
    row->addWidget(exact_, 16);
    for (PresetTile* tile : quick_) row->addWidget(tile, 10);
  }
}

// Brings the section in line with the state: first the exact tile, then as many quick tiles as
// there are suggestions, then their placement, and last the field and the change block. Tiles and
// field are reused where possible, so an update while someone types does not replace the input.
void CashSection::update(const CheckoutState& state, const QList<CashQuickTenderView>& quick,
                         const Translate& translate) {
  static_cast<KavroSectionHeader*>(header_)->setLabel(translate(QStringLiteral("order.cash_received")));
  const qint64 due = state.tender.cashDueMinor();
  const qint64 tendered = state.tenderedMinor;
  // The test for a positive amount keeps a bill of 0 with nothing tendered from showing as chosen.
  // With 12000 due, a tendered 12000 selects the tile, however it was entered.
  exact_->setContent(amountText(due), translate(QStringLiteral("order.exact")), tendered > 0 && tendered == due,
                     state.canChargeExact(), state.isPlacingOrder);
  while (quick_.size() > quick.size()) delete quick_.takeLast();
  while (quick_.size() < quick.size()) {
    auto* tile = new PresetTile(tilesBox_);
    // The number is the list size before the tile is added, so names start at "cash.quick.0" and
    // follow the tile's position.
    tile->setObjectName(QStringLiteral("cash.quick.") + QString::number(quick_.size()));
    quick_ << tile;
    // The new tile is in no layout yet; -1 matches no count and so makes placeTiles lay everything
    // out again.
    placed_ = -1;
  }
  for (int i = 0; i < quick.size(); ++i) {
    const qint64 amount = quick[i].amountMinor();
    quick_[i]->setContent(quick[i].label(), std::nullopt, tendered > 0 && tendered == amount, true, false);
    // Set anew each time because a reused tile may now stand for another amount. The amount is
    // captured by value, as `quick` belongs to the caller.
    quick_[i]->setAction([this, amount] { onTendered_(amount); });
  }
  // Runs after the list has its final length, since it places the tiles found in `quick_`.
  placeTiles(int(quick.size()));

  // The field's currency is fixed when it is made: a new one (only ever while loading) makes a new field.
  if (!field_ || currency_ != state.currency) {
    delete field_;
    currency_ = state.currency;
    field_ = new KavroAmountField({.value = tendered, .currency = currency_,
                                   .onChanged = [this](qint64 amount) { onTendered_(amount); },
                                   .onSubmitted = [this](qint64) { if (onSubmit_) onSubmit_(); },
                                   .autofocus = false},
                                  fieldRow_);
    field_->setObjectName(QStringLiteral("cash.tendered"));
    // A new field brings a new input, so the focus filter has to be installed again with it.
    field_->field()->input()->installEventFilter(this);
    auto* row = static_cast<QHBoxLayout*>(fieldRow_->layout());
    // Inserted at the front so the field precedes the change block, and its stretch gives it the
    // width the block leaves.
    row->insertWidget(0, field_, 1);
    if (change_) row->addWidget(change_, 0, Qt::AlignVCenter);
  } else {
    // Only the value follows the state, for example after a tap on a quick tile; the widget itself
    // stays.
    field_->setValue(tendered);
  }
  field_->setName(translate(QStringLiteral("order.cash_received")));
  if (change_) {
    change_->present(state, translate);
    change_->setVisible(state.tender.showsChange());
  }
}

}  // namespace kavro
