#pragma once
// The print previews' holders: whether a print is in flight, one at a time; after a chit printed, the
// kitchen notes it carried are cleared in the core's cart. A preview never opens the drawer. Results
// that arrive after the sheet closed change nothing but still show their toast.

#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

#include "core_bridge/generated/api/cart.h"
#include "core_bridge/generated/api/orders.h"
#include "core_bridge/generated/api/printing.h"
#include "state/provider.h"

namespace kavro {

class KavroBridge;
class PrinterService;
struct PrintResult;

struct ChitPreviewState {
  bool printing = false;
  bool operator==(const ChitPreviewState&) const = default;
};

// What both chit holders share: one print at a time, then, once printed, the notes it carried cleared
// in the core; a clearing that fails leaves them there and goes to the connectivity service.
class ChitPrintHolder : public Notifier<ChitPreviewState> {
 public:
  ChitPreviewState build(Ref&) override { return {}; }

 protected:
  using Print = std::function<QCoro::Task<PrintResult>(std::shared_ptr<KavroBridge>, std::shared_ptr<PrinterService>)>;
  using Clear = std::function<QCoro::Task<>(std::shared_ptr<KavroBridge>)>;
  // Once printed, `lines` are on the kitchen's paper and `clear` clears the notes (settleAfterKitchenChit).
  QCoro::Task<> run(Print print, Clear clear, std::optional<CartId> cartId, QList<CartLineView> lines);
};

// One line's chit: printed to its own kitchen printer (or the active one), then the line's note cleared.
class ChitPreviewNotifier : public ChitPrintHolder {
 public:
  QCoro::Task<> print(CartLineChit chit, CartLineView line, std::optional<CartId> cartId);
};
extern NotifierProvider<ChitPreviewNotifier> chitPreviewProvider;

// The whole cart's chit: printed to the active printer, then every kitchen note of the cart cleared.
class CartChitPreviewNotifier : public ChitPrintHolder {
 public:
  QCoro::Task<> print(CartKitchenChit chit, std::optional<CartId> cartId, QList<CartLineView> lines);
};
extern NotifierProvider<CartChitPreviewNotifier> cartChitPreviewProvider;

struct ReceiptPreviewState {
  bool printing = false;
  std::optional<QString> logoPath;  // the organisation's logo, read when the holder is built
  bool operator==(const ReceiptPreviewState&) const = default;
};

// A receipt's print: one at a time, without the drawer, its outcome told in a toast.
class ReceiptPreviewNotifier : public Notifier<ReceiptPreviewState> {
 public:
  ReceiptPreviewState build(Ref& ref) override;
  QCoro::Task<> print(ReceiptView receipt);
};
extern NotifierProvider<ReceiptPreviewNotifier> receiptPreviewProvider;

}  // namespace kavro
