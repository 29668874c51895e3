/*
 * Draws the payment choice and the split form from the checkout state and sends taps and typed
 * amounts back through callbacks. MethodsRow and SplitAllocator both compare the state's method
 * ids with the list they last laid out: widgets of methods that stay are kept, those of vanished
 * methods are deleted, and the layout is refilled when the list (for the split, also the currency)
 * changed. Then every method's widget gets its present texts and values. A tap on a tile only
 * calls back; the tile is marked when the next update says so. Icon keys decide both glyph and
 * kind word.
 */
#include "feature_checkout/payment_tiles.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "design_system/amount_field.h"
#include "design_system/button.h"
#include "design_system/control_row.h"
#include "design_system/money.h"
#include "design_system/segmented.h"
#include "design_system/tokens/kavro_colors.h"
#include "design_system/tokens/kavro_type.h"
#include "design_system/tokens/motion.h"
#include "design_system/touch.h"
#include "feature_checkout/checkout_state.h"
#include "toolkit/direction.h"
#include "toolkit/empty_layout.h"
#include "toolkit/flow_layout.h"

namespace kavro {

namespace {

bool among(const QString& key, std::initializer_list<const char16_t*> keys) {
  for (const char16_t* k : keys)
    if (key == QStringView(k)) return true;
  return false;
}

// The glyph and the kind word read the same lists, so a key added here changes both. A list at
// namespace scope keeps its backing array for the whole run, so it can be held as an
// initializer_list.
const std::initializer_list<const char16_t*> kCardKeys{u"credit_card", u"card", u"creditcard", u"visa", u"mastercard",
                                                       u"debit"};
const std::initializer_list<const char16_t*> kWalletKeys{u"wallet", u"ewallet", u"e_wallet"};
const std::initializer_list<const char16_t*> kScanKeys{u"qr_code", u"qr"};
const std::initializer_list<const char16_t*> kPhoneKeys{u"smartphone", u"phone", u"mobile", u"vodafone", u"instapay"};

}  // namespace

// A method's icon is the branch's own name for it, an open set: these are the names known here, and any
// other is drawn as a tag.
KavroGlyph paymentGlyph(const QString& icon) {
  const QString key = icon.toLower();
  if (among(key, {u"money", u"cash", u"banknote"})) return KavroGlyph::banknote;
  if (among(key, kCardKeys)) return KavroGlyph::card;
  if (among(key, kWalletKeys)) return KavroGlyph::wallet;
  if (among(key, kScanKeys)) return KavroGlyph::scan;
  if (among(key, kPhoneKeys)) return KavroGlyph::phone;
  if (key == u"delivery") return KavroGlyph::bike;  // "delivery" as an icon's name, not an order type
  if (key == u"gift_card") return KavroGlyph::star;
  if (key == u"link") return KavroGlyph::globe;
  return KavroGlyph::tag;
}

QString kindLabelKey(const PaymentMethodView& method) {
  // The cash test comes before the icon, so a cash method with the icon "visa" is still labelled
  // cash. The icon alone does not make a method cash: with the icon "money" and isCash() false it
  // gets the banknote glyph but the custom kind word.
  if (method.isCash()) return QStringLiteral("charge.kind_cash");
  const QString key = method.icon().toLower();
  if (among(key, kCardKeys)) return QStringLiteral("charge.kind_card");
  // Scan and phone keys share the wallet word though they have glyphs of their own: "instapay"
  // draws a phone and reads as a wallet.
  if (among(key, kWalletKeys) || among(key, kScanKeys) || among(key, kPhoneKeys))
    return QStringLiteral("charge.kind_wallet");
  return QStringLiteral("charge.kind_custom");
}

QString kindLabel(const PaymentMethodView& method, const Translate& translate) {
  return translate(kindLabelKey(method));
}

// Only the name is trimmed. " Cash " against "Cash" gives false and the tile shows one line;
// "Visa" against "Card" gives true and it shows two.
bool kindLabelShown(const QString& name, const QString& kindText) {
  return kindText.toLower() != name.trimmed().toLower();
}

// ---- the method tile -----------------------------------------------------------------------------

namespace {
constexpr qreal kTileHeight = 56;
constexpr qreal kBadge = 32;
constexpr qreal kTilePad = 12;
constexpr qreal kTileRadius = 14;
}  // namespace

MethodTile::MethodTile(PaymentMethodView method, QString kindText, QWidget* parent)
    : PaintedControl(parent), method_(std::move(method)), kind_(std::move(kindText)), name_(this), kindText_(this) {
  // The object name is set from the id here and setMethod() leaves it alone, so a tile is to be
  // reused for the same method id only. MethodsRow keys its tiles by id.
  setObjectName(QStringLiteral("method.") + method_.id().wire());
  tactile_ = new TactileScale(this, true, MotionSpec::pressScale);
  name_.setStyle(KavroType::buttonSm());
  kindText_.setStyle(KavroType::labelSm());
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setMethod(method_, kind_);
}

void MethodTile::setMethod(const PaymentMethodView& method, const QString& kindText) {
  method_ = method;
  kind_ = kindText;
  name_.setText(method_.name());
  kindText_.setText(kind_);
  announce();
  updateGeometry();
  update();
}

void MethodTile::setSelected(bool selected) {
  if (selected_ == selected) return;
  selected_ = selected;
  announce();
  update();
}

bool MethodTile::showsKind() const { return kindLabelShown(method_.name(), kind_); }

void MethodTile::announce() { markAccessibleButton(this, method_.name(), true, selected_); }

QSize MethodTile::sizeHint() const {
  // Measured at a width no name reaches, so nothing is clipped here. The text counts for at most
  // 160 and the tile is at least 140 wide: a text of 40 gives 12 + 32 + 10 + 40 + 28 + 12 = 134,
  // raised to 140, and one of 200 gives 254.
  const qreal text = std::max(name_.measure(1e6).size.width(), showsKind() ? kindText_.measure(1e6).size.width() : 0.0);
  const qreal width = kTilePad + kBadge + 10 + std::min<qreal>(text, 160) + (selected_ ? 28 : 28) + kTilePad;
  return QSize(int(std::ceil(std::max<qreal>(width, 140))), int(kTileHeight));
}

void MethodTile::paintContent(QPainter& p) {
  const KavroColors& colors = KavroColors::of(this);
  const QColor own = hexColor(method_.color());
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(selected_ ? Qt::NoPen : QPen(colors.line, 1));
  p.setBrush(selected_ ? own : colors.surface);
  p.drawRoundedRect(box, kTileRadius, kTileRadius);

  const QColor ink = selected_ ? colors.onAccent : colors.text;
  const QRectF badge(kTilePad, (height() - kBadge) / 2, kBadge, kBadge);
  p.setPen(Qt::NoPen);
  p.setBrush(withOpacity(selected_ ? colors.onAccent : own, 0.28));
  p.drawEllipse(mirrorRect(this, badge));
  paintGlyphFor(this, p, mirrorRect(this, badge.adjusted(7, 7, -7, -7)), paymentGlyph(method_.icon()),
                selected_ ? colors.onAccent : own, false);

  const qreal textStart = badge.right() + 10;
  // The text starts at 12 + 32 + 10 = 54. A tile 254 wide leaves it 254 - 54 - 12 - 28 = 160, the
  // cap sizeHint() uses. The check's 28 are held back even when there is no check, so selecting a
  // tile does not shorten its name.
  const qreal checkRoom = 28;
  const qreal textWidth = std::max<qreal>(0, width() - textStart - kTilePad - checkRoom);
  const TextOptions options{.maxLines = 1, .alignment = Qt::AlignLeading | Qt::AlignVCenter,
                            .direction = layoutDirection()};
  name_.setOptions(options);
  kindText_.setOptions(options);
  if (showsKind()) {
    p.setPen(ink);
    name_.paint(p, mirrorRect(this, QRectF(textStart, 9, textWidth, 20)));
    p.setPen(selected_ ? withOpacity(colors.onAccent, 0.8) : colors.textMuted);
    kindText_.paint(p, mirrorRect(this, QRectF(textStart, 29, textWidth, 18)));
  } else {
    p.setPen(ink);
    name_.paint(p, mirrorRect(this, QRectF(textStart, 0, textWidth, height())));
  }
  if (selected_) {
    const QRectF check(width() - kTilePad - 20, (height() - 20) / 2, 20, 20);
    paintGlyphFor(this, p, mirrorRect(this, check), KavroGlyph::check, colors.onAccent, false);
  }
}

// ---- the methods row -----------------------------------------------------------------------------

MethodsRow::MethodsRow(std::function<void(const MethodId&)> onSelect, std::function<void()> onToggleSplit,
                       QWidget* parent)
    : QWidget(parent), onSelect_(std::move(onSelect)), onToggleSplit_(std::move(onToggleSplit)) {
  setObjectName(QStringLiteral("charge.methods"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);
  tilesBox_ = new QWidget(this);
  flow_ = new FlowLayout(8, 8, tilesBox_);
  column->addWidget(tilesBox_);
  // The switch starts without items; update() supplies them when the state can split. The callback
  // drops the tapped value and only asks for a toggle, and the next update sets the switch from
  // the state.
  switch_ = new KavroSegmented<bool>(
      {}, false, [this](const bool&) { onToggleSplit_(); }, KavroSegmentStyle::buttons, false, this);
  switch_->setObjectName(QStringLiteral("charge.split_switch"));
  column->addWidget(switch_);
}

// Works in three steps: drop the tiles whose method is gone, lay out again if the ids or their
// order changed, then refresh every tile. A method that only changed its name, icon or colour, or
// a new language, needs the third step alone, so the tiles stay where they are.
void MethodsRow::update(const CheckoutState& state, const Translate& translate) {
  QList<MethodId> order;
  for (const PaymentMethodView& m : state.paymentMethods) order << m.id();
  // Tiles are kept per method and updated; only a method that is new gets a new tile.
  for (auto it = tiles_.begin(); it != tiles_.end();) {
    if (!order.contains(it.key())) {
      delete it.value();
      it = tiles_.erase(it);
    } else {
      ++it;
    }
  }
  if (order != order_) {
    // The kept tiles leave the layout but are not deleted, then are added again in the state's
    // order with any new ones in their places.
    emptyLayout(flow_, Emptying::keepWidgets);
    for (const PaymentMethodView& m : state.paymentMethods) {
      MethodTile*& tile = tiles_[m.id()];
      if (!tile) {
        tile = new MethodTile(m, kindLabel(m, translate), tilesBox_);
        // The handler keeps its own copy of the id: m belongs to the state, which need not outlive
        // this call.
        const MethodId id = m.id();
        tile->setOnTap([this, id] { onSelect_(id); });
      }
      flow_->addWidget(tile);
    }
    order_ = order;
  }
  const std::optional<MethodId> effective = state.effectiveMethodId();
  for (const PaymentMethodView& m : state.paymentMethods) {
    MethodTile* tile = tiles_.value(m.id());
    tile->setMethod(m, kindLabel(m, translate));
    tile->setSelected(effective == m.id());
  }
  tilesBox_->setVisible(!state.splitMode && !order.isEmpty());
  const bool canSplit = state.canSplit();
  if (canSplit) {
    switch_->setItems({{false, translate(QStringLiteral("toggle.single_payment")), QStringLiteral("split.single"), QString(), std::nullopt},
                       {true, translate(QStringLiteral("order.split_payment")), QStringLiteral("split.split"), {},
                        KavroGlyph::split}});
    switch_->setValue(state.splitMode);
  }
  switch_->setVisible(canSplit);
}

QList<MethodTile*> MethodsRow::tiles() const {
  QList<MethodTile*> out;
  // isVisibleTo(this) asks whether the box would show if this row did, so the answer holds before
  // the window opens. In split mode the list is empty.
  if (!tilesBox_->isVisibleTo(this)) return out;
  for (const MethodId& id : order_) out << tiles_.value(id);
  return out;
}

QWidget* MethodsRow::splitSwitch() const { return switch_->isVisibleTo(this) ? switch_ : nullptr; }

// ---- the split allocator -------------------------------------------------------------------------

SplitLegRow::SplitLegRow(const MethodId& methodId, const QString& currency,
                         std::function<void(const MethodId&, qint64)> onAmount, std::function<void(const MethodId&)> onRest,
                         QWidget* parent)
    : QWidget(parent), methodId_(methodId) {
  setObjectName(QStringLiteral("split.") + methodId.wire());
  name_ = new KavroClippedText(QString(), styleWith(KavroType::body(), {.weight = QFont::DemiBold}), this);
  // An emptied field is an amount of 0 to the holder.
  field_ = new KavroAmountField({.value = std::nullopt,
                                 .currency = currency,
                                 .onChangedNullable =
                                     [onAmount, methodId](std::optional<qint64> amount) {
                                       onAmount(methodId, amount.value_or(0));
                                     },
                                 .autofocus = false},
                                this);
  rest_ = new KavroButton(QString(), [onRest, methodId] { onRest(methodId); }, KavroButtonVariant::secondary,
                          KavroButtonSize::compact, this);
  rest_->setObjectName(QStringLiteral("split.rest.") + methodId.wire());
  // The width is not known yet, so the row starts in the wide form and the first resize event
  // corrects it if needed.
  arrange(true);
}

void SplitLegRow::update(const QString& name, qint64 amountMinor, const QString& restLabel, bool restEnabled) {
  name_->setText(name);
  field_->setName(name);
  field_->setValue(amountMinor);
  rest_->setLabel(restLabel);
  rest_->setButtonEnabled(restEnabled);
}

void SplitLegRow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const bool wide = width() >= kWideFrom;
  // Only a crossing of the limit lays out again: from 459 to 460 the parts go side by side, from
  // 460 to 900 the arrangement is kept.
  if (wide != wide_ || !arranged_) arrange(wide);
}

void SplitLegRow::arrange(bool wide) {
  wide_ = wide;
  arranged_ = true;
  // A widget takes one layout at a time, so the old one must go before another is set. Deleting it
  // leaves the name, field and button alive, as they are children of this widget, and takes the
  // narrow form's inner row with it.
  delete layout();
  if (wide) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    name_->setFixedWidth(96);
    row->addWidget(name_, 0, Qt::AlignVCenter);
    row->addWidget(field_, 1);
    row->addWidget(rest_, 0, Qt::AlignVCenter);
  } else {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    // setFixedWidth() set both the minimum and the maximum to 96. Both have to be undone, or the
    // name would stay that narrow above the field.
    name_->setMinimumWidth(0);
    name_->setMaximumWidth(QWIDGETSIZE_MAX);
    column->addWidget(name_);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    row->addWidget(field_, 1);
    row->addWidget(rest_, 0, Qt::AlignVCenter);
    column->addLayout(row);
  }
}

