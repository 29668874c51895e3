/*
 * Builds a selling page whose body takes one of three shapes, picked from the device layout, a
 * setting and the controller's charge hold. State flows in through rebuild(), which watches the
 * providers, has buildBody() replace the body when the shape changes, and then pushes texts,
 * visibility and menu options into the widgets. Taps flow out through callbacks into the
 * controller, which reaches back through the functions that views() hands it. Subscribing and the
 * first build wait until the widget is placed, and the hub's start waits for the frame after that.
 */
#include "feature_order/sell_screen.h"

#include "order_hub/catalog_state.h"
#include "order_hub/drafts_state.h"
#include "order_hub/floor_state.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <stdexcept>

#include "app_core/app_toast.h"
#include "app_core/appearance_state.h"
#include "app_core/connectivity_state.h"
#include "app_core/core_access.h"
#include "app_core/dine_in.h"
#include "app_core/language.h"
#include "app_core/shell_state.h"
#include "app_core/ticks.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "core_bridge/kavro_error_message.h"
#include "core_bridge/uitext.h"
#include "design_system/banners.h"
#include "toolkit/accessible_control.h"
#include "design_system/button.h"
#include "design_system/chips.h"
#include "design_system/field.h"
#include "design_system/page.h"
#include "design_system/panel.h"
#include "design_system/playful.h"
#include "design_system/responsive.h"
#include "design_system/sheet.h"
#include "design_system/tokens/kavro_colors.h"
#include "design_system/tokens/kavro_type.h"
#include "feature_checkout/charge_sheet.h"
#include "feature_items/combo_sheet.h"
#include "feature_items/item_detail_sheet.h"
#include "order_hub/tickets_state.h"
#include "records/floor_words.h"
#include "feature_order/menu_grid.h"
#include "feature_order/sell_cart.h"
#include "feature_order/table_clear_prompt.h"
#include "feature_till/till_sync.h"
#include "feature_items/cart_anchor.h"
#include "order_hub/menu_item_functions.h"
#include "platform/crash_scrubber.h"
#include "records/cart_rules.h"
#include "state/wiring.h"
#include "toolkit/async.h"
#include "toolkit/failure.h"
#include "toolkit/lazy_grid.h"
#include "toolkit/navigator.h"
#include "toolkit/bidi_text.h"

namespace kavro {

using namespace std::chrono_literals;

namespace {

// The charge sheet of the cart over `context`: true once charged.
QCoro::Task<bool> chargeCart(QWidget* context, CartPlace place, std::optional<QString> customerId) {
  // The parameters are taken by value so that they live in the coroutine's own frame while the
  // sheet is open; references could dangle once the caller went on.
  QCoro::Task<std::optional<ChargeOutcome>> charging =
      showCharge(context, CartChargeTarget{place.cart(), std::move(customerId)});
  const std::optional<ChargeOutcome> outcome = co_await std::move(charging);
  co_return outcome.has_value();
}


// The search field over the menu column: the menu's own inset at the sides, and room above.
constexpr QMargins kSearchPad{24, 12, 24, 0};


// A vertical rule between the menu and the cart.
class Divider : public QWidget {
 public:
  Divider() { setFixedWidth(1); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), KavroColors::of(this).hairline);
  }
};

// The constructor argument installs the layout on `host`, which must not have one yet. Margins and
// spacing are zeroed because the style's defaults would leave gaps between the columns.
QHBoxLayout* row(QWidget* host) {
  auto* layout = new QHBoxLayout(host);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  return layout;
}

QVBoxLayout* stack(QWidget* host) {
  auto* layout = new QVBoxLayout(host);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  return layout;
}

}  // namespace

// ---- rules -------------------------------------------------------------------------------------------

