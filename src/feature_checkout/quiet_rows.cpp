/*
 * Turns the checkout state into a list of row descriptions and that list into widgets.
 * quietRowsModel() decides which rows there are and what they say; QuietRows::update() compares
 * the list with the last one and calls place() when they differ or nothing was placed yet. place()
 * deletes the old row widgets and builds new ones, except the tip block, which is made once and
 * then moved, shown or hidden. The tip amount is not in the list, so update() hands it to the
 * block directly while the tip is open. Taps go out through the actions given at construction.
 */
#include "feature_checkout/quiet_rows.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "design_system/amount_field.h"
#include "design_system/chips.h"
#include "design_system/clipped_text.h"
#include "design_system/control_row.h"
#include "design_system/format.h"
#include "design_system/glyphs.h"
#include "design_system/theme.h"
#include "design_system/tokens/kavro_colors.h"
#include "design_system/tokens/kavro_controls.h"
#include "design_system/tokens/kavro_type.h"
#include "design_system/touch.h"
#include "feature_checkout/payment_tiles.h"
#include "records/catalog_rules.h"
#include "records/customer_rules.h"
#include "toolkit/direction.h"
#include "toolkit/flow_layout.h"

namespace kavro {

namespace {

constexpr qreal kPressScale = 0.97;
const QString kDot = QStringLiteral(" \u00b7 ");

// On a cart, the cart's own discount comes before a picked one; a bill skips it. An amount is
// added only when it is above 0. A picked discount shows its amount on a bill but its label alone
// on a cart: with 500 off, the bill reads label, dot, minus and money, the cart just the label.
QString discountValue(const CheckoutState& s, const QuietRowsInputs& in, const Translate& t) {
  const qint64 d = s.summary.discountMinor;
  const QString off = QStringLiteral(" \u00b7 ") + KavroFormat::kMinus + KavroFormat::ltr(Money::format(d));
  const bool bill = s.target && s.target->bill();
  if (!bill && s.cartDiscount && in.cartDiscountLabel) return *in.cartDiscountLabel + (d > 0 ? off : QString());
  if (!in.picked) return t(QStringLiteral("order.no_discount"));
  if (bill && d > 0) return catalog::discountLabel(*in.picked) + off;
  return catalog::discountLabel(*in.picked);
}

}  // namespace

// Without a method chosen for the tip, the payment's effective method is marked. With neither, the
// result is empty and no chip is marked.
std::optional<MethodId> tipChipSelection(const CheckoutState& state) {
  return state.tipMethodId ? state.tipMethodId : state.effectiveMethodId();
}

// Rows are appended in the order they appear on screen. Their texts are already translated, so a
// change of language makes the model differ and the rows are built again without a separate
// signal.
QuietRowsModel quietRowsModel(const CheckoutState& s, const QuietRowsInputs& in, const Translate& t) {
  QuietRowsModel model;
  const bool bill = s.target && s.target->bill();
  const bool online = s.isOnline();
  model.hairlines = !online;
  auto& rows = model.rows;

  // An online order takes no discount: the row would reach the selling screen's cart, not the order.
  const bool anyActive = std::any_of(s.discounts.begin(), s.discounts.end(), [](const DiscountView& d) { return d.active(); });
  if (!online && (anyActive || (!bill && in.manualDiscount)))
    rows.append({.kind = QuietRowKind::discount, .title = t(QStringLiteral("order.discount")),
                 .value = discountValue(s, in, t), .tappable = true});

  // The waived test keeps the row when the charge is 0, otherwise there would be no row left to
  // take the waiver back.
  if (bill && s.canWaiveService && (s.summary.serviceChargeMinor >= 1 || s.waiveService))
    rows.append({.kind = QuietRowKind::service,
                 .title = t(s.waiveService ? QStringLiteral("checkout.service_removed_hint") : QStringLiteral("order.service_charge")),
                 .value = t(s.waiveService ? QStringLiteral("checkout.keep_service") : QStringLiteral("checkout.remove_service")),
                 .tappable = true});

  // The one row an online order can have, as the function returns right after it. With
  // attachCustomers false an online order gives an empty list, and update() hides the whole
  // widget.
  if (in.attachCustomers) {
    QuietRowSpec row{.kind = QuietRowKind::customer, .title = t(QStringLiteral("customers.attach")), .tappable = true};
    if (!s.customer) {
      row.value = t(QStringLiteral("customers.search_hint"));
    } else {
      row.value = s.customer->member() ? s.customer->name() + kDot + t(QStringLiteral("customers.member")) : s.customer->name();
      row.closeLabel = t(QStringLiteral("customers.remove"));
    }
    rows.append(row);
  }
  if (online) return model;

  const bool programmeOn = s.loyaltyProgramme && s.loyaltyProgramme->enabled();
  const std::optional<LoyaltyMemberView> member =
      s.loyaltyScan ? std::optional<LoyaltyMemberView>(s.loyaltyScan->member()) : std::nullopt;
  const auto lookup = [&t](const QString& key) { return t(key); };
  if (s.customer && customers::offersLoyalty(*s.customer, programmeOn, member.has_value()))
    rows.append({.kind = QuietRowKind::useLoyalty, .title = t(QStringLiteral("customers.use_loyalty")), .tappable = true});

  if (loyalty::showsLoyaltyRow(s.loyaltyProgramme, online)) {
    QuietRowSpec row{.kind = QuietRowKind::loyalty, .title = loyalty::rowCaption(lookup, *s.loyaltyProgramme)};
    if (!member) {
      row.value = t(QStringLiteral("loyalty.scan_card"));
      row.tappable = true;
    } else {
      row.value = loyalty::memberLine(lookup, in.locale, *member);
      row.closeLabel = t(QStringLiteral("loyalty.remove"));
    }
    rows.append(row);
  }

  // Without a board there are no reward rows and the closing line says that nothing can be
  // claimed, so a member on an enabled programme gets that line in any case.
  if (programmeOn && member) {
    const QList<loyalty::RewardRow> rewards =
        s.rewardBoard ? loyalty::rewardRows(*s.rewardBoard, s.rewardLines) : QList<loyalty::RewardRow>{};
    for (const loyalty::RewardRow& r : rewards)
      rows.append({.kind = QuietRowKind::reward, .title = r.title, .value = r.trailing, .tappable = r.selectable, .reward = r});
    const std::optional<QString> left =
        s.rewardBoard ? loyalty::balanceLeftLine(lookup, in.locale, *s.rewardBoard, rewards, member->unitKind()) : std::nullopt;
    rows.append({.kind = QuietRowKind::rewardsText, .title = left.value_or(t(QStringLiteral("loyalty.nothing_claimable")))});
  }

  if (s.tipOpen)
    rows.append({.kind = QuietRowKind::tip, .title = t(QStringLiteral("order.tip")),
                 .closeLabel = t(QStringLiteral("charge.remove_tip"))});
  else
    rows.append({.kind = QuietRowKind::addTip, .title = t(QStringLiteral("charge.add_tip")), .tappable = true});
  return model;
}

// ---- row views -----------------------------------------------------------------------------------

namespace {

// A title over its value on one line; a close tile at the end, or a chevron when tappable.
class QuietRowView : public PaintedControl {
 public:
  // An empty onTap makes the row plain, with no press effect and no chevron. The close tile
  // depends on the spec's closeLabel, so an onClose given without a label is not used.
  QuietRowView(const QuietRowSpec& spec, std::function<void()> onTap, std::function<void()> onClose, QWidget* parent)
      : PaintedControl(parent), title_(this), value_(this), tappable_(bool(onTap)) {
    title_.setText(spec.title);
    title_.setStyle(KavroType::title());
    value_.setText(spec.value);
    value_.setStyle(KavroType::bodySm());
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    if (onTap) {
      setOnTap(std::move(onTap));
      new TactileScale(this, false, kPressScale);
    }
    markAccessibleButton(this, spec.title + QStringLiteral(", ") + spec.value, tappable_);
    if (spec.closeLabel) {
      close_ = new KavroGlyphTile(KavroGlyph::close, std::move(onClose), KavroButtonSize::compact, this);
      close_->setObjectName(QStringLiteral("quiet.close"));
      close_->setTooltip(*spec.closeLabel);
    }
  }
  KavroGlyphTile* closeTile() const { return close_; }
  QSize sizeHint() const override { return {240, 58}; }