// What is left to share out, green once nothing is.
class SplitAllocator::RemainingBar : public QWidget {
 public:
  explicit RemainingBar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("split.remaining"));
    label_ = new KavroClippedText(QString(), KavroType::label(), this);
    amount_ = new AnimatedMoneyText({}, this);
    amount_->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 16, 12);
    row->addWidget(label_, 1);
    row->addWidget(amount_, 0);
    setMinimumHeight(48);
  }
  void present(const QString& label, qint64 rest, const QString& currency) {
    // Only exactly 0 counts as shared out; a rest above or below 0 takes the warning tone.
    settled_ = rest == 0;
    label_->setText(label);
    const ToneColors tone = toneColors(settled_ ? ChipTone::success : ChipTone::warning, KavroColors::of(this));
    label_->setColor(tone.foreground);
    amount_->setLook({.amount = rest, .currency = currency, .signedAmount = false, .split = false,
                      .style = &KavroType::moneyMd(), .color = tone.foreground});
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ToneColors tone = toneColors(settled_ ? ChipTone::success : ChipTone::warning, KavroColors::of(this));
    p.setPen(Qt::NoPen);
    p.setBrush(tone.fill);
    p.drawRoundedRect(QRectF(rect()), 12, 12);
  }

 private:
  KavroClippedText* label_;
  AnimatedMoneyText* amount_;
  bool settled_ = false;
};

