#pragma once
// The one decision between firing and charging that the cart column, the phone bar and the selling
// screen's controller share.

#include <QString>

#include <optional>

namespace kavro {

class KavroBridge;
struct CartState;
struct OrderState;
struct TicketsState;

// The cart's main action, decided on every rebuild.
struct SellCta {
  bool fire = false;   // fires a round to the kitchen; else charges
  QString label;       // "sell.fire" or "sell.charge"
  qint64 amountMinor = 0;  // the total when charging, 0 when firing
  qint64 count = 0;
  bool enabled = false;
  std::optional<QString> reason;  // why charging is blocked
  bool noShift = false;           // the block is that no till is open
  bool operator==(const SellCta&) const = default;
};

// Fires for a waiter, a table cart or a cart with an open ticket; otherwise charges, blocked first by
// the table rule, then by a closed till. `tillOpen`: the shell's own open till is present.
SellCta sellCtaFor(const OrderState& order, const TicketsState& tickets, const CartState& cart, KavroBridge& core,
                   bool tillOpen);

}  // namespace kavro
