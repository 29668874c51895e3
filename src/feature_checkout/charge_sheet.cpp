/*
 * Runs one charge from opening the sheet to handing its outcome to the done view. `showCharge`
 * picks a dialog or a sheet, waits for the `ChargeSheet` inside it to close, asks the checkout
 * holder for a late outcome if none came, then starts the done view without waiting for it. The
 * sheet starts its controller one frame after its first build; from then on taps go to the
 * controller or the `checkoutProvider` notifier, and `rebuild` redraws the widgets from the state
 * it watches. An outcome in that state makes the sheet close itself with it. Deferred work holds
 * an alive token or a `QPointer`, because the sheet can go away first.
 */
#include "feature_checkout/charge_sheet.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QCoreApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "app_core/core_access.h"
#include "app_core/seams.h"
#include "core_bridge/fallback.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "design_system/amount_field.h"
#include "design_system/banners.h"
#include "design_system/cards.h"
#include "design_system/chips.h"
#include "design_system/modal.h"
#include "design_system/panel.h"
#include "design_system/responsive.h"
#include "design_system/sheet.h"
#include "design_system/theme.h"
#include "design_system/tokens/kavro_colors.h"
#include "design_system/tokens/kavro_elevation.h"
#include "design_system/toast.h"
#include "design_system/tokens/kavro_type.h"
#include "feature_checkout/charge_body.h"
#include "feature_checkout/checkout_provider.h"
#include "feature_checkout/customer_sheet.h"
#include "feature_checkout/discount_sheets.h"
#include "feature_checkout/loyalty_capture.h"
#include "feature_checkout/quiet_rows.h"
#include "feature_checkout/done_view.h"
#include "feature_checkout/manager_approval.h"
#include "feature_checkout/manager_asks.h"
#include "feature_checkout/payment_tiles.h"
#include "toolkit/async.h"
#include "toolkit/curves.h"
#include "toolkit/media.h"
#include "toolkit/navigator.h"

namespace kavro {

namespace {

// Used for both the card's fill and its shadow, which have to agree or the shadow's corners would
// not follow the card's.
constexpr qreal kDialogRadius = 20;
constexpr int kSidePanelWidth = 340;
constexpr int kRevealMargin = 16;  // kept between a revealed field and the edge of the view

// The centred dialog: a card of fixed height, at most 880 wide, above the keyboard.
class ChargeDialogFrame : public QWidget {
 public:
  // The content becomes a child of the card, and so is deleted with the dialog.
  explicit ChargeDialogFrame(QWidget* content) : QWidget(nullptr) {
    setObjectName(QStringLiteral("charge.dialog"));
    card_ = new Card(content, this);
    // A toast that comes while it is open keeps off its title, fields and actions.
    ToastHost::keepClearOf(card_, ToastHost::Clear::card);
    // The keyboard inset or safe area can change while this widget keeps its size, so a resize
    // event alone would not be enough to move the card.
    connect(&MediaSignals::instance(), &MediaSignals::changed, this, [this] { relayout(); });
  }
  QWidget* card() const { return card_; }

 protected:
  // The frame paints the card's shadow because a widget's painting is clipped to its own
  // rectangle: the card could not draw outside itself.
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const bool dark = KavroThemeManager::forWidget(this).isDark();
    for (const BoxShadow& s : KavroElevationX::shadows(KavroElevation::raised, dark))
      paintBoxShadow(p, QRectF(card_->geometry()), kDialogRadius, s);
  }
  void resizeEvent(QResizeEvent*) override { relayout(); }

 private:
  class Card : public QWidget {
   public:
    Card(QWidget* content, QWidget* parent) : QWidget(parent), content_(content) {
      // `setParent` hides a widget, so the content has to be shown again explicitly.
      content_->setParent(this);
      content_->show();
    }

   protected:
    void paintEvent(QPaintEvent*) override {
      QPainter p(this);
      p.setRenderHint(QPainter::Antialiasing);
      QPainterPath shape;
      shape.addRoundedRect(QRectF(rect()), kDialogRadius, kDialogRadius);
      p.fillPath(shape, KavroColors::of(this).surface);
    }
    void resizeEvent(QResizeEvent*) override { content_->setGeometry(rect()); }
    // An ignored mouse event goes on to the parent widget. Accepting press and release here keeps
    // a tap on an empty part of the card from reaching what lies behind it.
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent* e) override { e->accept(); }

