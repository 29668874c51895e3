#pragma once
// The charge sheet's quiet rows: the discount, the bill's service charge waiver, the customer, the
// loyalty member with its rewards, and the tip. Which rows show and what they say is a pure function of
// the checkout state and what the user may do; the view holds no state and acts through the sheet's
// callbacks. The tip's amount field is kept across rebuilds, so typing into it keeps focus and caret.

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

#include "core_bridge/generated/api/catalog.h"
#include "feature_checkout/checkout_state.h"
#include "records/loyalty_rules.h"

namespace kavro {

class KavroAmountField;
class KavroBridge;
class KavroChip;
class KavroRoleText;
class QuietTipBlock;

using Translate = std::function<QString(const QString&)>;

// What the rows need beyond the state: the user's rights and the discount texts read through the core.
struct QuietRowsInputs {
  bool manualDiscount = false;   // a manual discount, by the user's own right or a manager's
  bool attachCustomers = false;  // "customers.attach"
  std::optional<QString> cartDiscountLabel{};  // the cart's stored discount in one line, when it has a label
  std::optional<DiscountView> picked{};         // the holder's picked discount
  QString locale{};  // the texts' language: the loyalty units take their count's form in it
};

enum class QuietRowKind { discount, service, customer, useLoyalty, loyalty, reward, rewardsText, tip, addTip };

struct QuietRowSpec {
  QuietRowKind kind = QuietRowKind::discount;
  QString title{};  // a link's or a plain text's words too
  QString value{};
  bool tappable = false;
  std::optional<QString> closeLabel{};  // the trailing close tile
  std::optional<loyalty::RewardRow> reward{};
  friend bool operator==(const QuietRowSpec&, const QuietRowSpec&) = default;
};

struct QuietRowsModel {
  QList<QuietRowSpec> rows;
  bool hairlines = false;  // carts and bills; an online order's rows stand apart
  friend bool operator==(const QuietRowsModel&, const QuietRowsModel&) = default;
};

// The rows in their order, each only where its rule holds.
QuietRowsModel quietRowsModel(const CheckoutState& state, const QuietRowsInputs& inputs, const Translate& translate);

// The tip chips' selection: the tip's own method, else the method the charge goes to.
std::optional<MethodId> tipChipSelection(const CheckoutState& state);

// What each row does; the sheet wires them to the holder and its sheets.
struct QuietRowsActions {
  std::function<void()> pickDiscount;
  std::function<void()> scanLoyalty;
  std::function<void()> removeMember;
  std::function<void()> pickCustomer;
  std::function<void()> openCustomer;
  std::function<void()> removeCustomer;
  std::function<void()> useCustomerLoyalty;
  std::function<void(quint32)> toggleReward;
  std::function<void()> openTip;
  std::function<void()> closeTip;
  std::function<void(qint64)> tip;
  std::function<void(const MethodId&)> tipMethod;
  std::function<void(bool)> waiveService;
};

class QuietRows : public QWidget {
 public:
  explicit QuietRows(QuietRowsActions actions, QWidget* parent = nullptr);

  void update(const CheckoutState& state, const QuietRowsInputs& inputs, const Translate& translate);
  const QuietRowsModel& model() const { return model_; }
  // The row widgets in order (hairlines left out); the tip block is one of them while the tip is open.
  QList<QWidget*> rowWidgets() const;
  // The row of a kind, the first when several.
  QWidget* row(QuietRowKind kind) const;
  KavroAmountField* tipField() const;
  QList<KavroChip*> tipChips() const;

 private:
  void place(const CheckoutState& state, const Translate& translate);
  QWidget* make(const QuietRowSpec& spec, const CheckoutState& state);

  QuietRowsActions actions_;
  QuietRowsModel model_;
  bool placed_ = false;
  QList<std::pair<QuietRowKind, QWidget*>> rows_;
  QList<QWidget*> lines_;
  QuietTipBlock* tip_;
};

}  // namespace kavro
