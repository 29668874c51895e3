#pragma once
// The customer sheet (search, create and pick a customer) and the customer's card. Until the
// customer screens are built, the sheet picks nothing and the card names the screen that belongs
// there; both keep the final signatures.

#include <QCoro/QCoroTask>

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

#include "core_bridge/generated/api/customers.h"
#include "state/widget_ref.h"

namespace kavro {

struct CustomerSheetFields {
  std::optional<QString> title = std::nullopt;  // already translated
  std::optional<QString> initialQuery = std::nullopt;
  // Given: the opener decides what a picked customer is for; the sheet then closes itself.
  std::function<void(const CustomerView&)> onPick = nullptr;
};

class CustomerSheet : public QWidget {
 public:
  explicit CustomerSheet(CustomerSheetFields fields, QWidget* parent = nullptr);
  const CustomerSheetFields& fields() const { return fields_; }

 private:
  void rebuild();
  WidgetRef ref_;
  CustomerSheetFields fields_;
  QWidget* shown_ = nullptr;
};

// Completes when the card has closed, without a result.
QCoro::Task<> showCustomerCard(QWidget* context, CustomerView customer);

}  // namespace kavro