OrderHeader orderHeaderFor(KavroBridge& core, const OrderState& order, const TicketsState& tickets, const FloorState& floor,
                           const CartState& cart, [[maybe_unused]] bool wide, bool dineIn) {
  const std::optional<TicketView> ticket = cartTicket(tickets, cart);
  const std::optional<QString> label = cartTableLabel(floor, cart);
  // This is the round about to be fired, not the last one: a ticket whose lines form 2 groups
  // shows 3, and no ticket shows 1.
  const qsizetype round = ticket ? cart::groupRounds(ticket->lines()).size() + 1 : 1;
  const QString roundText = trKey(core, QStringLiteral("tables.round")) + QLatin1Char(' ') + QString::number(round);
  // A table label wins over everything below, so a table without a ticket still shows round 1.
  if (label) {
    const std::optional<int> guests = cartGuests(tickets, floor, cart);
    const QString title =
        // Each side isolated: "B2" beside the Arabic guests would otherwise run jumbled.
        guests ? bidi::joinIsolated({*label, floor::guestsText(core, *guests)}, QStringLiteral(" · ")) : *label;
    return {roundText, title};
  }
  if (!ticket) {
    if (order.isWaiter) {
      const QString newBill = trKey(core, QStringLiteral("bills.new_bill"));
      const std::optional<QString> name = cart.name();
      return {std::nullopt, name ? newBill + QStringLiteral(" · ") + *name : newBill};
    }
    // Wide or not, the header says what the sale is: a blank band tells a person nothing.
    return {std::nullopt, trKey(core, dineIn ? QStringLiteral("charge.dine_in") : QStringLiteral("sell.takeaway"))};
  }
  // An open ticket without a table goes by its guest name, then by its ref; with neither, the
  // title is empty.
  return {roundText, ticket->guestName().value_or(ticket->ref().value_or(QString()))};
}

SellScreenLayout sellScreenLayout(bool tablet, SellLayout setting, bool chargeHold) {
  // The hold is tested before the device, so a window narrowed during a charge keeps the fast
  // body. Any other answer would make rebuild() delete the row that the sheets were opened from.
  if (chargeHold) return SellScreenLayout::fast;
  if (!tablet) return SellScreenLayout::phone;
  return setting == SellLayout::fast ? SellScreenLayout::fast : SellScreenLayout::tablet;
}

bool showsParkedButton(const OrderState& order, const TicketsState& tickets, const DraftsState& parked,
                       const CartState& cart, bool phone) {
  return !order.isWaiter && cart.place.isCounter() && !cartTicket(tickets, cart) && phone && !parked.drafts.isEmpty();
}

// ---- the locked cart ---------------------------------------------------------------------------------

// The cart beside the menu in the fast layout: while a charge holds it, a banner says so and the cart
// is dimmed and takes no input.
class OrderScreen::LockableCart : public QWidget {
 public:
  explicit LockableCart(SellCart* cart) : cart_(cart) {
    auto* column = stack(this);
    banner_ = new NoticeBanner(QString(), ChipTone::neutral);
    banner_->setObjectName(QStringLiteral("cart-locked"));
    banner_->setIcon(QStringLiteral("lock"));
    banner_->setAccessibleName(QString());
    // The margins belong to a widget around the banner, and setLocked() hides that widget. Hiding
    // the banner alone would leave 12 + 12 pixels of empty space above the cart.
    auto* pad = new QWidget;
    auto* padded = new QVBoxLayout(pad);
    padded->setContentsMargins(16, 12, 16, 12);
    padded->addWidget(banner_);
    column->addWidget(pad);
    column->addWidget(cart_, 1);
    pad_ = pad;
  }
  void setLocked(bool locked, const QString& text) {
    locked_ = locked;
    pad_->setVisible(locked);
    banner_->setText(text);
    // A live region: the lock is heard as it comes.
    setLiveText(banner_, locked ? text : QString());
    // Mouse transparency alone would leave the keyboard working in the cart; disabling it stops
    // that too.
    cart_->setAttribute(Qt::WA_TransparentForMouseEvents, locked);
    cart_->setEnabled(!locked);
    if (locked) {
      // setGraphicsEffect() takes ownership and deletes the effect before it, so calling this on
      // every rebuild piles nothing up, and passing nullptr frees the last one.
      auto* effect = new QGraphicsOpacityEffect(cart_);
      effect->setOpacity(0.5);
      cart_->setGraphicsEffect(effect);
    } else {
      cart_->setGraphicsEffect(nullptr);
    }
  }
  bool isLocked() const { return locked_; }

 private:
  SellCart* cart_;
  NoticeBanner* banner_;
  QWidget* pad_;
  bool locked_ = false;
};

// ---- the screen --------------------------------------------------------------------------------------

