#pragma once
// The selling screen's flows and rules, apart from its widgets: a tile's tap (a one-tap combo saved,
// an item that needs its sheet opened, else a quick add), a long press, a line's edit and the call to
// action (fire a round, or charge), one tap at a time. Whether an item needs its sheet is remembered
// per item until the menu changes. What needs a person (a sheet, the charge, the flight to the cart)
// goes through the views the screen hands in, so the flows run without a widget.

#include <QCoro/QCoroTask>

#include <QMap>
#include <QPointF>
#include <QString>

#include <functional>
#include <optional>

#include "core_bridge/generated/api/cart.h"
#include "core_bridge/generated/api/catalog.h"
#include "feature_items/item_config.h"
#include "records/cart_place.h"
#include "toolkit/alive.h"
#include "toolkit/clock.h"

namespace kavro {

class CartNotifier;
class OrderNotifier;
class WidgetRef;

// What the flows ask of the screen.
struct SellViews {
  // The fast layout: a combo sheet opened there takes the next tap while it is open.
  std::function<bool()> fast;
  // An added line flies from the tapped tile to the cart.
  std::function<void(QPointF origin)> flyToCart;
  // The item's sheet: what it handed back, none when dismissed.
  std::function<QCoro::Task<std::optional<ItemSheetResult>>(ItemSheetArgs args)> itemSheet;
  // The combo sheet, with a draft (an edited line's, a meal upgrade's) or a new one; ends when closed.
  std::function<QCoro::Task<>(QString comboId, std::optional<ComboDraft> draft)> comboSheet;
  // The charge of the cart: true once charged. Throws what the charge threw.
  std::function<QCoro::Task<bool>(std::optional<QString> customerId)> charge;
  // The charge hold or the busy mark changed.
  std::function<void()> changed;
};

class SellController {
 public:
  // `ref` reaches the hub and outlives the controller; `place` is the cart's.
  SellController(WidgetRef& ref, CartPlace place, SellViews views);

  const CartPlace& place() const { return place_; }
  bool isBusy() const { return busy_; }
  // A charge from the fast layout runs: the cart beside the menu is locked.
  bool chargeHold() const { return chargeHold_; }
  // The remembered answers of "does this item need its sheet".
  const QMap<QString, bool>& needsSheetAnswers() const { return needsSheet_; }
  // The menu changed: the remembered answers, and those being read, no longer count.
  void forgetSheetAnswers();

  // The taps, each started as a task of its own. A tap, an edit and the call to action run one at a
  // time: one made meanwhile is dropped, and told the screen is busy once the first has run long.
  void onTileTap(const MenuItemView& item, QPointF origin);
  void onTileLongPress(const MenuItemView& item);
  void editLine(const CartLineView& line);
  void terminal();

 private:
  QCoro::Task<> once(std::function<QCoro::Task<>()> action, std::function<QString()> failed);
  QCoro::Task<> saying(std::function<QCoro::Task<>()> action, std::function<QString()> failed);
  std::function<QString()> failedOn(const QString& key, const QString& item);
  QCoro::Task<> tileTap(MenuItemView item, QPointF origin);
  QCoro::Task<std::optional<bool>> itemNeedsSheet(MenuItemView item);
  QCoro::Task<> quickAdd(MenuItemView item);
  QCoro::Task<> openItemSheet(MenuItemView item, std::optional<CartLineView> edit);
  QCoro::Task<> openComboSheet(QString comboId, std::optional<ComboDraft> draft);
  QCoro::Task<> editLineOnce(CartLineView line);
  QCoro::Task<> terminalOnce();
  CartNotifier& cartNotifier();
  OrderNotifier& hub();
  QString text(const QString& key);
  void changed();

  WidgetRef& ref_;
  CartPlace place_;
  SellViews views_;
  QMap<QString, bool> needsSheet_;
  int needsGeneration_ = 0;
  bool chargeHold_ = false;
  bool busy_ = false;
  bool slowTap_ = false;
  Timer slowTimer_;
  AliveGuard alive_;
};

}  // namespace kavro