   private:
    QWidget* content_;
  };

  // Sizes the card from the whole screen, then limits it to the area that is really free. On a
  // 1280 x 800 screen with a 300 high keyboard, `chargeDialogSize` gives 880 x 460; with no safe
  // padding the free area is 500 high, so the card is centred with 20 above and below.
  void relayout() {
    const MediaData media = mediaOf(this);
    const QSizeF screen = media.size.isEmpty() ? QSizeF(size()) : media.size;
    const QSizeF box = chargeDialogSize(screen, media.keyboardInset);
    // Centred in the safe area above the keyboard.
    const QRectF area = QRectF(QPointF(0, 0), QSizeF(size()))
                            .adjusted(media.safePadding.left(), media.safePadding.top(), -media.safePadding.right(),
                                      -std::max(media.safePadding.bottom(), media.keyboardInset));
    // `chargeDialogSize` knows nothing of the safe padding, so the box may still be larger than
    // the free area. The height is also held at zero or more when the keyboard and padding leave
    // no room.
    const qreal w = std::min(box.width(), area.width());
    const qreal h = std::min(box.height(), std::max<qreal>(0, area.height()));
    card_->setGeometry(QRectF(area.center().x() - w / 2, area.center().y() - h / 2, w, h).toRect());
    // The shadow belongs to this widget and follows the card's geometry, so it is repainted after
    // each move.
    update();
  }

  Card* card_;
};

QCoro::Task<std::optional<ChargeOutcome>> showChargeModal(QWidget* context, ChargeTarget target) {
  // The builder keeps its own copy of the target and makes a new sheet whenever it is called.
  DialogBuilder build = [target] { return new ChargeDialogFrame(new ChargeSheet(target)); };
  return showKavroDialogSurface<ChargeOutcome>(context, std::move(build), true);
}

// The done view's way to the printer settings, the same for every charge: app_core's seam over the
// charge's context, nothing once that has gone.
std::function<void()> printerSettingsOver(QPointer<QWidget> context) {
  // The container is looked up at the time of the tap, not when the function is made, so the
  // context may go away in between.
  return [context] {
    if (!context) return;
    const std::shared_ptr<detail::ContainerImpl> container = containerFor(context);
    if (!container) return;
    detail::readState<std::function<void(QWidget*)>>(*container, printerSettingsProvider.id)(context);
  };
}

// Hands the outcome to the done card (the done page inside a panel host), which runs on its own and
// tells `onDone` how it closed.
void presentDone(QWidget* context, ChargeOutcome outcome, ShowChargeActions actions) {
  // The lambda is a coroutine and captures nothing on purpose: its parameters are copied into the
  // coroutine's frame and live until it ends, while captures would go away with the lambda when
  // `presentDone` returns.
  auto follow = [](QPointer<QWidget> context, ChargeOutcome outcome, ShowChargeActions actions) -> QCoro::Task<> {
    QCoro::Task<DoneCardResult> shown = KavroPanelHost::maybeOf(context)
                                            ? showDonePage(context, outcome, printerSettingsOver(context))
                                            : showDoneCard(context, outcome, printerSettingsOver(context));
    const DoneCardResult result = co_await std::move(shown);
    if (actions.onDone) actions.onDone(outcome, result);
  };
  launch(follow(context, std::move(outcome), std::move(actions)), "done view");
}

}  // namespace

// Takes 92% of the height left above the keyboard, up to 700, and leaves 48 of the screen's width
// free, up to 880. 800 high without a keyboard gives 736, cut to 700; with a 300 high keyboard it
// gives 460. A keyboard taller than the screen gives zero, not a negative size.
QSizeF chargeDialogSize(QSizeF screen, qreal keyboard) {
  const qreal height = std::min(0.92 * (screen.height() - keyboard), 700.0);
  const qreal width = std::min(screen.width() - 48, 880.0);
  return {std::max<qreal>(0, width), std::max<qreal>(0, height)};
}