OrderScreen::OrderScreen(CartPlace place, bool pushed, QWidget* parent)
    : QWidget(parent),
      place_(std::move(place)),
      pushed_(pushed),
      ref_(this, [this] { rebuild(); }),
      controller_(ref_, place_, views()),
      search_(new KavroTextController(QString(), this)),
      anchors_(new CartAnchors(this)) {
  // Member order matters for the initialisers above: place_ and ref_ must precede controller_,
  // which is given both. views() runs while anchors_ is still unset; that works because its
  // lambdas capture only `this` and read members when called, so the controller must not call them
  // while it is being constructed. The name is taken from place_, as the parameter has been moved
  // from.
  setObjectName(place_.isCounter() ? QStringLiteral("screen.sell") : QStringLiteral("screen.table_order"));
  // The menu's scroll offsets live as long as the page.
  PageStorage::of(this);
  // This host lasts as long as the screen, while buildBody() swaps the body inside it, so the
  // scaffold keeps one content widget throughout.
  bodyHost_ = new QWidget;
  stack(bodyHost_);
  strip_ = new QWidget;
  auto* strip = stack(strip_);
  searchField_ = new KavroField(search_, {.kind = KavroFieldKind::search, .glyph = KavroGlyph::search});
  // Typed or set, a new query reaches the grid.
  connect(search_, &KavroTextController::textChanged, this, [this] { ref_.rebuildNow(); });
  searchField_->setObjectName(QStringLiteral("sell-search"));
  // The strip decides its own visibility; the screen hides only its host while searching. It stands in
  // the title row, before the actions: the row is there anyway, so the line coming or going moves
  // neither the chips nor the tiles under the header.
  syncStrip_ = new TillSyncStrip(true);
  syncHost_ = new QWidget;
  syncHost_->setObjectName(QStringLiteral("sell-sync"));
  stack(syncHost_)->addWidget(syncStrip_);
  // The field stands in a pad of its own, which goes where the layout puts it (see placeSearch).
  searchPad_ = new QWidget;
  searchPad_->setObjectName(QStringLiteral("sell-search-pad"));
  stack(searchPad_)->addWidget(searchField_);
  strip->addWidget(searchPad_);
  searchPad_->hide();
  searchToggle_ = new KavroHeaderAction(KavroGlyph::search, [this] { setSearchOpen(!searchOpen_); });
  searchToggle_->setObjectName(QStringLiteral("sell-search-toggle"));
  parked_ = new KavroButton(QString(), [this] { launch(openCartSheet(), "cart sheet"); },
                            KavroButtonVariant::secondary, KavroButtonSize::compact);
  parked_->setObjectName(QStringLiteral("sell-parked"));
  parked_->setGlyph(KavroGlyph::bag);
  parked_->hide();
  scaffold_ = new KavroPageScaffold(bodyHost_, {.contentWidth = KavroContentWidth::full,
                                                .title = QString(),
                                                .actions = {syncHost_, searchToggle_, parked_},
                                                .headerBottom = strip_});
  flight_ = new CartFlightLayer(scaffold_);
  anchors_->attachOverlay(flight_);
  CartAnchorScope::provide(this, anchors_);
  stack(this)->addWidget(flight_);
  whenPlaced(this, [this] {
    // The guard keeps a repeated call from registering every listener twice. The same flag stops
    // resizeEvent() from rebuilding before the screen has subscribed.
    if (built_) return;
    built_ = true;
    subscribe();
    ref_.rebuildNow();
    // The hub starts once per sign-in, after the first frame.
    clock().postFrame([this, alive = ref_.alive()] {
      if (alive) launch(hub().ensureInit(), "order hub start");
    });
  });
}

OrderScreen::~OrderScreen() = default;

MenuGrid* OrderScreen::menu() const { return menu_; }
SellCart* OrderScreen::cart() const { return cart_; }
SellBar* OrderScreen::bar() const { return bar_; }

void OrderScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const int width = int(KavroRoom::fromSize(size()).cartColumnWidth());
  // rebuild() leaves a body of the same layout alone, so the width set in buildBody() has to be
  // renewed here. In the fast layout the wrapper carries the width, not the cart inside it.
  if (layout_ == SellScreenLayout::tablet && cart_) cart_->setFixedWidth(width);
  if (layout_ == SellScreenLayout::fast && lockable_) lockable_->setFixedWidth(width);
  // A rotation or a new window size may turn a tablet into a phone.
  if (built_) ref_.rebuildNow();
}

OrderNotifier& OrderScreen::hub() { return ref_.notifier(orderProvider); }
QString OrderScreen::text(const QString& key) { return trKey(*bridge(ref_), key); }

