#pragma once
// Finding, creating and looking at customers. CustomerSheet searches as the user types and picks a
// customer (or creates one from a name and a phone); without a pick handler the pick is attached to the
// checkout in progress. The customer card shows one customer's contact, tags and saved addresses.
// LinkedCustomerRow shows the customer linked to an order and opens the card.

#include <QCoro/QCoroTask>

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

#include "core_bridge/generated/api/customers.h"
#include "feature_checkout/customer_controller.h"
#include "state/widget_ref.h"
#include "toolkit/painted_control.h"
#include "design_system/clipped_text.h"

class QVBoxLayout;

namespace kavro {

class KavroButton;
class KavroField;
class KavroGlyphTile;
class KavroRoleText;
class KavroTextController;
class KavroBridge;


// The create form's rule for the search text: at least three ASCII digits making up at least half of
// the trimmed text is a phone, anything else a name.
bool searchLooksLikePhone(const QString& text);

// Opens the customer sheet over `context` (the title "customers.sheet_title" when none is given);
// completes when it closes.
QCoro::Task<> showCustomerSheet(QWidget* context, std::optional<QString> title = std::nullopt,
                                QString initialQuery = {}, CustomerPick onPick = {});
// Opens the customer's card; completes when it closes.
QCoro::Task<> showCustomerCard(QWidget* context, CustomerView customer);

// One search result: the name with the member tag, the contact line; a tap picks, the card tile opens
// the card.
class CustomerTile : public QWidget {
 public:
  CustomerTile(KavroBridge& core, CustomerView customer, std::function<void()> onPick,
               std::function<void()> onCard, QWidget* parent = nullptr);
  const CustomerView& customer() const { return customer_; }
  QWidget* body() const;
  KavroGlyphTile* cardTile() const { return card_; }

 private:
  class Body;
  CustomerView customer_;
  Body* body_;
  KavroGlyphTile* card_;
};

class CustomerSheet : public QWidget {
 public:
  static constexpr int kMaxResults = 8;

  explicit CustomerSheet(std::optional<QString> title = std::nullopt, QString initialQuery = {},
                         CustomerPick onPick = {}, QWidget* parent = nullptr);
  ~CustomerSheet() override;

  void search(const QString& text);
  // Switches to the create form, seeding the phone or the name from the search text.
  void startCreating();
  void save();
  void pick(const CustomerView& customer);

  const QList<CustomerView>& results() const { return acts_.results(); }
  bool creating() const { return acts_.creating(); }
  const std::optional<QString>& error() const { return acts_.error(); }
  KavroField* searchField() const { return searchField_; }
  KavroField* nameField() const { return nameField_; }
  KavroField* phoneField() const { return phoneField_; }
  KavroButton* addButton() const { return add_; }
  QList<CustomerTile*> tiles() const { return tiles_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void rebuild();
  void rebuildResults();

  WidgetRef ref_;
  std::optional<QString> title_;
  CustomerController acts_;
  KavroTextController* query_;
  KavroTextController* name_;
  KavroTextController* phone_;
  KavroRoleText* titleText_;
  KavroField* searchField_;
  KavroRoleText* none_;
  QWidget* resultsBox_;
  QVBoxLayout* resultsColumn_;
  KavroButton* add_;
  KavroField* nameField_;
  KavroField* phoneField_;
  KavroButton* save_;
  KavroRoleText* errorText_;
  QList<CustomerTile*> tiles_;
  bool opened_ = false;
};

// The customer's card: contact and tags, and the saved addresses when the user may see them.
class CustomerCardSheet : public QWidget {
 public:
  explicit CustomerCardSheet(CustomerView customer, QWidget* parent = nullptr);

  bool mayViewAddresses() const { return mayViewAddresses_; }
  const std::optional<QList<CustomerAddressView>>& addresses() const { return addresses_; }
  const std::optional<QString>& error() const { return error_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QCoro::Task<> loadAddresses();
  void rebuild();

  WidgetRef ref_;
  CustomerView customer_;
  bool opened_ = false;
  bool mayViewAddresses_ = false;
  std::optional<QList<CustomerAddressView>> addresses_;
  std::optional<QString> error_;
  QVBoxLayout* column_;
  QWidget* section_ = nullptr;
};

// The customer linked to an order; takes no room when the core does not know the id.
class LinkedCustomerRow : public QWidget {
 public:
  LinkedCustomerRow(QString customerId, std::optional<QString> contact, QWidget* parent = nullptr);
  const std::optional<CustomerView>& customer() const { return customer_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  class Body;
  void rebuild();

  WidgetRef ref_;
  QString customerId_;
  std::optional<QString> contact_;
  std::optional<CustomerView> customer_;
  Body* body_;
};

}  // namespace kavro
