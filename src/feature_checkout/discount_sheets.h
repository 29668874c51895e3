#pragma once
// The discount pickers and the one-line labels of a discount. The bill picker only picks: a bill's
// discount is approved when the bill is charged. The cart discount sheet applies a discount to a
// selling cart in the core at once: the core's decision first, a manager's PIN when it asks for one,
// then the guarded call with the approval.

#include <QCoro/QCoroTask>

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

#include "core_bridge/generated/api/catalog.h"
#include "core_bridge/generated/api/orders.h"
#include "core_bridge/uitext.h"
#include "feature_checkout/charge_controller.h"
#include "feature_checkout/discount_controller.h"
#include "state/widget_ref.h"

namespace kavro {

class KavroAmountField;
class KavroBridge;
class KavroButton;
class KavroChip;
class KavroField;
class KavroRoleText;
class KavroTextController;
class NoticeBanner;

// Basis points as percent text, two decimals at most, in integers: 1200 "12", 1250 "12.5",
// 1205 "12.05", 5 "0.05".
QString pct(qint64 bps);

// The discount a cart carries in one line: a preset by its label (none once it left the list), a
// manual amount or percent after its word; none without a discount.
std::optional<QString> cartDiscountLabel(KavroBridge& core, const CartDiscountView& discount,
                                         const QList<DiscountView>& discounts);

QCoro::Task<std::optional<DiscountPick>> showDiscountSheet(QWidget* context, QList<DiscountView> discounts,
                                                           std::optional<QString> currentId);

// The bill picker: "no discount", then one chip per discount; a tap closes with the pick.
class DiscountSheet : public QWidget {
 public:
  DiscountSheet(KavroBridge& core, QList<DiscountView> discounts, std::optional<QString> currentId,
                QWidget* parent = nullptr);
  // "no discount" first, then the discounts in order.
  const QList<KavroChip*>& chips() const { return chips_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void rebuild();

  WidgetRef ref_;
  QList<DiscountView> discounts_;
  KavroRoleText* title_;
  QList<KavroChip*> chips_;
};

// Reads the cart's discount, then opens the cart discount sheet over `context` with the active
// discounts. True when a discount was applied or cleared; false when the cart's discount could not be
// read, or the sheet closed without a change.
QCoro::Task<bool> showCartDiscountSheet(QWidget* context, WidgetRef& ref, QString currency,
                                        QList<DiscountView> discounts, std::optional<CartId> cartId);

class CartDiscountSheet : public QWidget {
 public:
  // `discounts`: the active ones; `cartId`: none for the counter cart. The kinds offered are read
  // from `core` once, as the sheet is made.
  CartDiscountSheet(KavroBridge& core, QList<DiscountView> discounts, CartDiscountView current, QString currency,
                    std::optional<CartId> cartId, QWidget* parent = nullptr);
  ~CartDiscountSheet() override;

  // The kinds offered by the user's permissions (own or by a manager), in the sheet's order.
  const QStringList& kinds() const { return kinds_; }
  const QString& kind() const { return kind_; }
  void selectKind(const QString& kind);
  // Decides, asks a manager when the decision says so, then applies; nothing while busy or for an
  // empty or zero manual value.
  void apply(std::optional<QString> presetId = std::nullopt);
  void clear();

  bool busy() const { return acts_.busy(); }
  const std::optional<UiText>& error() const { return acts_.error(); }
  const QList<KavroChip*>& kindChips() const { return kindChips_; }
  const QList<KavroChip*>& presetChips() const { return presetChips_; }
  KavroAmountField* amountField() const { return amountField_; }
  KavroField* percentField() const { return percentField_; }
  KavroButton* applyButton() const { return applyButton_; }
  KavroButton* clearButton() const { return clearButton_; }
  NoticeBanner* banner() const { return banner_; }
  KavroRoleText* noneAllowed() const { return noneAllowed_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void offerKinds(KavroBridge& core);
  void retext(KavroBridge& core);
  void rebuild();

  WidgetRef ref_;
  QList<DiscountView> discounts_;
  CartDiscountView current_;
  QString currency_;
  std::optional<CartId> cartId_;
  QStringList kinds_;
  QString kind_;
  std::optional<qint64> amount_;
  KavroTextController* percent_;
  CartDiscountController acts_;

  KavroRoleText* title_;
  KavroRoleText* approvedBy_;
  QWidget* kindBox_;
  QList<KavroChip*> kindChips_;
  KavroRoleText* noneAllowed_;
  QWidget* presetBox_;
  QList<KavroChip*> presetChips_;
  KavroAmountField* amountField_ = nullptr;
  KavroField* percentField_;
  NoticeBanner* banner_;
  KavroButton* applyButton_;
  KavroButton* clearButton_;
  QString focusedKind_;
};

}  // namespace kavro