SplitAllocator::SplitAllocator(std::function<void(const MethodId&, qint64)> onAmount,
                               std::function<void(const MethodId&)> onRest, QWidget* parent)
    : QWidget(parent), onAmount_(std::move(onAmount)), onRest_(std::move(onRest)) {
  setObjectName(QStringLiteral("charge.split"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  rowsBox_ = new QWidget(this);
  auto* rows = new QVBoxLayout(rowsBox_);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(12);
  column->addWidget(rowsBox_);
  remaining_ = new RemainingBar(this);
  column->addWidget(remaining_);
}

void SplitAllocator::update(const CheckoutState& state, const QString& remainingLabel, const QString& restLabel) {
  QList<MethodId> order;
  for (const PaymentMethodView& m : state.paymentMethods) order << m.id();
  if (order != order_ || state.currency != currency_) {
    auto* rows = static_cast<QVBoxLayout*>(rowsBox_->layout());
    // A field's currency is fixed: a new currency (only ever at loading) makes new rows.
    const bool fresh = state.currency != currency_;
    currency_ = state.currency;
    for (auto it = rows_.begin(); it != rows_.end();) {
      if (fresh || !order.contains(it.key())) {
        delete it.value();
        it = rows_.erase(it);
      } else {
        // A kept row is only taken out, so that the loop below can add it again in the new order;
        // its field stays the same widget.
        rows->removeWidget(it.value());
        ++it;
      }
    }
    for (const MethodId& id : order) {
      SplitLegRow*& row = rows_[id];
      if (!row) row = new SplitLegRow(id, currency_, onAmount_, onRest_, rowsBox_);
      rows->addWidget(row);
    }
    order_ = order;
  }
  const qint64 rest = state.splitRestMinor();
  for (const PaymentMethodView& m : state.paymentMethods) {
    qint64 amount = 0;
    for (const auto& [id, minor] : state.splitAmounts)
      if (id == m.id()) amount = minor;
    // With a rest of 2500 every rest button works and the bar warns; at 0 the buttons are off and
    // the bar settles; at -300 the buttons are off and the bar still warns.
    rows_.value(m.id())->update(m.name(), amount, restLabel, rest > 0);
  }
  settled_ = rest == 0;
  remaining_->present(remainingLabel, rest, state.currency);
}

}  // namespace kavro
