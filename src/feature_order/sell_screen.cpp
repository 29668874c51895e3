#include "feature_order/sell_screen.h"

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
#include "core_bridge/generated/api/catalog.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "core_bridge/kavro_error_message.h"
#include "core_bridge/uitext.h"
#include "design_system/banners.h"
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
#include "records/floor_words.h"
#include "feature_order/menu_grid.h"
#include "feature_order/sell_cart.h"
#include "feature_order/table_clear_prompt.h"
#include "feature_till/till_sync.h"
#include "order_hub/cart_anchor.h"
#include "order_hub/menu_item_functions.h"
#include "platform/crash_scrubber.h"
#include "records/cart_rules.h"
#include "state/wiring.h"
#include "toolkit/async.h"
#include "toolkit/failure.h"
#include "toolkit/lazy_grid.h"
#include "toolkit/navigator.h"

namespace kavro {

using namespace std::chrono_literals;

namespace {

constexpr Millis kSlowTap{1500};
// The search field over the menu column: the menu's own inset at the sides, and room above.
constexpr QMargins kSearchPad{24, 12, 24, 0};
const char* const kLibrary = "feature_order";
const char* const kTapContext = "while answering a tap on the Sell screen";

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

OrderHeader orderHeaderFor(KavroBridge& core, const OrderState& order, const CartState& cart, bool wide, bool dineIn) {
  const std::optional<TicketView> ticket = cartTicket(order, cart);
  const std::optional<QString> label = cartTableLabel(order, cart);
  const qsizetype round = ticket ? cart::groupRounds(ticket->lines()).size() + 1 : 1;
  const QString roundText = trKey(core, QStringLiteral("tables.round")) + QLatin1Char(' ') + QString::number(round);
  if (label) {
    const std::optional<int> guests = cartGuests(order, cart);
    const QString title =
        guests ? *label + QStringLiteral(" · ") + floor::guestsText(core, *guests)
               : *label;
    return {roundText, title};
  }
  if (!ticket) {
    if (order.isWaiter) {
      const QString newBill = trKey(core, QStringLiteral("bills.new_bill"));
      const std::optional<QString> name = cart.name();
      return {std::nullopt, name ? newBill + QStringLiteral(" · ") + *name : newBill};
    }
    if (wide) return {std::nullopt, QString()};
    return {std::nullopt, trKey(core, dineIn ? QStringLiteral("charge.dine_in") : QStringLiteral("sell.takeaway"))};
  }
  return {roundText, ticket->guestName().value_or(ticket->ref().value_or(QString()))};
}

SellScreenLayout sellScreenLayout(bool tablet, SellLayout setting, bool chargeHold) {
  if (chargeHold) return SellScreenLayout::fast;
  if (!tablet) return SellScreenLayout::phone;
  return setting == SellLayout::fast ? SellScreenLayout::fast : SellScreenLayout::tablet;
}

bool showsParkedButton(const OrderState& order, const CartState& cart, bool phone) {
  return !order.isWaiter && !cart.tableId && !cartTicket(order, cart) && phone && !order.drafts.isEmpty();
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
    banner_->setAccessibleName(text);
    cart_->setAttribute(Qt::WA_TransparentForMouseEvents, locked);
    cart_->setEnabled(!locked);
    if (locked) {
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

OrderScreen::OrderScreen(std::optional<QString> tableId, bool pushed, QWidget* parent)
    : QWidget(parent),
      tableId_(std::move(tableId)),
      pushed_(pushed),
      ref_(this, [this] { rebuild(); }),
      search_(new KavroTextController(QString(), this)),
      anchors_(new CartAnchors(this)) {
  setObjectName(tableId_ ? QStringLiteral("screen.table_order") : QStringLiteral("screen.sell"));
  // The menu's scroll offsets live as long as the page.
  PageStorage::of(this);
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
  if (layout_ == SellScreenLayout::tablet && cart_) cart_->setFixedWidth(width);
  if (layout_ == SellScreenLayout::fast && lockable_) lockable_->setFixedWidth(width);
  // A rotation or a new window size may turn a tablet into a phone.
  if (built_) ref_.rebuildNow();
}

CartNotifier& OrderScreen::cartNotifier() { return ref_.notifier(cartProvider(tableId_)); }
OrderNotifier& OrderScreen::hub() { return ref_.notifier(orderProvider); }
QString OrderScreen::text(const QString& key) { return trKey(*bridge(ref_), key); }

std::function<QString()> OrderScreen::failedOn(const QString& key, const QString& item) {
  const QString said = text(key).replace(QStringLiteral("{item}"), item);
  return [said] { return said; };
}

void OrderScreen::subscribe() {
  listenForTableClear(this, ref_);
  ref_.listen(cartProvider(tableId_), [this](const CartState* previous, const CartState& next) {
    // A pushed table or new-bill page closes once its round is fired.
    if (!previous || previous->firedSeq == next.firedSeq || !pushed_) return;
    if (Navigator* navigator = Navigator::maybeOf(this); navigator && navigator->canPop()) navigator->maybePop();
  });
  ref_.listen(ticketTickProvider, [this](const qint64&) { launch(hub().loadOpenTickets(), "open tickets"); });
  ref_.listen(connectivityPulseProvider, [this](const qint64&) { launch(hub().syncFromStatus(), "sync status"); });
  ref_.listen(catalogTickProvider, [this](const qint64&) {
    needsSheet_.clear();
    ++needsGeneration_;
    launch(hub().loadCatalog(), "catalog");
  });
  ref_.listen(orderProvider, [this](const OrderState* previous, const OrderState& next) {
    if (previous && previous->menuItems != next.menuItems) {
      needsSheet_.clear();
      ++needsGeneration_;
    }
  });
  ref_.listen(localeProvider, [this](const LocaleState*, const LocaleState&) {
    launch(hub().loadCatalog(), "catalog in the new language");
  });
}

void OrderScreen::setSearchOpen(bool open) {
  searchOpen_ = open;
  if (!open) search_->clear();
  ref_.rebuildNow();
  if (open) searchField_->setFocus();
}

QWidget* OrderScreen::sheetContext() const {
  return layout_ == SellScreenLayout::fast && fastRow_ ? fastRow_.data() : const_cast<OrderScreen*>(this);
}

void OrderScreen::placeSearch(QBoxLayout* into, QMargins pad) {
  if (into->indexOf(searchPad_) < 0) {
    if (QWidget* from = searchPad_->parentWidget(); from && from->layout()) from->layout()->removeWidget(searchPad_);
    into->insertWidget(0, searchPad_);
  }
  searchPad_->layout()->setContentsMargins(pad);
}

void OrderScreen::buildBody(SellScreenLayout layout) {
  // The search field leaves the body before it goes; the phone keeps it under the header.
  placeSearch(static_cast<QBoxLayout*>(strip_->layout()), {});
  delete body_;
  auto* body = new QWidget;
  body->setObjectName(QStringLiteral("sell-body"));
  const MenuGrid::Options menuOptions{
      .tableId = tableId_,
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
    return new SellCart({.tableId = tableId_, .onCta = [this] { terminal(); },
                         .onEditLine = [this](const CartLineView& line) { editLine(line); }, .editOnTap = editOnTap});
  };
  const qreal cartWidth = KavroRoom::fromSize(size()).cartColumnWidth();
  switch (layout) {
    case SellScreenLayout::phone: {
      auto* column = stack(body);
      column->addWidget(menu_, 1);
      bar_ = new SellBar(tableId_, [this] { launch(openCartSheet(), "cart sheet"); }, [this] { terminal(); });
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
      QPointer<MenuGrid> grid = menu_;
      navigator->pushRoute(std::make_unique<PageRoute>([grid] { return grid.data(); }, Route::Settings{"sell-menu"}));
      auto* area = stack(menuArea);
      area->addWidget(navigator);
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
  const OrderState order = ref_.watch(orderProvider);
  const CartState cart = ref_.watch(cartProvider(tableId_));
  const bool dineIn = ref_.watch(dineInProvider(tableId_));
  const SellLayout setting = ref_.watch(sellLayoutProvider);
  const std::shared_ptr<KavroBridge> core = bridge(ref_);
  const bool tablet = layoutOf(this) == KavroLayout::tablet;
  const SellScreenLayout layout = sellScreenLayout(tablet, setting, chargeHold_);
  if (!body_ || layout != layout_) {
    layout_ = layout;
    buildBody(layout);
  }
  const OrderHeader header = orderHeaderFor(*core, order, cart, layout != SellScreenLayout::phone, dineIn);
  if (KavroHeader* top = scaffold_->header()) {
    top->setTitle(header.title);
    top->setSubtitle(header.subtitle.value_or(QString()));
  }
  searchToggle_->setGlyph(searchOpen_ ? KavroGlyph::close : KavroGlyph::search);
  searchToggle_->setTooltip(trKey(*core, QStringLiteral("order.search")));
  const bool parked = showsParkedButton(order, cart, layout == SellScreenLayout::phone);
  parked_->setVisible(parked);
  if (parked) {
    parked_->setLabel(QString::number(order.drafts.size()));
    parked_->setHoldHint(trKey(*core, QStringLiteral("sell.parked")));
  }
  searchPad_->setVisible(searchOpen_);
  searchField_->setHint(trKey(*core, QStringLiteral("order.search")));
  syncHost_->setVisible(!searchOpen_);
  if (menu_) {
    menu_->setOptions({.tableId = tableId_, .fast = layout == SellScreenLayout::fast,
                       .query = searchOpen_ ? std::optional<QString>(search_->text()) : std::nullopt,
                       .onTap = [this](const MenuItemView& item, QPointF origin) { onTileTap(item, origin); },
                       .onLongPress = [this](const MenuItemView& item) { onTileLongPress(item); }});
  }
  if (lockable_) lockable_->setLocked(chargeHold_, trKey(*core, QStringLiteral("sell.cart_locked")));
}

// ---- serialised taps -----------------------------------------------------------------------------------

QCoro::Task<> OrderScreen::once(std::function<QCoro::Task<>()> action, std::function<QString()> failed) {
  if (busy_) {
    // Dropped silently at first; a tap after the slow mark is told the screen is still busy.
    if (slowTap_) hub().showToast(text(QStringLiteral("order.still_busy")), {.icon = QStringLiteral("clock")});
    co_return;
  }
  const AliveToken alive = ref_.alive();
  busy_ = true;
  slowTimer_ = clock().after(kSlowTap, [this] { slowTap_ = true; });
  QCoro::Task<> said = saying(std::move(action), std::move(failed));
  co_await std::move(said);
  if (!alive) co_return;
  slowTimer_.cancel();
  slowTap_ = false;
  busy_ = false;
}

QCoro::Task<> OrderScreen::saying(std::function<QCoro::Task<>()> action, std::function<QString()> failed) {
  const AliveToken alive = ref_.alive();
  const QPointer<OrderNotifier> hubNow = &hub();
  const std::shared_ptr<KavroBridge> core = bridge(ref_);
  std::exception_ptr unexpected;
  try {
    QCoro::Task<> running = action();
    co_await std::move(running);
    co_return;
  } catch (const KavroError& error) {
    if (alive && hubNow) {
      hubNow->showToast(KavroErrorMessage::humanMessage(*core, error),
                        {.icon = QStringLiteral("xmark.circle"), .tone = ChipTone::danger});
    }
    co_return;
  } catch (const OwnerGone&) {
    throw;
  } catch (...) {
    unexpected = std::current_exception();
  }
  if (alive && hubNow) {
    const QString said = failed ? failed() : trKey(*core, QStringLiteral("err.generic"));
    hubNow->showToast(said.isEmpty() ? trKey(*core, QStringLiteral("err.generic")) : said,
                      {.icon = QStringLiteral("xmark.circle"), .tone = ChipTone::danger});
  }
  // The text may name a customer or a phone number: it is scrubbed before anything logs it.
  const QString scrubbed = scrubText(describeException(unexpected));
  reportUnhandled(std::make_exception_ptr(std::runtime_error(scrubbed.toStdString())), kLibrary, kTapContext);
}

void OrderScreen::onTileTap(const MenuItemView& item, QPointF origin) {
  launch(once([this, item, origin] { return tileTap(item, origin); }, failedOn(QStringLiteral("order.add_failed"), item.name())),
         "tile tap");
}

void OrderScreen::onTileLongPress(const MenuItemView& item) {
  launch(saying([this, item] { return openItemSheet(item, std::nullopt); },
                failedOn(QStringLiteral("order.add_failed"), item.name())),
         "tile long press");
}

void OrderScreen::editLine(const CartLineView& line) {
  launch(once([this, line] { return editLineOnce(line); }, failedOn(QStringLiteral("order.edit_failed"), line.name())),
         "edit line");
}

void OrderScreen::terminal() {
  launch(once([this] { return terminalOnce(); }, nullptr), "sell action");
}

QCoro::Task<> OrderScreen::tileTap(MenuItemView item, QPointF origin) {
  const AliveToken alive = ref_.alive();
  const QPointer<CartNotifier> cart = &cartNotifier();
  if (item.kind() == ItemKind::combo) {
    const std::optional<ComboDraft> draft = bridge(ref_)->comboOneTapDraft(item.id());
    if (!draft) {
      QCoro::Task<> sheet = openComboSheet(item.id(), std::nullopt);
      co_await std::move(sheet);
      co_return;
    }
    QCoro::Task<bool> saving = cart->saveCombo(item.id(), draft->note(), draft->picks(), draft->qty());
    const bool saved = co_await std::move(saving);
    if (saved && alive) flyToCart(origin);
    co_return;
  }
  QCoro::Task<std::optional<bool>> asking = itemNeedsSheet(item);
  const std::optional<bool> needs = co_await std::move(asking);
  if (!needs || !alive) co_return;
  if (*needs) {
    QCoro::Task<> sheet = openItemSheet(item, std::nullopt);
    co_await std::move(sheet);
    co_return;
  }
  QCoro::Task<> adding = quickAdd(item);
  co_await std::move(adding);
  if (alive) flyToCart(origin);
}

QCoro::Task<std::optional<bool>> OrderScreen::itemNeedsSheet(MenuItemView item) {
  if (auto it = needsSheet_.constFind(item.id()); it != needsSheet_.constEnd()) co_return *it;
  if (sizeMustBePicked(item)) {
    needsSheet_.insert(item.id(), true);
    co_return true;
  }
  const AliveToken alive = ref_.alive();
  const int generation = needsGeneration_;
  QCoro::Task<std::optional<QList<ModifierGroupView>>> reading = hub().tryLoadItemModifierGroups(item.id());
  const std::optional<QList<ModifierGroupView>> groups = co_await std::move(reading);
  // A failed read remembers nothing: the next tap asks again.
  if (!groups) co_return std::nullopt;
  const bool needs = std::any_of(groups->begin(), groups->end(), [](const ModifierGroupView& group) {
    return group.required() || group.minPicks() > 0;
  });
  // An answer read before the menu changed is not kept.
  if (alive && generation == needsGeneration_) needsSheet_.insert(item.id(), needs);
  co_return needs;
}

QCoro::Task<> OrderScreen::quickAdd(MenuItemView item) {
  const QPointer<CartNotifier> cart = &cartNotifier();
  const std::optional<QString> milk = item.defaultMilkId();
  const std::optional<QString> size = baseSizeLabel(item);
  if (!milk && !size) {
    QCoro::Task<QStringList> adding = cart->add(item);
    co_await std::move(adding);
    co_return;
  }
  QList<AddonSelection> addons;
  if (milk) addons << AddonSelection(*milk, 1);
  QCoro::Task<bool> adding = cart->addConfigured(item.id(), size, addons, {}, 1);
  co_await std::move(adding);
}

void OrderScreen::flyToCart(QPointF origin) {
  anchors_->fly(origin);
}

QCoro::Task<> OrderScreen::openItemSheet(MenuItemView item, std::optional<CartLineView> edit) {
  if (item.kind() == ItemKind::combo) {
    QCoro::Task<> sheet = openComboSheet(item.id(), std::nullopt);
    co_await std::move(sheet);
    co_return;
  }
  const AliveToken alive = ref_.alive();
  QCoro::Task<QList<ItemAddonView>> readingAddons = hub().loadItemAddons(item.id());
  const QList<ItemAddonView> addons = co_await std::move(readingAddons);
  if (!alive) co_return;
  QCoro::Task<QList<ModifierGroupView>> readingGroups = hub().loadItemModifierGroups(item.id());
  const QList<ModifierGroupView> groups = co_await std::move(readingGroups);
  if (!alive) co_return;
  ItemSheetArgs args = ItemSheetArgs::make(std::nullopt, tableId_, item, addons, groups, edit);
  // From the fast layout's row: a panel page beside the cart, where long extras groups get their page.
  QCoro::Task<std::optional<ItemSheetResult>> sheet = showItemDetailSheet(sheetContext(), std::move(args));
  const std::optional<ItemSheetResult> result = co_await std::move(sheet);
  if (!alive || !result) co_return;
  // A meal upgrade hands its draft on to the combo sheet.
  if (const ComboDraft* draft = std::get_if<ComboDraft>(&*result)) {
    QCoro::Task<> combo = openComboSheet(draft->comboId(), *draft);
    co_await std::move(combo);
  }
}

QCoro::Task<> OrderScreen::openComboSheet(QString comboId, std::optional<ComboDraft> draft) {
  QCoro::Task<> sheet = showComboSheet(sheetContext(), anchors_, std::move(comboId), std::move(draft), tableId_);
  // The fast layout takes the next tap while the sheet is open.
  if (layout_ == SellScreenLayout::fast) {
    launch(std::move(sheet), "combo sheet");
    co_return;
  }
  co_await std::move(sheet);
}

QCoro::Task<> OrderScreen::editLineOnce(CartLineView line) {
  const AliveToken alive = ref_.alive();
  if (cart::isComboLine(line)) {
    QCoro::Task<ComboDraft> reading = bridge(ref_)->cartComboDraft(tableId_, line.lineKey());
    const ComboDraft draft = co_await std::move(reading);
    if (!alive) co_return;
    QCoro::Task<> sheet = openComboSheet(line.itemId(), draft);
    co_await std::move(sheet);
    co_return;
  }
  const std::optional<MenuItemView> item = ref_.read(orderProvider).menuItemById(line.itemId());
  if (!item) {
    hub().showToast(failedOn(QStringLiteral("order.edit_failed"), line.name())(),
                    {.icon = QStringLiteral("exclamationmark.triangle"), .tone = ChipTone::warning});
    co_return;
  }
  QCoro::Task<> sheet = openItemSheet(*item, line);
  co_await std::move(sheet);
}

QCoro::Task<> OrderScreen::openCartSheet() {
  const QPointer<OrderScreen> self = this;
  QCoro::Task<std::optional<bool>> sheet = showKavroSheet<bool>(
      this,
      [self]() -> QWidget* {
        auto* holder = new QWidget;
        holder->setObjectName(QStringLiteral("sell-cart-sheet"));
        if (self) CartAnchorScope::provide(holder, self->anchors_);
        auto* cart = new SellCart(
            {.tableId = self ? self->tableId_ : std::nullopt,
             .onCta =
                 [self, holder] {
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
  co_await std::move(sheet);
}

QCoro::Task<> OrderScreen::terminalOnce() {
  const AliveToken alive = ref_.alive();
  const OrderState order = ref_.read(orderProvider);
  const CartState cart = ref_.read(cartProvider(tableId_));
  const std::shared_ptr<KavroBridge> core = bridge(ref_);
  const bool tillOpen = ref_.read(shellProvider).ownTill.has_value();
  const SellCta cta = sellCtaFor(order, cart, *core, tillOpen);
  if (!cta.enabled) co_return;
  if (cta.fire) {
    QCoro::Task<bool> firing = cartNotifier().fireOrAddRound();
    co_await std::move(firing);
    co_return;
  }

  const QPointer<CartNotifier> cartNow = &cartNotifier();
  const std::optional<QString> draftId = cart.meta.draftId();
  std::optional<QString> customerId = cart.meta.customerId();
  try {
    QCoro::Task<CartMeta> reading = core->cartMeta(tableId_);
    const CartMeta fresh = co_await std::move(reading);
    customerId = fresh.customerId();
  } catch (const std::exception&) {
    // The remembered customer stands.
  }
  if (!alive) co_return;
  const bool hold = layout_ == SellScreenLayout::fast;
  if (hold) {
    chargeHold_ = true;
    ref_.rebuildNow();
  }
  std::optional<ChargeOutcome> outcome;
  std::exception_ptr thrown;
  try {
    QCoro::Task<std::optional<ChargeOutcome>> charging =
        showCharge(sheetContext(), CartChargeTarget{tableId_, customerId});
    outcome = co_await std::move(charging);
  } catch (...) {
    thrown = std::current_exception();
  }
  if (hold && alive) {
    chargeHold_ = false;
    ref_.rebuildNow();
  }
  if (thrown) std::rethrow_exception(thrown);
  if (!outcome) {
    if (alive && cartNow) {
      QCoro::Task<> loading = cartNow->load();
      co_await std::move(loading);
    }
    co_return;
  }
  // The cart outlives the screen: a charged parked order is completed even when the screen has gone.
  if (cartNow) {
    QCoro::Task<> settling = cartNow->onOrderSettled(draftId);
    co_await std::move(settling);
  }
}

TakeawaySellScreen::TakeawaySellScreen(bool pushed, QWidget* parent) : OrderScreen(std::nullopt, pushed, parent) {}

TableOrderScreen::TableOrderScreen(QString tableId, QWidget* parent) : OrderScreen(std::move(tableId), true, parent) {}

}  // namespace kavro