 protected:
  void resizeEvent(QResizeEvent*) override {
    if (!close_) return;
    const QSize s = close_->sizeHint();
    close_->setGeometry(mirrorRect(this, QRectF(width() - s.width(), (height() - s.height()) / 2.0, s.width(), s.height())).toRect());
  }
  void paintContent(QPainter& p) override {
    const KavroColors& colors = KavroColors::of(this);
    // A row 240 wide with a chevron leaves 212 for the text and draws the chevron from 220 to 236.
    // A close tile takes that end instead, so a row does not show both.
    const qreal end = close_ ? close_->sizeHint().width() + 8 : (tappable_ ? 28 : 0);
    const qreal w = std::max<qreal>(0, width() - end);
    title_.setOptions({.maxLines = 1, .alignment = Qt::AlignLeading | Qt::AlignVCenter, .direction = layoutDirection()});
    value_.setOptions({.maxLines = 1, .alignment = Qt::AlignLeading | Qt::AlignVCenter, .direction = layoutDirection()});
    p.setPen(colors.text);
    title_.paint(p, mirrorRect(this, QRectF(0, 8, w, 22)));
    p.setPen(colors.textMuted);
    value_.paint(p, mirrorRect(this, QRectF(0, 30, w, 20)));
    if (!close_ && tappable_)
      paintGlyphFor(this, p, mirrorRect(this, QRectF(width() - 20, (height() - 16) / 2.0, 16, 16)),
                    KavroGlyph::chevronForward, colors.textMuted, false);
  }