QCoro::Task<std::optional<ChargeOutcome>> showCharge(QWidget* context, ChargeTarget target,
                                                     ShowChargeActions actions) {
  // The context can be destroyed while the sheet is open. After the first wait only this pointer
  // may be used for it.
  const QPointer<QWidget> alive = context;
  // Held as a shared pointer so that the late outcome can still be read from it when the context
  // has gone. Without a container there is no checkout state, and the task fails with an exception
  // instead of opening anything.
  const std::shared_ptr<detail::ContainerImpl> container = containerFor(context);
  if (!container) throw std::logic_error("showCharge: no state container above the context");
  // Keeps the auto-disposed holder until its outcome has been read; closed on every way out.
  const Subscription keep = ProviderContainer::subscribe(
      container, checkoutProvider.id, detail::typedListener<CheckoutState>([](const CheckoutState&) {}), false);

  std::optional<ChargeOutcome> outcome;
  if (layoutOf(context) == KavroLayout::tablet && !KavroPanelHost::maybeOf(context)) {
    QCoro::Task<std::optional<ChargeOutcome>> shown = showChargeModal(context, target);
    outcome = co_await std::move(shown);
  } else {
    SheetBuilder build = [target] { return new ChargeSheet(target); };
    QCoro::Task<std::optional<ChargeOutcome>> shown =
        showKavroSheet<ChargeOutcome>(context, std::move(build), {.size = SheetSize::large});
    outcome = co_await std::move(shown);
  }
  if (!outcome) {
    // Closed past the guard (a drag, the scrim, the panel's own back): a charge already sent still counts.
    QCoro::Task<std::optional<ChargeOutcome>> settled =
        detail::readNotifier<CheckoutNotifier>(*container, checkoutProvider.id).charging().settledOutcome();
    outcome = co_await std::move(settled);
  }
  // The done view is only started here, so the caller gets the outcome while it is still open;
  // `onDone` comes later. If the context has gone there is no done view and no `onDone`, but the
  // outcome is still returned.
  if (outcome && alive) presentDone(alive, *outcome, actions);
  co_return outcome;
}

// An empty `clear` is allowed: the question is asked and a yes then does nothing.
QCoro::Task<> confirmRemoveMember(QWidget* context, KavroBridge& core, std::function<void()> clear) {
  QCoro::Task<bool> asked =
      showKavroConfirm(context, trKey(core, QStringLiteral("common.cancel")), trKey(core, QStringLiteral("loyalty.remove")),
                       trKey(core, QStringLiteral("loyalty.remove_title")), trKey(core, QStringLiteral("loyalty.remove_body")));
  if (co_await std::move(asked) && clear) clear();
}

// ---- the sheet -----------------------------------------------------------------------------------

ChargeSheet::ChargeSheet(ChargeTarget target, QWidget* parent)
    : QWidget(parent),
      target_(std::move(target)),
      ref_(this, [this] { rebuild(); }),
      acts_(ref_, target_, views()),
      scrollAnimation_(AnimationController::Config{Millis{220}}) {
  setObjectName(QStringLiteral("charge-sheet"));
  // Moves the scroll bar from `scrollFrom_` to a target worked out afresh for each value: from 100
  // to 300, t = 0.5 sets 200. Both reveals share this one animation, and `revealingTendered_` says
  // whose target counts.
  connect(&scrollAnimation_, &AnimationController::valueChanged, this, [this](double t) {
    if (!scroll_) return;
    QScrollBar* bar = scroll_->verticalScrollBar();
    const int to = std::min(revealingTendered_ ? tenderedScroll() : footScroll(), bar->maximum());
    bar->setValue(int(std::lround(scrollFrom_ + (to - scrollFrom_) * t)));
  });
}

// Tokens already handed to frame and microtask callbacks turn false here, before any member is
// destroyed, so a callback that comes late returns without touching the sheet.
ChargeSheet::~ChargeSheet() { alive_.kill(); }

// Refuses only while a charge is running and its outcome has not been taken. Before the sheet has
// opened there is no state to ask, so closing is allowed. The cast is needed because `read` is not
// a const call.
bool ChargeSheet::allowsPop() const {
  if (!opened_) return true;
  const ChargeBlock block = const_cast<WidgetRef&>(ref_).read(checkoutProvider).block();
  return block != ChargeBlock::charging || resolved_;
}

