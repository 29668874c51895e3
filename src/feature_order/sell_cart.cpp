/*
 * Shows one place's cart in two forms, a bar for phones and a full column, and passes what the
 * user does on to the cart notifier, the note editors, printing and the sheets. Both forms watch
 * the order, ticket and cart providers, ask sellCtaFor for the main action and push the result
 * into widgets made in their constructors. The column's rebuild settles the action, density and
 * scroll form first, because its rows and footer depend on them, then updates the keyed rows and
 * last fills the footer. A resize of the column rebuilds it only when a size threshold is crossed.
 */
#include "feature_order/sell_cart.h"

#include "order_hub/drafts_state.h"
#include "order_hub/floor_state.h"

#include <QHBoxLayout>
#include <QHashFunctions>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app_core/core_access.h"
#include "app_core/dine_in.h"
#include "app_core/shell_state.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "core_bridge/uitext.h"
#include "design_system/banners.h"
#include "design_system/button.h"
#include "design_system/cards.h"
#include "design_system/chips.h"
#include "design_system/clipped_text.h"
#include "design_system/format.h"
#include "design_system/glyphs.h"
#include "design_system/modal.h"
#include "design_system/money.h"
#include "design_system/playful.h"
#include "design_system/segmented.h"
#include "design_system/sheet.h"
#include "design_system/states.h"
#include "design_system/tokens/kavro_colors.h"
#include "design_system/tokens/kavro_type.h"
#include "design_system/touch.h"
#include "feature_order/cart_controller.h"
#include "feature_order/cart_deals.h"
#include "feature_order/kitchen_chits.h"
#include "feature_order/sell_cart_lines.h"
#include "feature_order/teller_held_strip.h"
#include "feature_till/open_till_page.h"
#include "feature_items/cart_anchor.h"
#include "feature_order/cart_note_editors.h"
#include "order_hub/cart_notes.h"
#include "order_hub/tickets_state.h"
#include "records/cart_rules.h"
#include "state/wiring.h"
#include "toolkit/async.h"
#include "toolkit/bidi_text.h"
#include "toolkit/direction.h"
#include "toolkit/keyed_children.h"

namespace kavro {

// ---- rules -------------------------------------------------------------------------------------------

CartDensity cartDensityFor(qreal width) {
  // Both limits belong to the wider form: 380 is full, 379 and 320 are short, 319 is icons.
  if (width >= 380) return CartDensity::full;
  if (width >= 320) return CartDensity::short_;
  return CartDensity::icons;
}

QString sellCartTitle(KavroBridge& core, const OrderState& order, const CartState& cart,
                      const std::optional<TicketView>& ticket, const std::optional<QString>& tableLabel) {
  const QString round = trKey(core, QStringLiteral("tables.round"));
  if (ticket) {
    // The first name present wins: the table label, then the guest name, then the bill's own ref.
    const QString name = tableLabel.value_or(ticket->guestName().value_or(ticket->ref().value_or(QString())));
    // The cart holds the round that comes after those on the bill, hence the plus one: a bill with
    // two rounds gives a title ending in 3, and a bill without lines gives 1, the same number as a
    // table that has no bill yet.
    return name + QStringLiteral(" · ") + round + QLatin1Char(' ') +
           QString::number(cart::groupRounds(ticket->lines()).size() + 1);
  }
  if (tableLabel) return *tableLabel + QStringLiteral(" · ") + round + QStringLiteral(" 1");
  // Reached with neither a bill nor a table. A waiter's cart is then titled as a new bill,
  // followed by the cart's name when it has one; everyone else gets the plain order title.
  if (!order.isWaiter) return trKey(core, QStringLiteral("sell.order_title"));
  const QString newBill = trKey(core, QStringLiteral("bills.new_bill"));
  const std::optional<QString> name = cart.name();
  return name ? newBill + QStringLiteral(" · ") + *name : newBill;
}

CartFooterFit cartFooterFit(qreal footerWidth, qreal screenHeight) {
  // Either measure alone makes the footer compact, while tight depends on the height only. A 400
  // wide footer on an 800 high screen is compact but not tight; at 600 high it is both, since
  // anything under 640 is also under 900.
  return {.compact = footerWidth < 320 || screenHeight < 900, .tight = screenHeight < 640};
}

bool cartScrollsAsOne(qreal height, bool hasLinesOrTicket) {
  // A cart with nothing to list keeps its header and footer outside the scroll area at any height.
  // SellCart::rebuild() hides the scroll area in that case, and they would vanish with it.
  return height < kSingleScrollHeight && hasLinesOrTicket;
}

namespace {

QVBoxLayout* column(QWidget* host, int spacing = 0, QMargins margins = {}) {
  auto* layout = new QVBoxLayout(host);
  // Margins and spacing are set even when zero, because a Qt layout otherwise takes them from the
  // style.
  layout->setContentsMargins(margins);
  layout->setSpacing(spacing);
  return layout;
}

bool tillOpenIn(WidgetRef& ref) {
  // Selects just whether an own till exists, so the callers depend on that one fact and not on the
  // rest of the shell state.
  return ref.select(shellProvider, [](const ShellState& shell) { return shell.ownTill.has_value(); });
}

// A label at the start and an amount at the end; the muted row is smaller and in the secondary colour.
class FigureRow : public QWidget {
 public:
  explicit FigureRow(bool muted) : muted_(muted) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    label_ = new KavroClippedText(QString(), muted ? KavroType::bodySm() : KavroType::label());
    amount_ = new AnimatedMoneyText();
    amount_->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    row->addWidget(label_, 1);
    row->addWidget(amount_, 0);
  }
  // A given colour applies to the amount alone; the label keeps the normal or the muted text
  // colour. The footer uses this for the discount.
  void set(const QString& label, qint64 amount, const QString& currency, std::optional<QColor> color = std::nullopt) {
    label_->setText(label);
    const KavroColors& colors = KavroColors::of(this);
    label_->setColor(muted_ ? colors.textSecondary : colors.text);
    amount_->setLook({.amount = amount, .currency = currency, .style = muted_ ? &KavroType::num() : &KavroType::money(),
                      .color = color ? color : std::optional<QColor>(muted_ ? colors.textSecondary : colors.text)});
    // The label has the row's stretch, so the amount needs a minimum width to keep from being
    // squeezed. It is the natural width in this widget's locale, rounded up, plus 4 to spare: 61.2
    // becomes 66.
    amount_->setMinimumWidth(int(std::ceil(MoneyLayout(amount_->look(), KavroFormat::localeOf(this)).naturalSize().width())) + 4);
  }
  QString labelText() const { return label_->label().text(); }