 private:
  ClippedLabel title_;
  ClippedLabel value_;
  bool tappable_;
  KavroGlyphTile* close_ = nullptr;
};

// Bold accent words with a small chevron.
class LinkRowView : public PaintedControl {
 public:
  LinkRowView(const QString& text, std::function<void()> onTap, QWidget* parent) : PaintedControl(parent), text_(this) {
    text_.setText(text);
    text_.setStyle(styleWith(KavroType::body(), {.weight = QFont::Bold}));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setOnTap(std::move(onTap));
    new TactileScale(this, false, kPressScale);
    markAccessibleButton(this, text, true);
  }
  QSize sizeHint() const override { return {200, 44}; }

 protected:
  void paintContent(QPainter& p) override {
    const KavroColors& colors = KavroColors::of(this);
    // In a width of 200 the text gets at most 180. If it measures 90, the chevron sits at 94 to
    // 106, right behind the words and not at the end of the row.
    const qreal textWidth = std::min<qreal>(std::max<qreal>(0, width() - 20), text_.measure(width() - 20).size.width());
    text_.setOptions({.maxLines = 1, .alignment = Qt::AlignLeading | Qt::AlignVCenter, .direction = layoutDirection()});
    p.setPen(colors.accent);
    text_.paint(p, mirrorRect(this, QRectF(0, 0, textWidth, height())));
    paintGlyphFor(this, p, mirrorRect(this, QRectF(textWidth + 4, (height() - 12) / 2.0, 12, 12)),
                  KavroGlyph::chevronForward, colors.accent, false);
  }

 private:
  ClippedLabel text_;
};

// A reward line: the tick box, the name with its reason, the free mark when taken, the cost.
class RewardLineView : public PaintedControl {
 public:
  RewardLineView(const loyalty::RewardRow& row, QString freeLabel, std::function<void()> onTap, QWidget* parent)
      : PaintedControl(parent), row_(row), name_(this), note_(this), mark_(this), value_(this) {
    name_.setText(row.title);
    name_.setStyle(KavroType::body());
    note_.setText(row.note.value_or(QString()));
    note_.setStyle(KavroType::labelSm());
    // The count reads left to right whatever the language: "2/3 Free".
    mark_.setText(row.ticked ? KavroFormat::ltr(row.count ? *row.count + QLatin1Char(' ') + freeLabel : freeLabel) : QString());
    mark_.setStyle(styleWith(KavroType::bodySm(), {.weight = QFont::Bold}));
    value_.setText(row.trailing);
    value_.setStyle(KavroType::labelSm());
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    if (onTap) {
      setOnTap(std::move(onTap));
      new TactileScale(this, false, kPressScale);
    }
    markAccessibleButton(this, row.title, bool(onTap), row.ticked);
  }
  QString markText() const { return mark_.text(); }
  // With a note the two lines use 6 + 24 + 18 = 48 of the 52. Without one the name line, 24 high,
  // is centred in 40 and starts at 8.
  QSize sizeHint() const override { return {240, row_.note ? 52 : 40}; }