void OrderScreen::subscribe() {
  listenForTableClear(this, ref_);
  // Only a changed firedSeq counts: a first value has nothing to be compared with, and an ordinary
  // cart edit leaves the number alone and must not close the page.
  ref_.listen(cartProvider(place_), [this](const CartState* previous, const CartState& next) {
    // A pushed table or new-bill page closes once its round is fired.
    if (!previous || previous->firedSeq == next.firedSeq || !pushed_) return;
    if (Navigator* navigator = Navigator::maybeOf(this); navigator && navigator->canPop()) navigator->maybePop();
  });
  // The tick's value is ignored here and below; its change is merely the signal to load again.
  ref_.listen(ticketTickProvider, [this](const qint64&) {
    launch(ref_.notifier(ticketsProvider).loadOpenTickets(), "open tickets");
  });
  ref_.listen(connectivityPulseProvider, [this](const qint64&) { launch(hub().syncFromStatus(), "sync status"); });
  ref_.listen(catalogTickProvider, [this](const qint64&) {
    // The remembered answers go at once, and again below when the menu items really differ,
    // because a tap during the reload could store an answer drawn from the old menu.
    controller_.forgetSheetAnswers();
    launch(ref_.notifier(catalogProvider).loadCatalog(), "catalog");
  });
  ref_.listen(catalogProvider, [this](const CatalogState* previous, const CatalogState& next) {
    if (previous && previous->menuItems != next.menuItems) controller_.forgetSheetAnswers();
  });
  ref_.listen(localeProvider, [this](const LocaleState*, const LocaleState&) {
    launch(ref_.notifier(catalogProvider).loadCatalog(), "catalog in the new language");
  });
}

// The flag is set first because clearing the text triggers a rebuild that must already see the
// search closed. The explicit rebuild covers opening, and closing with an empty field, where no
// text changes. Focus comes last, once the rebuild has shown the field.
void OrderScreen::setSearchOpen(bool open) {
  searchOpen_ = open;
  if (!open) search_->clear();
  ref_.rebuildNow();
  if (open) searchField_->setFocus();
}

QWidget* OrderScreen::sheetContext() const {
  // Opened from the fast row, a sheet finds the panel host around it and becomes a panel page;
  // opened from the screen, it does not. The null test covers the moment in buildBody() when
  // layout_ already says fast but the row does not exist yet.
  return layout_ == SellScreenLayout::fast && fastRow_ ? fastRow_.data() : const_cast<OrderScreen*>(this);
}

void OrderScreen::placeSearch(QBoxLayout* into, QMargins pad) {
  // A negative index means the pad still stands elsewhere: it is taken out of its old layout, then
  // insertWidget() gives it its new parent. When it is already here, only the margins change.
  if (into->indexOf(searchPad_) < 0) {
    if (QWidget* from = searchPad_->parentWidget(); from && from->layout()) from->layout()->removeWidget(searchPad_);
    into->insertWidget(0, searchPad_);
  }
  searchPad_->layout()->setContentsMargins(pad);
}