 private:
  bool muted_;
  KavroClippedText* label_;
  AnimatedMoneyText* amount_;
};

// The cart symbol, 20 across.
class CartIcon : public QWidget {
 public:
  CartIcon() {
    setFixedSize(20, 20);
    // Mouse events pass through the icon to the widget beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  // The anchor pad around it is sized from its hint; a fixed size alone leaves the hint invalid and
  // the pad zero wide, so the flight would find no target.
  QSize sizeHint() const override { return {20, 20}; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintGlyphFor(this, painter, QRectF(rect()), KavroGlyph::bag, KavroColors::of(this).text, false);
  }
};

// The header's row with its hairline below.
class HeaderRow : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    // The line takes the lowest pixel row of the header itself, so the layout needs no separate
    // widget for it.
    painter.fillRect(QRectF(0, height() - 1, width(), 1), KavroColors::of(this).hairline);
  }
};

}  // namespace

// ---- the mode toggle -------------------------------------------------------------------------------

CartModeToggle::CartModeToggle(CartPlace place, CartDensity density, QWidget* parent)
    : QWidget(parent), ref_(this, [this] { rebuild(); }), place_(std::move(place)), density_(density) {
  // rebuild() adds the segments through layout(), so the layout has to be there before the first
  // rebuild.
  column(this);
  whenPlaced(this, [this] { ref_.rebuildNow(); });
}

void CartModeToggle::setDensity(CartDensity density) {
  density_ = density;
  // The footer calls this on each fill, even with the density unchanged. rebuild() then just
  // refreshes the items and the value of the existing control.
  if (ref_.alive()) ref_.rebuildNow();
}

void CartModeToggle::rebuild() {
  const bool dineIn = ref_.watch(dineInProvider(place_.cart()));
  const std::shared_ptr<KavroBridge> core = bridge(ref_);
  const bool icons = density_ == CartDensity::icons;
  // The segment values are the provider's own: false is pickup and true is dine-in, so a choice is
  // written back without any mapping.
  QList<KavroSegmentItem<bool>> items{
      {false, trKey(*core, QStringLiteral("charge.pickup")), QStringLiteral("cart-mode-pickup"), QString(), KavroGlyph::bag},
      {true, trKey(*core, QStringLiteral("charge.dine_in")), QStringLiteral("cart-mode-dine-in"), QString(),
       KavroGlyph::table}};
  // The cast is sound as long as segments_ is given nothing but the KavroSegmented<bool> made
  // below.
  auto* segments = static_cast<KavroSegmented<bool>*>(segments_);
  // The icons flag goes in through the constructor, so another density needs a new control. The
  // test compares densities and not flags, which means a step from full to short also replaces it
  // although both show labels.
  if (!segments || builtFor_ != density_) {
    delete segments_;
    // A choice goes to the provider and comes back through the watch above, so the control and the
    // rest of the screen read one shared value.
    segments = new KavroSegmented<bool>(
        items, dineIn, [this](const bool& value) { ref_.notifier(dineInProvider(place_.cart())).set(value); },
        KavroSegmentStyle::track, icons);
    segments->setObjectName(QStringLiteral("cart-service-mode"));
    segments_ = segments;
    builtFor_ = density_;
    layout()->addWidget(segments);
  } else {
    // The items are set again as well as the value, since their labels are translated text that is
    // read anew on each rebuild.
    segments->setItems(items);
    segments->setValue(dineIn);
  }
}

// ---- the no-till notice ----------------------------------------------------------------------------

SellNoTillNotice::SellNoTillNotice(QString message, QWidget* parent)
    : QWidget(parent), ref_(this, [this] { rebuild(); }), message_(std::move(message)) {
  setObjectName(QStringLiteral("sell-no-till"));
  banner_ = new NoticeBanner(message_, ChipTone::warning);
  banner_->setIcon(QStringLiteral("lock"));
  banner_->setAction([this] { launch(openTillPage(this, ref_), "open till page"); });
  column(this)->addWidget(banner_);
  whenPlaced(this, [this] { ref_.rebuildNow(); });
}

void SellNoTillNotice::setMessage(const QString& message) {
  // The message is kept as well as shown, because rebuild() sets the banner's text from this field
  // again.
  message_ = message;
  banner_->setText(message);
}

void SellNoTillNotice::rebuild() {
  banner_->setText(message_);
  // The pill's label comes from the bridge through ref_, so it is set here and not in the
  // constructor.
  banner_->setTrailing(BannerActionPill{trKey(*bridge(ref_), QStringLiteral("sell.open_till"))});
}

// ---- the phone bar ---------------------------------------------------------------------------------

// The bar's body: an up-chevron, the count and the amount; opens the cart sheet.
class SellBar::Body : public PaintedControl {
 public:
  Body() {
    new TactileScale(this, true);
    setFixedHeight(56);
    // The nudge wraps an empty widget that draws nothing. Its amount is what counts:
    // paintContent() reads it to enlarge the count text for a moment. It ignores the mouse so that
    // taps reach the body.
    count_ = new Nudge(new QWidget, 0, NudgeKind::pop, this);
    count_->setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  void set(const QString& text, qint64 count, qint64 amount, const QString& currency) {
    text_ = text;
    count_->setTrigger(int(count));
    // The colour stays empty in the stored look and is filled in from the theme at painting time.
    look_ = {.amount = amount, .currency = currency, .style = &KavroType::money(), .color = {}};
    // The amount it shows is read with the count ("1 item, SAR 7.00").
    markAccessibleButton(this, text_ + QStringLiteral(", ") + MoneyLayout(look_, KavroFormat::localeOf(this)).text(), true);
    update();
  }
  const QString& text() const { return text_; }

 protected:
  void paintContent(QPainter& painter) override {
    painter.setRenderHint(QPainter::Antialiasing);
    const KavroColors& colors = KavroColors::of(this);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colors.surfaceSunken);
    painter.drawRoundedRect(QRectF(rect()), 14, 14);
    // Rectangles here are worked out for left to right and then mirrored, so one set of numbers
    // serves both directions.
    paintGlyphFor(this, painter, mirrorRect(this, QRectF(12, (height() - 20) / 2.0, 20, 20)), KavroGlyph::chevronUp,
                  colors.text, false);
    const MoneyLayout money({.amount = look_.amount, .currency = look_.currency, .style = look_.style,
                             .color = colors.text},
                            KavroFormat::localeOf(this));
    // The amount may take at most half of the bar and the text gets the rest. With a bar 300 wide
    // and an amount of 90, the text runs from 40 to 190 and the amount from 198 to 288, which
    // leaves a gap of 8 between them and 12 at the end.
    const qreal moneyW = std::min<qreal>(width() / 2.0, money.naturalSize().width());
    const qreal scale = 1 + 0.08 * count_->amount();
    TextOptions options;
    options.direction = layoutDirection();
    options.alignment = Qt::AlignLeading | Qt::AlignVCenter;
    // A count in words ("two items" is one word in Arabic, "one item" two) takes a second line before it is cut.
    options.maxLines = 2;
    painter.save();
    const QRectF textBox = mirrorRect(this, QRectF(40, 0, width() - 52 - moneyW - 8, height()));
    // Moving the origin to the box's centre, scaling and moving back makes the text grow around
    // its own middle. At a nudge amount of 1 it is 1.08 times its size; at 0 it is unchanged.
    painter.translate(textBox.center());
    painter.scale(scale, scale);
    painter.translate(-textBox.center());
    painter.setPen(colors.text);
    TextPainter::paint(painter, textBox, text_, KavroType::label(), options);
    painter.restore();
    money.paint(painter, mirrorRect(this, QRectF(width() - 12 - moneyW, 0, moneyW, height())), colors.text,
                Qt::AlignTrailing);
  }