 protected:
  void paintContent(QPainter& p) override {
    const KavroColors& colors = KavroColors::of(this);
    const qreal h = height();
    const qreal top = row_.note ? 6 : (h - 24) / 2.0;
    paintGlyphFor(this, p, mirrorRect(this, QRectF(0, top + 2, 20, 20)), row_.ticked ? KavroGlyph::squareCheck : KavroGlyph::square,
                  row_.ticked ? colors.accent : colors.textMuted, false);
    const Qt::LayoutDirection dir = layoutDirection();
    const qreal valueWidth = std::min<qreal>(120, value_.measure(120).size.width());
    const qreal markWidth = row_.ticked ? mark_.measure(120).size.width() : 0;
    qreal x = 28;
    // For a width of 240, a cost 40 wide and a mark 50 wide, the name gets at most 240 - 28 - 40 -
    // 50 - 16 = 106; without the mark it gets 240 - 28 - 40 - 8 = 164. The 16 are two gaps of 8,
    // since the mark stands between the name and the cost.
    const qreal nameRoom = std::max<qreal>(0, width() - x - valueWidth - markWidth - (markWidth > 0 ? 16 : 8));
    name_.setOptions({.maxLines = 1, .alignment = Qt::AlignLeading | Qt::AlignVCenter, .direction = dir});
    p.setPen(onTap() ? colors.text : colors.textMuted);
    const qreal nameWidth = std::min(nameRoom, name_.measure(nameRoom).size.width());
    name_.paint(p, mirrorRect(this, QRectF(x, top, nameWidth, 24)));
    if (row_.note) {
      note_.setOptions({.maxLines = 1, .alignment = Qt::AlignLeading | Qt::AlignVCenter, .direction = dir});
      p.setPen(colors.textMuted);
      note_.paint(p, mirrorRect(this, QRectF(x, top + 24, std::max<qreal>(0, width() - x - valueWidth - 8), 18)));
    }
    if (row_.ticked) {
      mark_.setOptions({.maxLines = 1, .alignment = Qt::AlignLeading | Qt::AlignVCenter, .direction = Qt::LeftToRight});
      p.setPen(colors.success);
      mark_.paint(p, mirrorRect(this, QRectF(x + nameWidth + 8, top, markWidth, 24)));
    }
    value_.setOptions({.maxLines = 1, .alignment = Qt::AlignTrailing | Qt::AlignVCenter, .direction = dir});
    p.setPen(colors.textMuted);
    value_.paint(p, mirrorRect(this, QRectF(width() - valueWidth, top, valueWidth, 24)));
  }