void OrderScreen::buildBody(SellScreenLayout layout) {
  // The search field leaves the body before it goes; the phone keeps it under the header.
  placeSearch(static_cast<QBoxLayout*>(strip_->layout()), {});
  // Deleting the body deletes its children, which sets the QPointers to them to null; on the first
  // build body_ is null and this does nothing. The search pad had to move out first, or it would
  // be deleted too and searchPad_ and searchField_ would dangle.
  delete body_;
  auto* body = new QWidget;
  body->setObjectName(QStringLiteral("sell-body"));
  // The query can stay empty here because rebuild() sets the options again right after this call,
  // so an open search survives a change of layout.
  const MenuGrid::Options menuOptions{
      .place = place_,
      .fast = layout == SellScreenLayout::fast,
      .query = std::nullopt,
      .onTap = [this](const MenuItemView& item, QPointF origin) { onTileTap(item, origin); },
      .onLongPress = [this](const MenuItemView& item) { onTileLongPress(item); }};
  menu_ = new MenuGrid(menuOptions);
  cart_ = nullptr;
  bar_ = nullptr;
  lockable_ = nullptr;
  fastRow_ = nullptr;
  const auto sellCart = [this](bool editOnTap) {
    return new SellCart({.place = place_, .onCta = [this] { terminal(); },
                         .onEditLine = [this](const CartLineView& line) { editLine(line); }, .editOnTap = editOnTap});
  };
  const qreal cartWidth = KavroRoom::fromSize(size()).cartColumnWidth();
  switch (layout) {
    case SellScreenLayout::phone: {
      auto* column = stack(body);
      column->addWidget(menu_, 1);
      // A phone has no cart column, so cart_ stays null and the bar opens the cart as a sheet. The
      // search pad remains in the strip, where the top of this function put it.
      bar_ = new SellBar(place_, [this] { launch(openCartSheet(), "cart sheet"); }, [this] { terminal(); });
      column->addWidget(bar_);
      break;
    }
    case SellScreenLayout::tablet: {
      // Beside a cart column the search opens over the menu alone: the cart and its tabs stay where
      // the finger left them.
      auto* line = row(body);
      auto* menuColumn = new QWidget;
      auto* menuStack = stack(menuColumn);
      menuStack->addWidget(menu_, 1);
      placeSearch(menuStack, kSearchPad);
      // The stretch of 1 gives the menu all the width that the rule and the fixed cart column
      // leave.
      line->addWidget(menuColumn, 1);
      line->addWidget(new Divider);
      cart_ = sellCart(false);
      cart_->setFixedWidth(int(cartWidth));
      line->addWidget(cart_);
      break;
    }
    case SellScreenLayout::fast: {
      // The menu area holds its own navigator under a panel host: sheets opened from this row become
      // panel pages there while the cart stays in view.
      auto* fast = new QWidget;
      fast->setObjectName(QStringLiteral("sell-fast-row"));
      auto* line = row(fast);
      cart_ = sellCart(true);
      lockable_ = new LockableCart(cart_);
      lockable_->setFixedWidth(int(cartWidth));
      line->addWidget(lockable_);
      line->addWidget(new Divider);
      auto* menuArea = new QWidget;
      auto* navigator = new Navigator(menuArea);
      navigator->setObjectName(QStringLiteral("sell-menu-navigator"));
      // The route's page is the grid made above, not a new one, so menu_ keeps pointing at the
      // grid on screen. The QPointer yields null instead of a dangling pointer if the grid is gone
      // when the page is asked for.
      QPointer<MenuGrid> grid = menu_;
      navigator->pushRoute(std::make_unique<PageRoute>([grid] { return grid.data(); }, Route::Settings{"sell-menu"}));
      auto* area = stack(menuArea);
      area->addWidget(navigator);
      // The pad goes beside the navigator, not into its page, so the field keeps its place when a
      // sheet covers the menu.
      placeSearch(area, kSearchPad);
      line->addWidget(menuArea, 1);
      auto* host = new KavroPanelHost(fast);
      host->setNavigator(navigator);
      host->setTitle(text(QStringLiteral("sell.back_to_menu")));
      stack(body)->addWidget(host);
      fastRow_ = fast;
      break;
    }
  }
  body_ = body;
  bodyHost_->layout()->addWidget(body);
}