 private:
  QString text_;
  MoneyLook look_;
  Nudge* count_;
};

SellBar::SellBar(CartPlace place, std::function<void()> onOpen, std::function<void()> onCta,
                 QWidget* parent)
    : QWidget(parent),
      ref_(this, [this] { rebuild(); }),
      place_(std::move(place)),
      onOpen_(std::move(onOpen)),
      onCta_(std::move(onCta)) {
  setObjectName(QStringLiteral("sell-bar"));
  // Everything sits in one inner widget, so a single switch empties the bar and sizeHint() can
  // tell from it whether there is anything to measure.
  content_ = new QWidget(this);
  auto* stack = column(content_, 8, {16, 8, 16, 12});
  notice_ = new SellNoTillNotice(QString());
  reason_ = new KavroRoleText(QString(), KavroType::bodySm(), &KavroColors::warning, 1);
  reason_->label().setOptions({.maxLines = 2});
  stack->addWidget(notice_);
  stack->addWidget(reason_);
  auto* row = new QHBoxLayout;
  row->setSpacing(10);
  anchor_ = new CartAnchorPad(new CartIcon, true);
  body_ = new Body;
  body_->setObjectName(QStringLiteral("sell-bar-body"));
  // The tap looks at the stored callback when it happens, so a bar made without one ignores taps.
  body_->setOnTap([this] {
    if (onOpen_) onOpen_();
  });
  action_ = new KavroButton(QString(), [this] {
    if (onCta_) onCta_();
  });
  action_->setObjectName(QStringLiteral("sell-bar-action"));
  row->addWidget(anchor_, 0, Qt::AlignVCenter);
  row->addWidget(body_, 1);
  row->addWidget(action_);
  stack->addLayout(row);
  column(this)->addWidget(content_);
  whenPlaced(this, [this] { ref_.rebuildNow(); });
}

QWidget* SellBar::body() const { return body_; }

QString SellBar::bodyText() const { return static_cast<Body*>(body_)->text(); }

// A zero hint keeps an empty bar from claiming space in the layout around it. isVisible() is also
// false while a parent is hidden, so the hint is zero then too.
QSize SellBar::sizeHint() const { return content_->isVisible() ? content_->sizeHint() : QSize(0, 0); }

// The theme's canvas as it is when painted, followed through a theme chosen while the bar shows.
void SellBar::paintEvent(QPaintEvent* event) {
  QWidget::paintEvent(event);
  QPainter(this).fillRect(rect(), KavroColors::of(this).canvas);
}

void SellBar::rebuild() {
  const OrderState order = ref_.watch(orderProvider);
  const TicketsState tickets = ref_.watch(ticketsProvider);
  const CartState cart = ref_.watch(cartProvider(place_));
  const bool tillOpen = tillOpenIn(ref_);
  const std::shared_ptr<KavroBridge> core = bridge(ref_);
  const SellCta cta = sellCtaFor(order, tickets, cart, *core, tillOpen);
  // The bar exists for a cart with at least one item; at a count of zero the whole widget goes
  // away.
  const bool shown = cta.count >= 1;
  content_->setVisible(shown);
  setVisible(shown);
  // The size hint follows the visibility of content_, so the layout is told after the switch. This
  // comes before the early return so that a bar that has just been emptied reports its zero size
  // as well.
  updateGeometry();
  if (!shown) return;
  notice_->setVisible(cta.noShift);
  if (cta.noShift) notice_->setMessage(cta.reason.value_or(QString()));
  // The notice and this line never show together. Without a till the reason is the notice's
  // message; with a till and a disabled action it appears here; with an enabled action it is left
  // to the button's hold hint below.
  const bool reasonShown = !cta.noShift && !cta.enabled && cta.reason;
  reason_->setVisible(reasonShown);
  if (reasonShown) {
    reason_->setText(*cta.reason);
  }
  // A fire action shows the cart's subtotal, a charge action the amount that came with the action
  // from sellCtaFor.
  body_->set(readPlural(*core, QStringLiteral("waiter.items")).counted(cta.count),
             cta.count,
             cta.fire ? cart.totals.subtotalMinor() : cta.amountMinor, order.currency);
  action_->setLabel(cta.label);
  action_->setGlyph(cta.fire ? KavroGlyph::flame : KavroGlyph::wallet);
  action_->setBusy(cart.isBusy);
  action_->setButtonEnabled(cta.enabled);
  action_->setHoldHint(cta.reason.value_or(QString()));
}

// ---- the cart column ---------------------------------------------------------------------------------

// The item count: a pill that pops when the count changes.
class SellCart::Badge : public QWidget {
 public:
  Badge() {
    face_ = new Face;
    nudge_ = new Nudge(face_, 0, NudgeKind::pop, this);
    setFixedHeight(24);
  }
  void setCount(qint64 count) {
    // The nudge is triggered by a change of the count, with pops_ supplying the trigger value. The
    // comparison has to come before the face's count is overwritten in the next statement, or no
    // change would ever be seen.
    if (count != face_->count) nudge_->setTrigger(nudge_->play().value() >= 0 ? ++pops_ : pops_);
    face_->count = count;
    // The pill is the number's width plus 14, but at least as wide as its height of 24: a digit 8
    // wide gives 22 and is raised to 24, a number 25 wide gives 39. The huge measuring width keeps
    // the number on one line.
    const int w = std::max(24, int(TextPainter::measure(QString::number(count), KavroType::num(), 1e6).size.width()) + 14);
    setFixedWidth(w);
    face_->update();
  }
  qint64 count() const { return face_->count; }

 protected:
  // The nudge is a bare child without a layout, so its geometry has to follow the badge by hand.
  void resizeEvent(QResizeEvent*) override { nudge_->setGeometry(rect()); }

 private:
  struct Face : QWidget {
    qint64 count = 0;
    void paintEvent(QPaintEvent*) override {
      QPainter painter(this);
      painter.setRenderHint(QPainter::Antialiasing);
      const KavroColors& colors = KavroColors::of(this);
      painter.setPen(Qt::NoPen);
      painter.setBrush(colors.ink);
      painter.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
      painter.setPen(colors.onInk);
      TextOptions options;
      options.direction = Qt::LeftToRight;
      options.alignment = Qt::AlignCenter;
      TextPainter::paint(painter, QRectF(rect()), QString::number(count), KavroType::num(), options);
    }
  };
  Face* face_;
  Nudge* nudge_;
  int pops_ = 0;
};