 private:
  // place() passes a tap action for exactly the selectable rewards, so this also tells whether the
  // line can be tapped. The name's colour follows it.
  bool onTap() const { return row_.selectable; }
  loyalty::RewardRow row_;
  ClippedLabel name_;
  ClippedLabel note_;
  ClippedLabel mark_;
  ClippedLabel value_;
};

}  // namespace

// The open tip: its title and close tile, the amount field, and one chip per method when there are
// several. Kept by the rows while the tip is open, so the field keeps focus and caret.
class QuietTipBlock : public QWidget {
 public:
  QuietTipBlock(QuietRowsActions& actions, QWidget* parent) : QWidget(parent), actions_(actions) {
    setObjectName(QStringLiteral("quiet.tip"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 8);
    column->setSpacing(8);
    auto* head = new QHBoxLayout;
    title_ = new KavroRoleText(QString(), KavroType::title(), &KavroColors::text, 1, this);
    head->addWidget(title_, 1);
    close_ = new KavroGlyphTile(KavroGlyph::close, [this] { if (actions_.closeTip) actions_.closeTip(); },
                                KavroButtonSize::compact, this);
    close_->setObjectName(QStringLiteral("quiet.close"));
    head->addWidget(close_);
    column->addLayout(head);
    fieldBox_ = new QVBoxLayout;
    column->addLayout(fieldBox_);
    chipsBox_ = new QWidget(this);
    chipsFlow_ = new FlowLayout(8, 8, chipsBox_);
    column->addWidget(chipsBox_);
  }

  void update(const CheckoutState& s, const QString& title, const QString& closeLabel) {
    title_->setText(title);
    close_->setTooltip(closeLabel);
    // The currency goes in at construction, so another currency needs another field. In the same
    // currency the field only takes the new value, so typing, which comes back through the state,
    // does not replace the widget being typed in.
    if (!field_ || currency_ != s.currency) {
      delete field_;
      currency_ = s.currency;
      // An emptied field passes 0: the holder's tip is an amount.
      field_ = new KavroAmountField({.value = s.tipMinor, .currency = currency_,
                                     .onChanged = [this](qint64 amount) { if (actions_.tip) actions_.tip(amount); },
                                     .autofocus = true},
                                    this);
      field_->setObjectName(QStringLiteral("quiet.tip_amount"));
      fieldBox_->addWidget(field_);
    } else {
      field_->setValue(s.tipMinor);
    }
    field_->setName(title);
    const bool several = s.paymentMethods.size() > 1;
    chipsBox_->setVisible(several);
    // One key per method from its id and the parts a chip shows, such as "7|Visa|card". Comparing
    // the lists rebuilds the chips when a method is added, removed, moved, renamed or given
    // another icon, and not on each typed digit.
    QStringList ids;
    for (const PaymentMethodView& m : s.paymentMethods) ids.append(m.id().wire() + QLatin1Char('|') + m.name() + QLatin1Char('|') + m.icon());
    if (several && ids != chipKeys_) {
      qDeleteAll(chips_);
      chips_.clear();
      chipKeys_ = ids;
      for (const PaymentMethodView& m : s.paymentMethods) {
        auto* chip = new KavroChip(m.name(), [this, id = m.id()] { if (actions_.tipMethod) actions_.tipMethod(id); }, false, chipsBox_);
        chip->setObjectName(QStringLiteral("quiet.tip_method.") + m.id().wire());
        chip->setGlyph(paymentGlyph(m.icon()));
        chipsFlow_->addWidget(chip);
        chips_.append(chip);
      }
    }
    const std::optional<MethodId> selected = tipChipSelection(s);
    // Chips and methods are in the same order, so the index pairs them. Both bounds are needed:
    // with a single method no chips are built, and hidden chips of an earlier, longer list may
    // still be there.
    for (qsizetype i = 0; i < chips_.size() && i < s.paymentMethods.size(); ++i)
      chips_[i]->setSelected(selected == s.paymentMethods[i].id());
  }

  KavroAmountField* field() const { return field_; }
  const QList<KavroChip*>& chips() const { return chips_; }

 private:
  QuietRowsActions& actions_;
  KavroRoleText* title_;
  KavroGlyphTile* close_;
  QVBoxLayout* fieldBox_;
  KavroAmountField* field_ = nullptr;
  QString currency_;
  QWidget* chipsBox_;
  FlowLayout* chipsFlow_;
  QList<KavroChip*> chips_;
  QStringList chipKeys_;
};

QuietRows::QuietRows(QuietRowsActions actions, QWidget* parent) : QWidget(parent), actions_(std::move(actions)) {
  setObjectName(QStringLiteral("charge.quiet"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // The block keeps a reference, so it gets the member actions_; the parameter has been moved from
  // and ends with this constructor. The block starts hidden and outside the column, and place()
  // adds it when the model has a tip row.
  tip_ = new QuietTipBlock(actions_, this);
  tip_->hide();
}

void QuietRows::update(const CheckoutState& state, const QuietRowsInputs& inputs, const Translate& translate) {
  QuietRowsModel model = quietRowsModel(state, inputs, translate);
  const bool tipOpen = state.tipOpen;
  // Runs before the comparison below, because the tip row in the model holds only its title and
  // close label: a change of amount, currency or chip choice would not show up there as a
  // difference.
  if (tipOpen) tip_->update(state, translate(QStringLiteral("order.tip")), translate(QStringLiteral("charge.remove_tip")));
  setVisible(!model.rows.isEmpty());
  // Only a change of what the rows say rebuilds them; typing elsewhere leaves them alone.
  if (placed_ && model == model_) return;
  model_ = std::move(model);
  placed_ = true;
  place(state, translate);
}

void QuietRows::place(const CheckoutState& state, const Translate& translate) {
  auto* column = static_cast<QVBoxLayout*>(layout());
  column->removeWidget(tip_);
  // The tip block may be among the old rows. It is skipped because it has to survive; deleting the
  // others also takes them out of the column.
  for (auto& [kind, w] : rows_)
    if (w != tip_) delete w;
  qDeleteAll(lines_);
  rows_.clear();
  lines_.clear();
  tip_->setVisible(state.tipOpen);
  const QString freeLabel = translate(QStringLiteral("charge.free"));
  for (qsizetype i = 0; i < model_.rows.size(); ++i) {
    const QuietRowSpec& spec = model_.rows[i];
    if (i > 0 && model_.hairlines) {
      auto* line = new KavroHairline(true, this);
      column->addWidget(line);
      lines_.append(line);
    }
    // make() gives null for a reward and the next statement fills w in, since that view also needs
    // the word for free, which make() is not given.
    QWidget* w = spec.kind == QuietRowKind::tip ? tip_ : make(spec, state);
    if (spec.kind == QuietRowKind::reward) w = new RewardLineView(*spec.reward, freeLabel, spec.tappable ? std::function<void()>([this, index = spec.reward->lineIndex] {
      if (actions_.toggleReward) actions_.toggleReward(index);
    }) : nullptr, this);
    column->addWidget(w);
    rows_.append({spec.kind, w});
  }
}

QWidget* QuietRows::make(const QuietRowSpec& spec, const CheckoutState& state) {
  // Wraps a copy of the action in a test, so tapping does nothing when the action is missing. The
  // wrapper itself is not empty, so a row given one counts as tappable even then.
  const auto call = [](const std::function<void()>& fn) { return [fn] { if (fn) fn(); }; };
  switch (spec.kind) {
    case QuietRowKind::discount:
      return new QuietRowView(spec, call(actions_.pickDiscount), nullptr, this);
    case QuietRowKind::service:
      // The wanted value is fixed when the row is built. It stays right because a change of
      // waiveService changes the row's texts, which makes the model differ and the row new.
      return new QuietRowView(spec, [this, waive = !state.waiveService] { if (actions_.waiveService) actions_.waiveService(waive); },
                              nullptr, this);
    case QuietRowKind::customer: {
      // This choice is also made at building: attaching or removing a customer changes the row's
      // value and close label, so the row is built again with the other action.
      auto* row = new QuietRowView(spec, call(state.customer ? actions_.openCustomer : actions_.pickCustomer),
                                   call(actions_.removeCustomer), this);
      row->setObjectName(QStringLiteral("quiet.customer"));
      return row;
    }
    case QuietRowKind::useLoyalty:
      return new LinkRowView(spec.title, call(actions_.useCustomerLoyalty), this);
    // With a member scanned the spec is not tappable and an empty function is passed. A wrapped
    // one would count as an action and give the row a press effect.
    case QuietRowKind::loyalty:
      return new QuietRowView(spec, spec.tappable ? call(actions_.scanLoyalty) : std::function<void()>(),
                              call(actions_.removeMember), this);
    case QuietRowKind::addTip:
      return new LinkRowView(spec.title, call(actions_.openTip), this);
    case QuietRowKind::rewardsText: {
      auto* text = new KavroRoleText(spec.title, KavroType::labelSm(), &KavroColors::textMuted, 2, this);
      text->setContentsMargins(0, 4, 0, 8);
      return text;
    }
    // place() takes care of both: it uses the kept block for the tip and builds the reward line
    // itself.
    case QuietRowKind::reward:
    case QuietRowKind::tip:
      break;
  }
  return nullptr;
}

QList<QWidget*> QuietRows::rowWidgets() const {
  QList<QWidget*> out;
  for (const auto& [kind, w] : rows_) out.append(w);
  return out;
}

QWidget* QuietRows::row(QuietRowKind kind) const {
  for (const auto& [k, w] : rows_)
    if (k == kind) return w;
  return nullptr;
}

// The block keeps its field after the tip is closed, so its visibility decides the answer: a
// closed tip gives null though the field still exists.
KavroAmountField* QuietRows::tipField() const { return tip_->isVisibleTo(this) ? tip_->field() : nullptr; }
QList<KavroChip*> QuietRows::tipChips() const { return tip_->chips(); }

}  // namespace kavro