void OrderScreen::rebuild() {
  // Each watch() also subscribes, so a change in any of these states runs this function again. The
  // device layout further down is read without a watch, which is why resizeEvent() asks for a
  // rebuild itself.
  const OrderState order = ref_.watch(orderProvider);
  const TicketsState tickets = ref_.watch(ticketsProvider);
  const CartState cart = ref_.watch(cartProvider(place_));
  const bool dineIn = ref_.watch(dineInProvider(place_.cart()));
  const SellLayout setting = ref_.watch(sellLayoutProvider);
  const std::shared_ptr<KavroBridge> core = bridge(ref_);
  const bool tablet = layoutOf(this) == KavroLayout::tablet;
  const SellScreenLayout layout = sellScreenLayout(tablet, setting, controller_.chargeHold());
  // Replacing the body throws away its widgets and what they hold, so it happens only when the
  // shape differs. The null test is needed for the first run on a phone, where layout_ already
  // starts as phone and no difference would be seen.
  if (!body_ || layout != layout_) {
    layout_ = layout;
    buildBody(layout);
  }
  const OrderHeader header =
      orderHeaderFor(*core, order, tickets, ref_.watch(floorProvider), cart, layout != SellScreenLayout::phone, dineIn);
  if (KavroHeader* top = scaffold_->header()) {
    top->setTitle(header.title);
    top->setSubtitle(header.subtitle.value_or(QString()));
  }
  searchToggle_->setGlyph(searchOpen_ ? KavroGlyph::close : KavroGlyph::search);
  searchToggle_->setTooltip(trKey(*core, QStringLiteral("order.search")));
  const DraftsState drafts = ref_.watch(draftsProvider);
  // The test is on the layout, not the device, so a fast body held by a charge does not show the
  // button.
  const bool parked = showsParkedButton(order, tickets, drafts, cart, layout == SellScreenLayout::phone);
  parked_->setVisible(parked);
  if (parked) {
    parked_->setLabel(QString::number(drafts.drafts.size()));
    parked_->setHoldHint(trKey(*core, QStringLiteral("sell.parked")));
  }
  searchPad_->setVisible(searchOpen_);
  searchField_->setHint(trKey(*core, QStringLiteral("order.search")));
  syncHost_->setVisible(!searchOpen_);
  // An open search with nothing typed passes an empty string, while a closed one passes no value,
  // so the grid can tell the two apart.
  if (menu_) {
    menu_->setOptions({.place = place_, .fast = layout == SellScreenLayout::fast,
                       .query = searchOpen_ ? std::optional<QString>(search_->text()) : std::nullopt,
                       .onTap = [this](const MenuItemView& item, QPointF origin) { onTileTap(item, origin); },
                       .onLongPress = [this](const MenuItemView& item) { onTileLongPress(item); }});
  }
  if (lockable_) lockable_->setLocked(controller_.chargeHold(), trKey(*core, QStringLiteral("sell.cart_locked")));
}

// ---- what the flows ask of the screen ---------------------------------------------------------------

SellViews OrderScreen::views() {
  // These functions capture the bare screen and are held by controller_, a member that goes with
  // it; a copy kept elsewhere could dangle. Layout and sheet context are read at call time, so a
  // sheet opened after a layout change lands in the right place.
  SellViews v;
  v.fast = [this] { return layout_ == SellScreenLayout::fast; };
  v.flyToCart = [this](QPointF origin) { anchors_->fly(origin); };
  // From the fast layout's row: a panel page beside the cart, where long extras groups get their page.
  v.itemSheet = [this](ItemSheetArgs args) { return showItemDetailSheet(sheetContext(), std::move(args)); };
  v.comboSheet = [this](QString comboId, std::optional<ComboDraft> draft) {
    return showComboSheet(sheetContext(), anchors_, std::move(comboId), std::move(draft), place_);
  };
  v.charge = [this](std::optional<QString> customerId) { return chargeCart(sheetContext(), place_, customerId); };
  v.changed = [this] { ref_.rebuildNow(); };
  return v;
}

QCoro::Task<> OrderScreen::openCartSheet() {
  // The sheet's callbacks may run after the screen has gone, so they hold a QPointer and test it.
  // Should the builder find no screen, the cart falls back to the counter.
  const QPointer<OrderScreen> self = this;
  QCoro::Task<std::optional<bool>> sheet = showKavroSheet<bool>(
      this,
      [self]() -> QWidget* {
        auto* holder = new QWidget;
        holder->setObjectName(QStringLiteral("sell-cart-sheet"));
        if (self) CartAnchorScope::provide(holder, self->anchors_);
        auto* cart = new SellCart(
            {.place = self ? self->place_ : CartPlace::counter(),
             .onCta =
                 [self, holder] {
                   // The cart sheet is closed first, so that what terminal() opens next does not
                   // start from on top of it.
                   KavroSheet::close(holder);
                   if (self) self->terminal();
                 },
             .onEditLine = [self](const CartLineView& line) {
               if (self) self->editLine(line);
             },
             .editOnTap = false,
             .onClose = [holder] { KavroSheet::close(holder); }});
        stack(holder)->addWidget(cart);
        return holder;
      },
      SheetOptions{.size = SheetSize::large, .tone = KavroSheetTone::ground});
  // The sheet's result is not used: whatever the cart does has already gone through the callbacks.
  co_await std::move(sheet);
}

TakeawaySellScreen::TakeawaySellScreen(bool pushed, QWidget* parent) : OrderScreen(CartPlace::counter(), pushed, parent) {}

// The id converts to a CartPlace for the base class. A table's page is pushed in every case, so it
// closes after its round is fired.
TableOrderScreen::TableOrderScreen(TableId tableId, QWidget* parent) : OrderScreen(std::move(tableId), true, parent) {}

}  // namespace kavro