// The footer: the mode toggle, the fire figures and button, or the charge blocks and bar, and the
// started-at line.
class SellCart::Footer : public QWidget {
 public:
  struct Actions {
    std::function<void()> onNote;
    std::function<void()> onKitchenNote;
    std::function<void()> onPark;
    std::function<void()> onKitchenPrint;
    std::function<void()> onKitchenPreview;
  };

  // Makes the widgets of both the fire form and the charge form once, without texts; set() decides
  // which of them show. The fire button and the charge bar start without an action because set()
  // hands them the current one.
  Footer(CartPlace place, Actions actions) : place_(place) {
    setObjectName(QStringLiteral("cart-footer"));
    stack_ = column(this, 12, {16, 12, 16, 12});
    toggle_ = new CartModeToggle(place, CartDensity::full);
    tools_ = new QWidget;
    toolsRow_ = new QHBoxLayout(tools_);
    toolsRow_->setContentsMargins(0, 0, 0, 0);
    toolsRow_->setSpacing(8);
    note_ = new KavroGlyphTile(KavroGlyph::note, std::move(actions.onNote), KavroButtonSize::tool);
    note_->setObjectName(QStringLiteral("cart-order-note"));
    kitchenNote_ = new KavroGlyphTile(KavroGlyph::chef, std::move(actions.onKitchenNote), KavroButtonSize::tool);
    kitchenNote_->setObjectName(QStringLiteral("cart-kitchen-note"));
    kitchen_ = new KavroButton(QString(), std::move(actions.onKitchenPrint), KavroButtonVariant::secondary,
                               KavroButtonSize::tool);
    kitchen_->setObjectName(QStringLiteral("print-cart-kitchen"));
    kitchen_->setGlyph(KavroGlyph::printer);
    // One button serves both chit actions: a tap prints and a long press previews.
    kitchen_->setLongPressAction(std::move(actions.onKitchenPreview));
    toolsRow_->addWidget(note_);
    toolsRow_->addWidget(kitchen_, 1);
    toolsRow_->addWidget(kitchenNote_);
    actionRow_ = new QWidget;
    auto* actionRow = new QHBoxLayout(actionRow_);
    actionRow->setContentsMargins(0, 0, 0, 0);
    actionRow->setSpacing(8);
    park_ = new KavroGlyphTile(KavroGlyph::pause, std::move(actions.onPark), KavroButtonSize::bar);
    park_->setObjectName(QStringLiteral("cart-park"));
    roundTotal_ = new FigureRow(false);
    billSoFar_ = new FigureRow(true);
    fire_ = new KavroButton(QString(), nullptr, KavroButtonVariant::primary, KavroButtonSize::bar);
    fire_->setObjectName(QStringLiteral("cart-fire"));
    fire_->setGlyph(KavroGlyph::flame);
    notice_ = new SellNoTillNotice(QString());
    discount_ = new FigureRow(false);
    discount_->setObjectName(QStringLiteral("cart-discount"));
    charge_ = new KavroMoneyBar(QString(), 0, QString(), nullptr);
    charge_->setObjectName(QStringLiteral("cart-charge"));
    charge_->setBarSize(KavroButtonSize::bar);
    started_ = new KavroRoleText(QString(), KavroType::bodySm(), &KavroColors::textMuted, 1);
    started_->label().setOptions({.alignment = Qt::AlignCenter});
    started_->setObjectName(QStringLiteral("cart-started-at"));
    spacer_ = new QWidget;
    spacer_->setFixedHeight(16);
    actionRow->addWidget(park_);
    actionRow->addWidget(charge_, 1);
    // This is the footer's order from top to bottom. The toggle has to stay first, since set()
    // puts it back at index 0 when it leaves the toolbar's row.
    for (QWidget* w : std::initializer_list<QWidget*>{toggle_, tools_, roundTotal_, billSoFar_, fire_, notice_,
                                                      discount_, actionRow_, started_, spacer_}) {
      stack_->addWidget(w);
    }
  }

  // What one fill of the footer shows, gathered by SellCart::rebuild(). The optional figures and
  // texts stay empty while their providers have no value yet, so set() must cope without each of
  // them.
  struct Shown {
    bool lines = false;
    bool counter = false;
    SellCta cta;
    CartState cart;
    std::optional<TicketView> ticket;
    QString currency;
    CartDensity density = CartDensity::full;
    std::optional<qint64> billSoFar;
    std::optional<QString> discountShort;
    std::optional<QString> note;
    std::optional<QString> kitchenNote;
    bool canPark = false;
  };

