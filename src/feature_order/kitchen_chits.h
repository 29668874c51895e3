#pragma once
// The cart's kitchen printing from the screen: the whole cart's chit printed or previewed, one line's
// chit previewed, and the line's kitchen sheet (its kitchen note, preview, recipe and print).

#include <QCoro/QCoroTask>

#include <QString>
#include <QWidget>

#include <optional>

#include "core_bridge/generated/api/cart.h"
#include "records/cart_place.h"
#include "state/widget_ref.h"

namespace kavro {

class KavroButton;
class KavroChip;
class KavroClippedText;

// Both discard the cached kitchen notes and read the cart again once the notes may have gone: the
// print after it printed, the preview after its sheet closed, printed or not.
QCoro::Task<> printWholeCartToKitchen(QWidget* context, WidgetRef& ref, CartPlace place,
                                      std::optional<QString> tableLabel, std::optional<QString> ticketRef);
QCoro::Task<> previewWholeCartKitchenChit(QWidget* context, WidgetRef& ref, CartPlace place,
                                          std::optional<QString> tableLabel, std::optional<QString> ticketRef);
QCoro::Task<> previewRowChit(QWidget* context, WidgetRef& ref, CartLineView line, CartPlace place,
                             std::optional<QString> tableLabel, std::optional<QString> ticketRef);

// One line's kitchen sheet: it follows the line in the cart (the line it opened with once the cart
// has it no more). The note chip ("row-kitchen-note") edits the line's kitchen note over the sheet;
// "row-kitchen-preview" previews the chit; "row-kitchen-recipe" (only with a recipe) and
// "row-kitchen-print" close the sheet and print.
class RowKitchenSheet : public QWidget {
 public:
  RowKitchenSheet(CartPlace place, CartLineView line, std::optional<QString> tableLabel,
                  std::optional<QString> ticketRef, QWidget* parent = nullptr);

  // The line shown now.
  const CartLineView& current() const { return current_; }

 private:
  void rebuild();
  void printWith(bool recipe);

  WidgetRef ref_;
  CartPlace place_;
  CartLineView line_;
  CartLineView current_;
  std::optional<QString> tableLabel_;
  std::optional<QString> ticketRef_;
  KavroClippedText* name_;
  KavroChip* note_;
  KavroButton* preview_;
  KavroButton* recipe_;
  KavroButton* print_;
};

// The sheet in a hugging sheet at most 540 wide; completes once it closed.
QCoro::Task<> showRowKitchenSheet(QWidget* context, CartPlace place, CartLineView line,
                                  std::optional<QString> tableLabel, std::optional<QString> ticketRef);

}  // namespace kavro