void ChargeSheet::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // A widget can be shown more than once, but the guard, the listener and the start must be set up
  // once. Without a container above it nothing is set up, and a later show tries again.
  if (opened_ || !containerFor(this)) return;
  opened_ = true;
  scrollAnimation_.setMotionScope(this);
  if (Route* route = Route::of(this)) route->addPopGuard(this, [this] { return allowsPop(); });
  // The state is reported on other changes too, so only an outcome that is new or differs from the
  // previous one is passed on.
  ref_.listen(checkoutProvider, [this](const CheckoutState* previous, const CheckoutState& next) {
    if (next.outcome && (!previous || previous->outcome != next.outcome)) resolve(*next.outcome);
  });
  // Builds at once, so the widgets exist before the charge starts in the frame callback below.
  ref_.rebuildNow();
  // The start never runs inside the first build.
  const AliveToken alive = alive_.token();
  clock().postFrame([this, alive] {
    if (!alive) return;
    launch(acts_.start(), "charge start");
  });
}

// Takes the first outcome only; later ones are ignored, so the sheet is closed once.
void ChargeSheet::resolve(const ChargeOutcome& outcome) {
  if (resolved_ || !alive_.alive()) return;
  // The flag first: the dialog's close is a polite pop that the guard would refuse while charging.
  resolved_ = true;
  ref_.rebuildNow();
  // Out of the listener, not a frame later: the close and the done card that follows it then move
  // with the next frame, rather than the next frame showing the sheet still and the card not yet.
  const AliveToken alive = alive_.token();
  clock().microtask([this, alive, outcome] {
    if (!alive) return;
    KavroSheet::close(this, outcome);
  });
}

// Waits a frame, so that the scroll range is read after the rebuild that asked for the reveal has
// ended. When everything fits, the maximum is 0 and there is nothing to scroll.
void ChargeSheet::revealFoot() {
  const AliveToken alive = alive_.token();
  clock().postFrame([this, alive] {
    if (!alive || !scroll_) return;
    QScrollBar* bar = scroll_->verticalScrollBar();
    if (bar->maximum() <= 0) return;
    // The start point and the kind of target are set before the animation is reset. The value
    // handler reads both, so a reset to 0 puts the bar where it already is and the view does not
    // jump.
    scrollFrom_ = bar->value();
    revealingTendered_ = false;
    scrollAnimation_.setValue(0);
    scrollAnimation_.animateTo(1.0, Millis{220}, curves::easeOut());
  });
}

// Gives the end of the scroll range, or less when the Single/Split switch has to stay in view.
int ChargeSheet::footScroll() const {
  QScrollBar* bar = scroll_->verticalScrollBar();
  // Split just turned on or off: the legs come into view below the switch, which stays under the finger
  // that turned it.
  QWidget* held = keepSwitch_ && methods_ ? methods_->splitSwitch() : nullptr;
  if (!held) return bar->maximum();
  // Adding the bar's value turns the switch's place in the view into its place in the content. At
  // 240 in the view with the bar at 100 it is at 340, so the target is 324, or the maximum if that
  // is smaller.
  const int top = held->mapTo(scroll_->viewport(), QPoint(0, 0)).y() + bar->value();
  return std::clamp(std::min(bar->maximum(), top - kRevealMargin), bar->minimum(), bar->maximum());
}

// Works from the field's place in the view, with a margin of 16 on both sides. In a view 500 high
// with the bar at 100, a field from 480 to 528 needs 44 more and gives 144; a field whose top is
// at -30 gives 54. A field already in sight gives the current value.
int ChargeSheet::tenderedScroll() const {
  QScrollBar* bar = scroll_->verticalScrollBar();
  QWidget* field = cash_ ? cash_->tenderedField() : nullptr;
  if (!field || !cash_->isVisible()) return bar->value();
  const int top = field->mapTo(scroll_->viewport(), QPoint(0, 0)).y();
  const int bottom = top + field->height();
  const int room = scroll_->viewport()->height();
  int target = bar->value();
  if (bottom + kRevealMargin > room) target += bottom + kRevealMargin - room;
  // Checked second so that the top edge wins when the field is too tall for the view to hold both
  // edges.
  if (top - kRevealMargin < target - bar->value()) target = bar->value() + top - kRevealMargin;
  return std::clamp(target, bar->minimum(), bar->maximum());
}