  void set(const Shown& s, KavroBridge& core, std::function<void()> onCta) {
    const KavroColors& colors = KavroColors::of(this);
    // Width is the footer's own but height is the window's, as the footer's height depends on what
    // it shows. At 360 wide in a window 844 high the fit is compact, and the gaps are 8 instead of
    // 12.
    const CartFooterFit fit = cartFooterFit(width(), window() ? window()->height() : 1000);
    const int gap = fit.compact ? 8 : 12;
    stack_->setSpacing(gap);
    stack_->setContentsMargins(16, fit.compact ? 8 : 12, 16, fit.compact ? 8 : 12);
    const auto tr = [&core](const char* key) { return trKey(core, QString::fromLatin1(key)); };
    const bool empty = !s.lines;
    // An empty cart that is not a counter cart, such as a bill with nothing new on it, hides all
    // the other parts. The spacer is then what gives the footer its height.
    spacer_->setVisible(empty && !s.counter);
    // Only a counter cart offers the toggle: while empty in any case, and with lines as long as
    // they are to be charged and not fired.
    toggle_->setVisible(s.counter && (empty || !s.cta.fire));
    toggle_->setDensity(s.density);
    const bool full = s.lines;
    // At icon density the toggle joins the toolbar's row; otherwise it sits above it.
    const bool toggleInRow = full && s.density == CartDensity::icons;
    // Compares where the toggle should be with where it is, so it moves between the two layouts
    // only when that differs. Fills at an unchanged density leave it alone.
    if (toggleInRow != (toolsRow_->indexOf(toggle_) >= 0)) {
      if (toggleInRow) {
        stack_->removeWidget(toggle_);
        toolsRow_->insertWidget(0, toggle_);
        toggle_->setFixedWidth(100);
      } else {
        toolsRow_->removeWidget(toggle_);
        stack_->insertWidget(0, toggle_);
        // setFixedWidth() had set both the minimum and the maximum to 100. Both must be released,
        // or the toggle would stay 100 wide above the toolbar.
        toggle_->setMinimumWidth(0);
        toggle_->setMaximumWidth(QWIDGETSIZE_MAX);
      }
    }
    tools_->setVisible(full);
    if (full) {
      noteTile(note_, tr("sell.note_title"), s.note, colors);
      noteTile(kitchenNote_, tr("sell.kitchen_cart_note_field"), s.kitchenNote, colors);
      // Counts the cart's lines, whereas the header's badge shows the item count from the totals;
      // the two can differ.
      const QString count = QString::number(s.cart.lines.size());
      const bool icons = s.density == CartDensity::icons;
      kitchen_->setLabel(icons ? QString() : tr("sell.kitchen_cart_button"));
      // Without room for a label the button's name moves to the hold hint together with the count,
      // in the form "name (3)".
      kitchen_->setHoldHint(icons ? tr("sell.kitchen_cart_button") + QStringLiteral(" (") + count + QLatin1Char(')')
                                  : QString());
      kitchen_->setTrailing(count, &KavroType::num());
    }
    actionRow_->setVisible(full && !s.cta.fire);
    // Parking belongs to the charge form, so a cart that is to be fired does not offer it even if
    // canPark is set.
    park_->setVisible(full && !s.cta.fire && s.canPark);
    if (s.canPark) {
      park_->setLabel(s.density == CartDensity::icons ? QString() : tr("sell.park"));
      park_->setHoldHint(tr("drafts.hold"));
      park_->setTooltip(tr("drafts.hold"));
    }
    // The parts below follow cta.fire: the round total, the bill so far and the fire button on one
    // side, the no-till notice and the discount on the other. The bill so far also needs a bill to
    // speak of.
    roundTotal_->setVisible(full && s.cta.fire);
    billSoFar_->setVisible(full && s.cta.fire && s.ticket.has_value());
    fire_->setVisible(full && s.cta.fire);
    notice_->setVisible(full && !s.cta.fire && s.cta.noShift);
    discount_->setVisible(full && !s.cta.fire && s.cart.totals.discountMinor() > 0);
    const std::optional<QString> startedAt = s.cart.meta.startedAt();
    started_->setVisible(full && startedAt && !startedAt->isEmpty());
    // Everything filled in below is hidden without lines, so the old texts can stay where they are
    // until lines return.
    if (!full) return;
    if (s.cta.fire) {
      roundTotal_->set(tr("sell.round_total"), s.cart.totals.subtotalMinor(), s.currency);
      // Until the provider has a figure the bill's own total is shown, so the row never appears
      // without an amount.
      if (s.ticket) billSoFar_->set(tr("sell.bill_so_far"), s.billSoFar.value_or(s.ticket->totalMinor()), s.currency);
      fire_->setLabel(s.cta.label + QStringLiteral(" · ") +
                      readPlural(core, QStringLiteral("waiter.items")).counted(s.cta.count));
      fire_->setBusy(s.cart.isBusy);
      fire_->setButtonEnabled(s.cta.enabled);
      fire_->setAction(onCta);
    } else {
      if (s.cta.noShift) notice_->setMessage(s.cta.reason.value_or(QString()));
      if (s.cart.totals.discountMinor() > 0) {
        QString label = tr("sell.discount");
        if (s.discountShort) label += QStringLiteral(" · ") + *s.discountShort;
        // The discount is held as a positive number and shown as a deduction: 500 minor units
        // appear as minus 500.
        discount_->set(label, -s.cart.totals.discountMinor(), s.currency, colors.success);
      }
      charge_->setLabel(s.cta.label);
      charge_->setAmount(s.cta.amountMinor, s.currency);
      charge_->setBarEnabled(s.cta.enabled);
      charge_->setBusy(s.cart.isBusy);
      // The notice already gives the reason when no till is open, so the bar carries it only in
      // the other cases.
      charge_->setNote(s.cta.noShift ? QString() : s.cta.reason.value_or(QString()));
      charge_->setAction(onCta);
    }
    if (startedAt && !startedAt->isEmpty()) {
      // The time is isolated as left-to-right text so that its parts keep their order inside a
      // right-to-left line.
      started_->setText(tr("sell.cart_started_at") + QLatin1Char(' ') +
                        bidi::ltr(core.formatTime(*startedAt, TimeStyle::time)));
    }
  }

  CartModeToggle* toggle() const { return toggle_; }
  KavroButton* fire() const { return fire_; }
  QHBoxLayout* toolsRow() const { return toolsRow_; }
  KavroMoneyBar* charge() const { return charge_; }
  SellNoTillNotice* notice() const { return notice_; }

 protected:
  // The theme's surface as it is when painted, lines or none, whichever theme was chosen while the
  // cart showed; then the hairline over it.
  void paintEvent(QPaintEvent* event) override {
    QWidget::paintEvent(event);
    QPainter painter(this);
    const KavroColors& colors = KavroColors::of(this);
    painter.fillRect(rect(), colors.surface);
    painter.fillRect(QRectF(0, 0, width(), 1), colors.hairline);
  }

 private:
  // A note tile: filled in the primary tint and read out with its note when there is one.
  static void noteTile(KavroGlyphTile* tile, const QString& label, const std::optional<QString>& note,
                       const KavroColors& colors) {
    // A note of nothing but spaces counts as no note. The tile then gets the plain label and both
    // colours are cleared, so a deleted note leaves no tint behind.
    const QString value = note.value_or(QString()).trimmed();
    tile->setHoldHint(label);
    tile->setTooltip(value.isEmpty() ? label : label + QStringLiteral(": ") + value);
    tile->setBackground(value.isEmpty() ? std::nullopt : std::optional<QColor>(colors.inkSoft));
    tile->setColor(value.isEmpty() ? std::nullopt : std::optional<QColor>(colors.ink));
  }

  CartPlace place_;
  QVBoxLayout* stack_;
  CartModeToggle* toggle_;
  QWidget* tools_;
  QHBoxLayout* toolsRow_;
  KavroGlyphTile* note_;
  KavroButton* kitchen_;
  KavroGlyphTile* kitchenNote_;
  QWidget* actionRow_;
  KavroGlyphTile* park_;
  FigureRow* roundTotal_;
  FigureRow* billSoFar_;
  KavroButton* fire_;
  SellNoTillNotice* notice_;
  FigureRow* discount_;
  KavroMoneyBar* charge_;
  KavroClippedText* started_;
  QWidget* spacer_;
};

