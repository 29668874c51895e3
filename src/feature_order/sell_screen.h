#pragma once
// The selling screen: the menu grid beside the cart column (tablet), above the phone bar (phone), or
// beside a locked cart with the menu area hosting every sheet as a panel page (fast). It owns no order
// data and runs no flow: it shows the hub and its controller's state, hands taps on tiles, line edits
// and the call to action to its SellController and shows what the controller asks for (a sheet, the
// charge, the flight to the cart).

#include <QCoro/QCoroTask>

#include <QMap>
#include <QMargins>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

#include "app_core/sell_layout.h"
#include "core_bridge/generated/api/cart.h"
#include "core_bridge/generated/api/catalog.h"
#include "feature_order/sell_controller.h"
#include "order_hub/order_providers.h"
#include "state/widget_ref.h"
#include "toolkit/clock.h"

class QBoxLayout;
class QVBoxLayout;

namespace kavro {

class CartAnchors;
struct DraftsState;
struct TicketsState;
struct FloorState;
class CartFlightLayer;
class KavroBridge;
class KavroButton;
class KavroField;
class KavroGlyphTile;
class KavroPageScaffold;
class KavroTextController;
class MenuGrid;
class SellBar;
class SellCart;
class TillSyncStrip;

// The page header: (subtitle, title).
struct OrderHeader {
  std::optional<QString> subtitle;
  QString title;
  bool operator==(const OrderHeader&) const = default;
};
// `wide`: the fast layout or a tablet.
OrderHeader orderHeaderFor(KavroBridge& core, const OrderState& order, const TicketsState& tickets, const FloorState& floor,
                           const CartState& cart,
                           bool wide, bool dineIn);

enum class SellScreenLayout { fast, tablet, phone };
// Phones never take the fast layout; a charge in progress holds it on a tablet.
SellScreenLayout sellScreenLayout(bool tablet, SellLayout setting, bool chargeHold);

// The phone's parked-orders button: a teller's counter cart without a ticket, on a phone, with parked
// orders.
bool showsParkedButton(const OrderState& order, const TicketsState& tickets, const DraftsState& parked,
                       const CartState& cart, bool phone);

class OrderScreen : public QWidget {
 public:
  OrderScreen(CartPlace place, bool pushed, QWidget* parent = nullptr);
  ~OrderScreen() override;

  const CartPlace& place() const { return place_; }
  bool isPushed() const { return pushed_; }
  SellScreenLayout currentLayout() const { return layout_; }
  bool isBusy() const { return controller_.isBusy(); }
  bool chargeHold() const { return controller_.chargeHold(); }
  bool searchOpen() const { return searchOpen_; }
  CartAnchors* anchors() const { return anchors_; }
  MenuGrid* menu() const;
  SellCart* cart() const;
  SellBar* bar() const;
  KavroPageScaffold* scaffold() const { return scaffold_; }
  KavroGlyphTile* searchToggle() const { return searchToggle_; }
  KavroButton* parkedButton() const { return parked_; }
  // The remembered answers of "does this item need its sheet".
  const QMap<QString, bool>& needsSheetAnswers() const { return controller_.needsSheetAnswers(); }
  SellController& controller() { return controller_; }

  // What the children call (public for the tests that drive them as the children would).
  void onTileTap(const MenuItemView& item, QPointF origin) { controller_.onTileTap(item, origin); }
  void onTileLongPress(const MenuItemView& item) { controller_.onTileLongPress(item); }
  void editLine(const CartLineView& line) { controller_.editLine(line); }
  void terminal() { controller_.terminal(); }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  class LockableCart;
  void rebuild();
  void buildBody(SellScreenLayout layout);
  // Puts the search field's pad first in `into`, with `pad` around the field.
  void placeSearch(QBoxLayout* into, QMargins pad);
  void subscribe();
  void setSearchOpen(bool open);
  QWidget* sheetContext() const;
  QString text(const QString& key);
  OrderNotifier& hub();
  SellViews views();
  QCoro::Task<> openCartSheet();

  CartPlace place_;
  bool pushed_;
  WidgetRef ref_;
  SellController controller_;
  KavroTextController* search_;
  bool searchOpen_ = false;
  CartAnchors* anchors_;
  SellScreenLayout layout_ = SellScreenLayout::phone;
  bool built_ = false;

  CartFlightLayer* flight_;
  KavroPageScaffold* scaffold_;
  QWidget* bodyHost_;
  QWidget* strip_;
  QWidget* searchPad_;  // holds the search field: under the header on a phone, over the menu beside a cart
  KavroField* searchField_;
  TillSyncStrip* syncStrip_;
  QWidget* syncHost_;
  KavroGlyphTile* searchToggle_;
  KavroButton* parked_;
  QPointer<QWidget> body_;
  QPointer<QWidget> fastRow_;
  QPointer<LockableCart> lockable_;
  QPointer<MenuGrid> menu_;
  QPointer<SellCart> cart_;
  QPointer<SellBar> bar_;
};

// The sell tab's root (`pushed` false) or a page for a new bill (true): the counter cart.
class TakeawaySellScreen : public OrderScreen {
 public:
  explicit TakeawaySellScreen(bool pushed, QWidget* parent = nullptr);
};

// One table's cart, pushed.
class TableOrderScreen : public OrderScreen {
 public:
  explicit TableOrderScreen(TableId tableId, QWidget* parent = nullptr);
};

}  // namespace kavro