// Asked for when the field gets the focus and when `rebuild` first shows the cash section of a
// loaded charge. The conditions are tested inside the callback, because the section or the
// arrangement may have changed by then.
void ChargeSheet::revealTendered() {
  const AliveToken alive = alive_.token();
  clock().postFrame([this, alive] {
    if (!alive || !scroll_ || tablet_ || !cash_ || !cash_->isVisible() || !cash_->tenderedField()) return;
    // The section may have just appeared: its place is known once the pending layouts have run.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QScrollBar* bar = scroll_->verticalScrollBar();
    // A field already in sight starts no animation, so focusing it leaves the scroll where it is.
    if (tenderedScroll() == bar->value()) return;
    // The target is taken again on every frame: the rows above may still settle.
    scrollFrom_ = bar->value();
    revealingTendered_ = true;
    scrollAnimation_.setValue(0);
    scrollAnimation_.animateTo(1.0, Millis{220}, curves::easeOut());
  });
}

void ChargeSheet::closeTapped() {
  // Goes through the navigator rather than closing directly, so that the guard added in
  // `showEvent` can refuse while a charge is running.
  if (Navigator* nav = Navigator::maybeOf(this)) nav->maybePop();
}

// Called from the constructor's initialiser list, before the members after `acts_` are set up. It
// may therefore only build the closures and must not read those members itself.
ChargeViews ChargeSheet::views() {
  return ChargeViews{
      .askManager = [this](ManagerAct act) { return askManager(this, std::move(act)); },
      .pickBillDiscount = [this](QList<DiscountView> active,
                                 std::optional<QString> currentId) { return showDiscountSheet(this, active, currentId); },
      .cartDiscount =
          [this](QString currency, QList<DiscountView> discounts, std::optional<CartId> cartId) {
            return showCartDiscountSheet(this, ref_, std::move(currency), std::move(discounts), std::move(cartId));
          },
      .confirmRemoveMember = [this]() -> QCoro::Task<bool> {
        bool yes = false;
        // `yes` is captured by reference. That holds because this coroutine waits for the question
        // to end before its own frame, where `yes` lives, goes away.
        QCoro::Task<> asking = confirmRemoveMember(this, *bridge(ref_), [&yes] { yes = true; });
        co_await std::move(asking);
        co_return yes;
      }};
}

QCoro::Task<> ChargeSheet::chargeGated() { return acts_.charge(); }

QCoro::Task<> ChargeSheet::chargeExactGated() { return acts_.chargeExact(); }

QCoro::Task<> ChargeSheet::pickDiscount() { return acts_.pickDiscount(); }

// The callbacks hold a `QPointer` rather than `this` and do nothing once the sheet has gone.
// `holder` gives null in that case, so each callback tests `self` before using it.
void ChargeSheet::wireQuietRows() {
  const QPointer<ChargeSheet> self = this;
  auto holder = [self]() -> CheckoutNotifier* { return self ? &self->ref_.notifier(checkoutProvider) : nullptr; };
  const auto removeMember = [self] {
    if (self) launch(self->acts_.removeMember(), "remove member");
  };
  QuietRowsActions actions{
      .pickDiscount = [self] { if (self) launch(self->pickDiscount(), "pick discount"); },
      .scanLoyalty = [self] { if (self) launch(showLoyaltyScanSheet(self), "loyalty scan sheet"); },
      .removeMember = removeMember,
      .pickCustomer =
          [self] {
            if (!self) return;
            // A copy of the state as it is at the tap. `online` points into it, so it has to stay
            // in scope while the phone number is read.
            const CheckoutState s = self->ref_.read(checkoutProvider);
            const OnlineChargeTarget* online = s.target ? s.target->online() : nullptr;
            launch(showCustomerSheet(self, std::nullopt, online ? online->order.customerPhone() : QString()), "customer sheet");
          },
      .openCustomer =
          [self] {
            if (!self) return;
            const CheckoutState s = self->ref_.read(checkoutProvider);
            if (s.customer) launch(showCustomerCard(self, *s.customer), "customer card");
          },
      .removeCustomer = [self] { if (self) launch(self->acts_.removeCustomer(), "remove customer"); },
      .useCustomerLoyalty = [self, holder] { if (self) launch(holder()->customer().useCustomerLoyalty(), "customer loyalty"); },
      .toggleReward = [self, holder](quint32 index) { if (self) holder()->customer().toggleReward(index); },
      .openTip = [self, holder] { if (self) holder()->tender().openTip(); },
      .closeTip = [self, holder] { if (self) holder()->tender().closeTip(); },
      .tip = [self, holder](qint64 amount) { if (self) holder()->tender().setTip(amount); },
      .tipMethod = [self, holder](const MethodId& id) { if (self) holder()->tender().setTipMethod(id); },
      .waiveService = [self, holder](bool waive) { if (self) holder()->tender().setWaiveService(waive); },
  };
  quiet_ = new QuietRows(std::move(actions), body_);
}

