#pragma once
// Kitchen printing of the order family: a fired round's chits, one line's kitchen or recipe chit.
// It keeps nothing a screen watches (its state is empty and never changes), so no screen rebuilds
// through it; each act tells its outcome in a toast and none throws.

#include <QCoro/QCoroTask>

#include <QList>
#include <QString>

#include <memory>
#include <optional>

#include "core_bridge/generated/api/cart.h"
#include "records/cart_place.h"
#include "state/provider.h"

namespace kavro {

class KavroBridge;

struct KitchenState {
  bool operator==(const KitchenState&) const = default;
};

class KitchenNotifier : public Notifier<KitchenState> {
 public:
  KitchenState build(Ref& ref) override;

  // A fired round's chits, line by line, on the active transport; a stop is said with the line.
  QCoro::Task<> printRound(QList<CartLineView> lines, std::optional<QString> tableLabel,
                           std::optional<QString> ticketRef);
  // One line's kitchen chit (its kitchen note cleared once printed, and the cart read again) or its
  // recipe chit.
  QCoro::Task<> printKitchenChit(CartLineView line, CartPlace place, std::optional<QString> tableLabel,
                                 std::optional<QString> ticketRef);
  QCoro::Task<> printRecipeChit(CartLineView line, CartPlace place, std::optional<QString> tableLabel,
                                std::optional<QString> ticketRef);
  // Whether a menu item of the line (a combo's parts' items) has recipe lines or steps, in the hub's
  // catalogue.
  bool lineHasRecipe(const CartLineView& line) const;

 private:
  enum class LineChit { kitchen, recipe };
  QCoro::Task<> printLine(LineChit kind, CartLineView line, CartPlace place,
                          std::optional<QString> tableLabel, std::optional<QString> ticketRef);

  std::shared_ptr<KavroBridge> core_;
};

extern NotifierProvider<KitchenNotifier> kitchenProvider;

}  // namespace kavro