SellCart::SellCart(SellCartInputs inputs, QWidget* parent)
    : QWidget(parent), in_(std::move(inputs)), ref_(this, [this] { rebuild(); }) {
  setObjectName(QStringLiteral("sell-cart"));
  outer_ = column(this);
  header_ = new HeaderRow;
  header_->setObjectName(QStringLiteral("cart-header"));
  header_->setFixedHeight(64);
  auto* row = new QHBoxLayout(header_);
  row->setContentsMargins(16, 0, 12, 0);
  row->setSpacing(10);
  anchor_ = new CartAnchorPad(new CartIcon, false);
  title_ = new KavroClippedText(QString(), KavroType::title());
  badge_ = new Badge;
  badge_->setObjectName(QStringLiteral("cart-count"));
  more_ = new KavroGlyphTile(KavroGlyph::more, [this] { openMore(); }, KavroButtonSize::compact);
  more_->setObjectName(QStringLiteral("cart-more"));
  row->addWidget(anchor_, 0, Qt::AlignVCenter);
  row->addWidget(title_, 1);
  row->addWidget(badge_);
  held_ = new TellerHeldStrip(in_.place, HeldChipStyle::full, false);
  // Hidden until rebuild() has decided whether the strip or the title gets the header's free
  // width; both are added with a stretch of 1.
  held_->hide();
  row->addWidget(held_, 1);
  row->addWidget(more_);
  // The close tile exists only for a cart that can be closed, so later uses of close_ have to
  // check it.
  if (in_.onClose) {
    close_ = new KavroGlyphTile(KavroGlyph::close, in_.onClose, KavroButtonSize::compact);
    close_->setObjectName(QStringLiteral("cart-close"));
    row->addWidget(close_);
  }
  scroll_ = new QScrollArea;
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setWidgetResizable(true);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scrolled_ = new QWidget;
  scrolledColumn_ = column(scrolled_, 8, {12, 12, 12, 12});
  lines_ = new KeyedChildren(8);
  lines_->setObjectName(QStringLiteral("cart-lines"));
  scrolledColumn_->addWidget(lines_);
  // The stretch keeps a short list at the top instead of spreading it over the viewport. arrange()
  // relies on it being the last item.
  scrolledColumn_->addStretch();
  scroll_->setWidget(scrolled_);
  // The cart sits on the page's canvas, or a ground sheet's, which is the canvas too.
  empty_ = new EmptyState({.icon = QStringLiteral("cart"),
                           .animation = QStringLiteral("empty_cart"),
                           .surface = &KavroColors::canvas});
  empty_->setObjectName(QStringLiteral("cart-empty"));
  // The footer's callbacks hold a guarded pointer and do nothing once the column is gone.
  const QPointer<SellCart> self = this;
  footer_ = new Footer(
      in_.place,
      {.onNote = [self] { if (self) launch(editCartNote(self, self->ref_, self->in_.place), "cart note"); },
       .onKitchenNote =
           [self] {
             if (self) launch(editCartKitchenNote(self, self->ref_, self->in_.place), "cart kitchen note");
           },
       .onPark =
           [self] {
             if (self) launch(self->ref_.notifier(cartProvider(self->in_.place)).hold(), "park the order");
           },
       .onKitchenPrint =
           [self] {
             if (!self) return;
             // The labels are read at the tap and not when the callback is made, so the chit names
             // the table and bill the cart has at that moment.
             const auto [label, ref] = self->chitLabels();
             launch(printWholeCartToKitchen(self, self->ref_, self->in_.place, label, ref), "cart chit");
           },
       .onKitchenPreview =
           [self] {
             if (!self) return;
             const auto [label, ref] = self->chitLabels();
             launch(previewWholeCartKitchenChit(self, self->ref_, self->in_.place, label, ref), "cart chit preview");
           }});
  outer_->addWidget(header_);
  // The list and the empty state take turns in the same space: both have a stretch of 1, and
  // rebuild() shows exactly one of them.
  outer_->addWidget(scroll_, 1);
  outer_->addWidget(empty_, 1);
  outer_->addWidget(footer_);
  whenPlaced(this, [this] { ref_.rebuildNow(); });
}

SellCart::~SellCart() = default;

QString SellCart::title() const { return title_->label().text(); }
QWidget* SellCart::footer() const { return footer_; }

void SellCart::placeHeld() {
  // The style and the fold follow the density and the room the strip has.
  const CartDensity density = density_;
  // The density is captured by value, so this has to run again after each change; rebuild() does
  // that. At full density a room of 300 gives full chips and 250 gives numbers, both unfolded.
  // Icon density or a room under 100 folds the strip.
  held_->setLookForWidth([density](int room) {
    return std::pair(density == CartDensity::full && room >= 280 ? HeldChipStyle::full : HeldChipStyle::number,
                     density == CartDensity::icons || room < 100);
  });
}

void SellCart::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const CartDensity density = cartDensityFor(width());
  const bool asOne = cartScrollsAsOne(height(), hasContent_);
  // The stored values are those of the last rebuild. Shrinking from 400 to 390 changes neither and
  // costs nothing, while 385 to 375 passes the 380 limit and rebuilds.
  if (density != density_ || asOne != asOne_) ref_.rebuildNow();
}

void SellCart::arrange() {
  // Below the threshold the header and the footer scroll with the lines.
  const bool inside = scrolledColumn_->indexOf(header_) >= 0;
  // The header's actual place tells which arrangement is in force, so a repeated call with the
  // same form does nothing.
  if (asOne_ == inside) return;
  if (asOne_) {
    outer_->removeWidget(header_);
    outer_->removeWidget(footer_);
    scrolledColumn_->insertWidget(0, header_);
    // The lines move to index 1 once the header is in front of them, so their index is looked up
    // again. The footer goes right after them, at 2, and stays ahead of the stretch.
    scrolledColumn_->insertWidget(scrolledColumn_->indexOf(lines_) + 1, footer_);
  } else {
    scrolledColumn_->removeWidget(header_);
    scrolledColumn_->removeWidget(footer_);
    // The header returns to the front and the footer to the end, after the scroll area and the
    // empty state, which never left.
    outer_->insertWidget(0, header_);
    outer_->addWidget(footer_);
  }
}