// Builds the whole widget tree for one arrangement and leaves it without data; `rebuild` fills it
// from the state straight afterwards. Switching arrangement discards the old widgets, so anything
// that must survive has to be in the checkout state or in a member of the sheet.
void ChargeSheet::arrange(bool tablet) {
  // Deletes the widgets of the previous arrangement with it, so the pointers to them have to be
  // set again below. The old layout goes too, since a widget that already has a layout does not
  // take a second one.
  delete body_;
  delete layout();
  tablet_ = tablet;
  // `tablet_` starts as false, which is also the phone's value, so this separate flag is what
  // makes the first build arrange at all.
  arranged_ = true;
  body_ = new QWidget(this);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(body_);

  header_ = new ChargeHeader([this] { closeTapped(); }, body_);
  methods_ = new MethodsRow(
      [this](const MethodId& id) { ref_.notifier(checkoutProvider).tender().selectMethod(id); },
      [this] { ref_.notifier(checkoutProvider).tender().toggleSplit(); }, body_);
  split_ = new SplitAllocator(
      [this](const MethodId& id, qint64 amount) { ref_.notifier(checkoutProvider).tender().setSplitAmount(id, amount); },
      [this](const MethodId& id) { ref_.notifier(checkoutProvider).tender().fillSplitRest(id); }, body_);
  cash_ = new CashSection(
      !tablet, [this](qint64 amount) { ref_.notifier(checkoutProvider).tender().setTendered(amount); },
      [this] { launch(chargeExactGated(), "exact cash"); }, body_);
  cash_->setOnFieldFocus([this] { revealTendered(); });
  // Submitting the field acts as the charge button. The bar is made further down, which is fine
  // because the member is read only when the callback runs.
  cash_->setOnSubmit([this] {
    if (bar_) bar_->activate();
  });
  // The cash section is new, so the next loaded build with cash counts as its first appearance and
  // asks for the field to be revealed again.
  cashShown_ = false;
  wireQuietRows();
  hero_ = new ChargeHero(tablet, body_);
  // Null on the phone, so users of this pointer have to test it.
  readout_ = tablet ? new ChargeReadout(body_) : nullptr;
  banner_ = new NoticeBanner(QString(), ChipTone::danger, body_);
  banner_->setObjectName(QStringLiteral("charge.error"));
  banner_->setIcon(QStringLiteral("exclamationmark.circle"));
  bar_ = new KavroMoneyBar(QString(), 0, QString(), [this] { launch(chargeGated(), "charge"); }, body_);
  bar_->setObjectName(QStringLiteral("charge.button"));
  bar_->setBarSize(KavroButtonSize::regular);
  single_ = new KavroRoleText(QString(), KavroType::bodySm(), &KavroColors::textMuted, 1, body_);
  single_->setObjectName(QStringLiteral("charge.single_method"));
  single_->label().setOptions({.maxLines = 1, .alignment = Qt::AlignCenter});

  scroll_ = new QScrollArea(body_);
  scroll_->setObjectName(QStringLiteral("charge.scroll"));
  scroll_->setWidgetResizable(true);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->viewport()->setAutoFillBackground(false);
  auto* content = new QWidget;
  auto* main = new QVBoxLayout(content);
  main->setSpacing(16);
  scroll_->setWidget(content);
  content->setAutoFillBackground(false);  // after setWidget, which turns it on

  auto* column = new QVBoxLayout(body_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(header_);
  // On a tablet the inputs scroll on the left. The side panel has a scroll area of its own for the
  // hero and the readout, with the error, the charge button and the method's name below it, so
  // these stay in view however far either side is scrolled.
  if (tablet) {
    column->addWidget(new KavroHairline(true, body_));
    main->setContentsMargins(20, 20, 20, 20);
    main->addWidget(methods_);
    main->addWidget(split_);
    main->addWidget(cash_);
    main->addWidget(quiet_);
    main->addStretch(1);
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    row->addWidget(scroll_, 1);
    // Painted in the colours in force whenever it repaints, under the modal's effect as well.
    row->addWidget(new KavroHairline(true, body_, Qt::Vertical));
    auto* panel = new QWidget(body_);
    panel->setObjectName(QStringLiteral("charge.panel"));
    panel->setFixedWidth(kSidePanelWidth);
    auto* side = new QVBoxLayout(panel);
    side->setContentsMargins(20, 20, 20, 20);
    side->setSpacing(12);
    auto* sideScroll = new QScrollArea(panel);
    sideScroll->setWidgetResizable(true);
    sideScroll->setFrameShape(QFrame::NoFrame);
    sideScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sideScroll->viewport()->setAutoFillBackground(false);
    auto* sideContent = new QWidget;
    auto* sideColumn = new QVBoxLayout(sideContent);
    sideColumn->setContentsMargins(0, 0, 0, 0);
    sideColumn->setSpacing(12);
    sideColumn->addWidget(hero_);
    sideColumn->addWidget(readout_);
    sideColumn->addStretch(1);
    sideScroll->setWidget(sideContent);
    sideContent->setAutoFillBackground(false);
    side->addWidget(sideScroll, 1);
    side->addWidget(banner_);
    side->addWidget(bar_);
    side->addWidget(single_);
    row->addWidget(panel);
    column->addLayout(row, 1);
  } else {
    // On the phone one column scrolls, the error banner included. The charge button and the single
    // method's name sit below the scroll area and stay in view.
    main->setContentsMargins(16, 8, 16, 16);
    main->addWidget(hero_);
    main->addWidget(quiet_);
    main->addWidget(methods_);
    main->addWidget(split_);
    main->addWidget(cash_);
    main->addWidget(banner_);
    main->addStretch(1);
    column->addWidget(scroll_, 1);
    auto* foot = new QVBoxLayout;
    foot->setContentsMargins(16, 8, 16, 12);
    foot->setSpacing(6);
    foot->addWidget(bar_);
    foot->addWidget(single_);
    column->addLayout(foot);
  }
  // A child made after its parent has become visible stays hidden until it is shown.
  body_->show();
}

// Brings the widgets in line with the current checkout state. Watching the provider is what makes
// `ref_` call this again when the state changes.
void ChargeSheet::rebuild() {
  const CheckoutState s = ref_.watch(checkoutProvider);
  const std::shared_ptr<KavroBridge> core = bridge(ref_);
  const Translate translate = [&core](const QString& key) { return trKey(*core, key); };
  // A sheet shown as a panel page gets the phone's arrangement even when the layout is a tablet's.
  const bool tablet = layoutOf(this) == KavroLayout::tablet && !KavroPanelHost::isPanelPage(this);
  if (!arranged_ || tablet != tablet_) arrange(tablet);

  // What the foot shows changed: bring it into view.
  std::tuple<qint64, bool, bool, std::optional<QString>> foot{
      s.tenderedMinor, s.tipOpen, s.splitMode, s.loyaltyScan ? std::optional<QString>(s.loyaltyScan->member().id()) : std::nullopt};
  // The first build only stores the key, so opening the sheet does not scroll. After that a change
  // in the tendered amount, the tip, split mode or the scanned member scrolls to the foot, and the
  // switch is kept in view only if split mode is what changed.
  if (footKey_ && *footKey_ != foot) {
    keepSwitch_ = std::get<2>(*footKey_) != s.splitMode;
    revealFoot();
  }
  footKey_ = foot;

  const ChargeBlock block = s.block();
  const bool online = s.isOnline();
  // Until the state has a target, the header shows the one the sheet was opened with.
  header_->update(s.target.value_or(target_), translate, block != ChargeBlock::charging);

  // A row of one method would offer no choice; its name then appears under the charge button
  // instead.
  methods_->setVisible(s.paymentMethods.size() > 1);
  // `isVisibleTo` ignores whether the sheet itself is on screen yet, where `isVisible` would be
  // false and skip the update.
  if (methods_->isVisibleTo(this)) methods_->update(s, translate);

  split_->setVisible(s.splitMode);
  if (s.splitMode)
    split_->update(s, translate(QStringLiteral("order.split_remaining")), translate(QStringLiteral("charge.rest_here")));

  const bool cash = !s.splitMode && !online && s.isCash();
  cash_->setVisible(cash);
  // Cash just picked: the tendered field comes into sight, however long the rows above it.
  if (cash && !cashShown_ && s.loaded) revealTendered();
  // Set only once the state has loaded. If cash is already the method while loading, the first
  // loaded build still counts as its appearance and reveals the field.
  cashShown_ = cash && s.loaded;
  if (cash) {
    QList<CashQuickTenderView> quick;
    try {
      quick = core->cashQuickTenders(s.tender.cashDueMinor(), s.currency);
    } catch (const std::exception& e) {
      // No quick tenders: the exact tile and the field still take the cash. Whatever the core
      // answered, the update goes on (it runs inside a paint of the sheet's state).
      qWarning("charge sheet: no quick tenders: %s", e.what());
    }
    cash_->update(s, quick, translate);
  }

  std::optional<CartStaffSummary> staff;
  // Only a cart has a staff summary; for other targets `staff` stays empty.
  if (const CartChargeTarget* cart = s.target ? s.target->cart() : nullptr) {
    try {
      staff = core->cartStaffSummary(cart->cartId);
    } catch (const std::exception& e) {
      // Left out of the hint line.
      qWarning("charge sheet: no staff summary: %s", e.what());
    }
  }
  hero_->update(s, chargeHintParts(s, staff, translate), translate);
  if (readout_) {
    const bool shows = !s.splitMode && s.takesTender() && s.isCash();
    readout_->setVisible(shows);
    if (shows) readout_->update(s, translate);
  }

  banner_->setVisible(s.error.has_value());
  if (s.error) banner_->setText(s.error->of(*core));

  bar_->setLabel(translate(QStringLiteral("charge.title")));
  bar_->setAmount(s.tender.chargeMinor(), s.currency);
  // The button works only when nothing blocks the charge. Loading and charging also show it as
  // busy; any other block just disables it, with a note below if there is a reason key for it.
  bar_->setBarEnabled(block == ChargeBlock::none);
  bar_->setBusy(block == ChargeBlock::charging || block == ChargeBlock::loading);
  const QString reason = chargeReasonKey(s);
  bar_->setNote(reason.isEmpty() ? QString() : translate(reason));

  // Until the target has loaded the rows would speak of a state that is not yet there.
  QuietRowsInputs quiet;
  // If the locale cannot be read, an empty string is used and the update goes on.
  quiet.locale = readOr(QString(), [&core] { return core->locale(); }, "charge texts locale");
  if (s.loaded) {
    // A right that cannot be read is not offered.
    const auto may = [&core](const QString& key, bool orManager) {
      // With `orManager` a right also counts when the user lacks it but may ask a manager for it.
      // That holds for the manual discounts, where either the amount or the percent right is
      // enough, but not for attaching customers.
      try {
        return core->can(key) || (orManager && core->canAskManager(key));
      } catch (const KavroError&) {
        return false;
      }
    };
    quiet.manualDiscount = may(QStringLiteral("orders.discount.manual_amount"), true) ||
                           may(QStringLiteral("orders.discount.manual_percent"), true);
    quiet.attachCustomers = may(QStringLiteral("customers.attach"), false);
    if (s.cartDiscount) quiet.cartDiscountLabel = cartDiscountLabel(*core, *s.cartDiscount, s.discounts);
    quiet.picked = ref_.notifier(checkoutProvider).discounts().pickedDiscount();
  }
  if (s.loaded)
    quiet_->update(s, quiet, translate);
  else
    quiet_->hide();

  const std::optional<PaymentMethodView> effective = s.effectiveMethod();
  // The name is shown only if the sole method is also the one in effect. With two or more methods
  // the row above shows the choice, and with none there is nothing to name.
  const bool single = s.paymentMethods.size() == 1 && effective && effective->id() == s.paymentMethods.first().id();
  single_->setVisible(single);
  if (single) single_->setText(effective->name());
}

}  // namespace kavro