QList<KeyedChild> SellCart::lineRows(KavroBridge& core, const OrderState& order, const CartState& cart,
                                     const std::optional<TicketView>& ticket,
                                     const std::optional<QString>& tableLabel) {
  const auto tr = [&core](const char* key) { return trKey(core, QString::fromLatin1(key)); };
  // Rows are listed from top to bottom, each with a key and a function that makes its widget: the
  // bill's rounds, this round's heading, applied deals, suggested deals, the cart's lines and the
  // notes. Prefixes keep keys of different kinds apart, so a deal and a line with the same id do
  // not clash.
  QList<KeyedChild> rows;
  const auto muted = [](QString text) {
    return [text] {
      return static_cast<QWidget*>(new KavroRoleText(text, KavroType::bodySm(), &KavroColors::textMuted, 1));
    };
  };
  if (ticket) {
    const QList<cart::TicketRound> rounds = cart::groupRounds(ticket->lines());
    const QString count = trCount(core, QStringLiteral("sell.rounds_count"), rounds.size());
    rows << KeyedChild{QStringLiteral("bill-header"), [tr] {
                         auto* header = new KavroSectionHeader(tr("sell.on_the_bill"));
                         // Left empty because the count changes while the header row is kept. The
                         // method stores the text in billRounds_, and rebuild() finds this label
                         // by its object name and fills it.
                         auto* rounds = new KavroClippedText(QString(), KavroType::num());
                         rounds->setObjectName(QStringLiteral("bill-rounds-count"));
                         header->setTrailing(rounds);
                         return static_cast<QWidget*>(header);
                       }};
    // A bill may exist before it has any lines; a muted text then stands in for the rounds.
    if (rounds.isEmpty()) rows << KeyedChild{QStringLiteral("bill-pending"), muted(tr("tables.bill_pending"))};
    for (const cart::TicketRound& round : rounds) {
      const QString tag = tr("sell.round_tag").replace(QStringLiteral("{count}"), QString::number(round.number));
      // A round without a firing time gets an empty text, so the formatter is never asked to read
      // an empty string.
      const QString time = round.firedAt.isEmpty() ? QString() : core.formatTime(round.firedAt, TimeStyle::time);
      for (const TicketLineView& line : round.lines) {
        rows << KeyedChild{QStringLiteral("bill-line-") + line.id(), [tag, line, currency = order.currency, time] {
                             return new OnBillLine(tag, line, currency, time);
                           }};
      }
    }
    rows << KeyedChild{QStringLiteral("this-round"), [tr] { return new KavroSectionHeader(tr("sell.this_round")); }};
    if (cart.lines.isEmpty()) rows << KeyedChild{QStringLiteral("round-empty"), muted(tr("order.cart_empty"))};
    billRounds_ = count;
  }
  const QPointer<SellCart> self = this;
  // The notifier is looked up at the tap, and the result is null once the column is gone, which is
  // why both deal callbacks test it.
  const auto cartOf = [self]() -> CartNotifier* {
    return self ? &self->ref_.notifier(cartProvider(self->in_.place)) : nullptr;
  };
  for (const AppliedDealView& deal : cart.appliedDeals) {
    rows << KeyedChild{QStringLiteral("deal-applied-") + deal.dealId(), [deal, currency = order.currency, cartOf] {
                         return new AppliedDealRow(deal, currency, [cartOf, id = deal.dealId()] {
                           if (CartNotifier* cart = cartOf()) launch(cart->removeDeal(id), "remove deal");
                         });
                       }};
  }
  for (const DealSuggestion& deal : cart.dealSuggestions) {
    rows << KeyedChild{QStringLiteral("deal-suggest-") + deal.dealId(), [deal, currency = order.currency, cartOf] {
                         return new DealSuggestionBanner(deal, currency, [cartOf, id = deal.dealId()] {
                           if (CartNotifier* cart = cartOf()) launch(cart->applyDeal(id), "apply deal");
                         });
                       }};
  }
  const std::optional<QString> ticketRef = ticket ? ticket->ref() : std::nullopt;
  for (const CartLineView& line : cart.lines) {
    // rebuild() passes the same set of inputs to rows that already exist. A field added here has
    // to be added there too, or kept rows would go on showing its old value.
    RoundLineInputs inputs{.place = in_.place, .line = line, .currency = order.currency,
                           .charging = !cta_.fire, .tableLabel = tableLabel, .ticketRef = ticketRef,
                           .editOnTap = in_.editOnTap,
                           .onEdit = [edit = in_.onEditLine, line] {
                             if (edit) edit(line);
                           }};
    rows << KeyedChild{QStringLiteral("round-") + line.lineKey(), [inputs] { return new RoundLine(inputs); }};
  }
  if (!cart.lines.isEmpty()) {
    rows << KeyedChild{QStringLiteral("cart-notes"), [place = in_.place, count = int(cart.lines.size())] {
                         return new CartNotes(place, count);
                       }};
  }
  return rows;
}

void SellCart::rebuild() {
  const OrderState order = ref_.watch(orderProvider);
  const TicketsState tickets = ref_.watch(ticketsProvider);
  const CartState cart = ref_.watch(cartProvider(in_.place));
  const bool tillOpen = tillOpenIn(ref_);
  const std::shared_ptr<KavroBridge> core = bridge(ref_);
  const std::optional<TicketView> ticket = cartTicket(tickets, cart);
  const std::optional<QString> tableLabel = cartTableLabel(ref_.watch(floorProvider), cart);
  if (close_) close_->setTooltip(trKey(*core, QStringLiteral("common.close")));
  // These fields must be set before the steps that read them: arrange() uses asOne_, lineRows()
  // uses cta_ and placeHeld() uses density_. resizeEvent() later compares the new size against
  // them.
  cta_ = sellCtaFor(order, tickets, cart, *core, tillOpen);
  density_ = cartDensityFor(width());
  hasContent_ = !cart.lines.isEmpty() || ticket.has_value();
  asOne_ = cartScrollsAsOne(height(), hasContent_);
  arrange();

  // A fired cart carries no staff drinks: their marks go right after this rebuild.
  const bool marked = std::any_of(cart.lines.begin(), cart.lines.end(),
                                  [](const CartLineView& line) { return line.staffDrink().has_value(); });
  if (cta_.fire && marked && !dropQueued_) {
    dropQueued_ = true;
    // Dropping the marks changes the cart this rebuild is reading, so it waits in a microtask.
    // dropQueued_ stops further rebuilds from queueing a second one in the meantime, and is
    // cleared before the launch so that marks added later are dropped as well.
    clock().microtask([this, alive = ref_.alive()] {
      if (!alive) return;
      dropQueued_ = false;
      launch(ref_.notifier(cartProvider(in_.place)).dropStaffMarksForBill(), "drop staff marks");
    });
  }

  // Only a cart that can be closed names its table, bill and round here; the fixed column keeps
  // the plain order title.
  title_->setText(in_.onClose ? sellCartTitle(*core, order, cart, ticket, tableLabel)
                              : trKey(*core, QStringLiteral("sell.order_title")));
  badge_->setCount(cart.totals.itemCount());
  badge_->setVisible(cart.totals.itemCount() >= 1);
  // The parked orders take the rest of the row on a counter cart; without them the title does.
  const bool showHeld = !cta_.fire && (!ref_.watch(draftsProvider).drafts.isEmpty() || !cart.lines.isEmpty());
  held_->setVisible(showHeld);
  if (auto* row = static_cast<QHBoxLayout*>(header_->layout())) {
    row->setStretchFactor(title_, showHeld ? 0 : 1);
    row->setStretchFactor(held_, showHeld ? 1 : 0);
  }
  placeHeld();
  more_->setTooltip(trKey(*core, QStringLiteral("chrome.more")));
  more_->setHoldHint(trKey(*core, QStringLiteral("chrome.more")));

  scroll_->setVisible(hasContent_);
  empty_->setVisible(!hasContent_);
  if (!hasContent_) {
    empty_->title()->setText(trKey(*core, QStringLiteral("order.cart_empty")));
  }
  const QList<KeyedChild> rows = lineRows(*core, order, cart, ticket, tableLabel);
  // This has to come before the lookups below, which use childFor()'s result without a null check.
  // They hold because lineRows() listed a row for each of the same deals, lines and rounds, and
  // because the key's prefix settles the type that the cast expects.
  lines_->setChildren(rows);
  if (ticket) {
    if (auto* rounds = lines_->findChild<KavroClippedText*>(QStringLiteral("bill-rounds-count"))) {
      rounds->setText(billRounds_);
    }
    // Groups the same bill lines as lineRows() did, so each key built here has its row.
    for (const cart::TicketRound& round : cart::groupRounds(ticket->lines())) {
      const QString tag = trKey(*core, QStringLiteral("sell.round_tag")).replace(QStringLiteral("{count}"),
                                                                                 QString::number(round.number));
      const QString time = round.firedAt.isEmpty() ? QString() : core->formatTime(round.firedAt, TimeStyle::time);
      for (const TicketLineView& line : round.lines) {
        auto* row = static_cast<OnBillLine*>(lines_->childFor(QStringLiteral("bill-line-") + line.id()));
        row->setData(tag, line, order.currency, time);
      }
    }
  }
  // Kept rows take the new inputs in place.
  for (const AppliedDealView& deal : cart.appliedDeals) {
    static_cast<AppliedDealRow*>(lines_->childFor(QStringLiteral("deal-applied-") + deal.dealId()))
        ->setDeal(deal, order.currency);
  }
  for (const DealSuggestion& deal : cart.dealSuggestions) {
    static_cast<DealSuggestionBanner*>(lines_->childFor(QStringLiteral("deal-suggest-") + deal.dealId()))
        ->setSuggestion(deal, order.currency);
  }
  if (!cart.lines.isEmpty()) {
    static_cast<CartNotes*>(lines_->childFor(QStringLiteral("cart-notes")))->setLineCount(int(cart.lines.size()));
  }
  for (const CartLineView& line : cart.lines) {
    auto* row = static_cast<RoundLine*>(lines_->childFor(QStringLiteral("round-") + line.lineKey()));
    row->setInputs({.place = in_.place, .line = line, .currency = order.currency, .charging = !cta_.fire,
                    .tableLabel = tableLabel, .ticketRef = ticket ? ticket->ref() : std::nullopt,
                    .editOnTap = in_.editOnTap, .onEdit = [edit = in_.onEditLine, line] {
                      if (edit) edit(line);
                    }});
  }

  Footer::Shown shown;
  shown.lines = !cart.lines.isEmpty();
  // A counter cart in the footer's sense needs three things: the user is not a waiter, the place
  // is the counter and no bill is attached.
  shown.counter = !order.isWaiter && in_.place.isCounter() && !ticket;
  shown.cta = cta_;
  shown.cart = cart;
  shown.ticket = ticket;
  shown.currency = order.currency;
  shown.density = density_;
  // The figure is asked for only when there is both a bill and a new round. Both amounts are part
  // of the provider's key, so a change to either asks for a new sum.
  if (ticket && shown.lines) {
    const AsyncValue<std::optional<qint64>> soFar =
        ref_.watch(billSoFarProvider({in_.place, ticket->totalMinor(), cart.totals.subtotalMinor()}));
    if (soFar.hasValue()) shown.billSoFar = soFar.value();
  }
  if (!cta_.fire && cart.totals.discountMinor() > 0) {
    const AsyncValue<std::optional<QString>> text =
        ref_.watch(cartDiscountShortProvider({in_.place, cart.totals.discountMinor()}));
    if (text.hasValue()) shown.discountShort = text.value();
  }
  if (shown.lines) {
    // The line count is part of the key, so adding or removing a line reads both notes under a new
    // key.
    const CartNoteKey noteKey{in_.place, int(cart.lines.size())};
    const AsyncValue<std::optional<QString>> note = ref_.watch(cartNoteProvider(noteKey));
    const AsyncValue<std::optional<QString>> kitchen = ref_.watch(cartKitchenNoteProvider(noteKey));
    if (note.hasValue()) shown.note = note.value();
    if (kitchen.hasValue()) shown.kitchenNote = kitchen.value();
  }
  shown.canPark = shown.counter && shown.lines;
  // The footer disappears only when there are no lines, no bill and no counter cart, as with a
  // waiter's new bill before its first item. An empty counter cart keeps it for the toggle.
  footer_->setVisible(shown.lines || shown.counter || ticket.has_value());
  footer_->set(shown, *core, in_.onCta);
}

std::pair<std::optional<QString>, std::optional<QString>> SellCart::chitLabels() {
  // Reads the providers without watching them, because this runs from a tap and not inside a
  // rebuild. Either part of the pair may be absent.
  const CartState cart = ref_.read(cartProvider(in_.place));
  const std::optional<TicketView> ticket = cartTicket(ref_.read(ticketsProvider), cart);
  return {cartTableLabel(ref_.read(floorProvider), cart), ticket ? ticket->ref() : std::nullopt};
}

void SellCart::openMore() {
  const QPointer<SellCart> self = this;
  const std::shared_ptr<KavroBridge> core = bridge(ref_);
  // Taken once when the sheet opens; it decides whether the clear button can be pressed.
  const bool hasLines = !ref_.read(cartProvider(in_.place)).lines.isEmpty();
  const QString label = trKey(*core, QStringLiteral("order.clear"));
  // The coroutine gets its values as parameters and captures nothing. Parameters are kept in the
  // coroutine's frame, while captures would live in this local lambda, which is gone by the time
  // the sheet returns.
  auto run = [](QPointer<SellCart> self, QString label, bool hasLines) -> QCoro::Task<> {
    QCoro::Task<std::optional<bool>> sheet = showKavroSheet<bool>(
        self,
        [label, hasLines] {
          auto* box = new QWidget;
          box->setObjectName(QStringLiteral("cart-more-sheet"));
          auto* layout = column(box, 0, {16, 16, 16, 24});
          auto* clear = new KavroButton(label, nullptr, KavroButtonVariant::danger);
          clear->setObjectName(QStringLiteral("cart-clear"));
          clear->setGlyph(KavroGlyph::trash);
          clear->setButtonEnabled(hasLines);
          // Closing with true is what tells the code after the wait that clearing was chosen; a
          // sheet dismissed in another way must not reach the confirmation.
          clear->setAction([clear] { KavroSheet::close(clear, true); });
          layout->addWidget(clear);
          return box;
        },
        SheetOptions{.size = SheetSize::hug, .maxWidth = 540});
    const std::optional<bool> chosen = co_await std::move(sheet);
    // The column may have been destroyed while the sheet was open, so the pointer is tested again
    // before ref_ is used.
    if (!chosen || !*chosen || !self) co_return;
    QCoro::Task<> confirming = confirmClearCart(self, self->ref_, self->in_.place);
    co_await std::move(confirming);
  };
  launch(run(self, label, hasLines), "cart more sheet");
}

QCoro::Task<> SellCart::confirmClearCart(QWidget* context, WidgetRef& ref, CartPlace place) {
  // Wraps the confirm dialog as a callback for clearCartAsked, which gets the question and the
  // haptic as functions and needs no widget of its own. The context is held by a guarded pointer
  // since the question is asked later.
  CartConfirm confirm = [where = QPointer<QWidget>(context)](QString cancel, QString yes, QString title, QString body) {
    return showKavroConfirm(where, std::move(cancel), std::move(yes), std::move(title), std::move(body));
  };
  return clearCartAsked(ref, std::move(place), std::move(confirm), [] { KavroHaptics::impact(); });
}

}  // namespace kavro
