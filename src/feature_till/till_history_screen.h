#pragma once
// The past tills page: the branch's tills (this device's open till first while the list lacks it)
// with teller, opening, length, declared cash, difference and status; a report tile per row opening
// the till's report; a row expands into the till's orders with a receipt preview and a reprint each.

#include <QString>
#include <QWidget>

#include "core_bridge/generated/api/till.h"
#include "state/widget_ref.h"

namespace kavro {

template <class T>
class KavroDataTable;
class KavroPageScaffold;
class OrdersTable;

// One till's orders, inside its expanded row.
class TillOrders : public QWidget {
 public:
  explicit TillOrders(QString tillId, QWidget* parent = nullptr);
  OrdersTable* table() const { return table_; }

 private:
  void rebuild();
  WidgetRef ref_;
  QString tillId_;
  OrdersTable* table_ = nullptr;
};

class TillsTable : public QWidget {
 public:
  explicit TillsTable(QWidget* parent = nullptr);
  KavroDataTable<TillSummaryView>* table() const { return table_; }
  void openReport(const TillSummaryView& till);

 private:
  void rebuild();
  WidgetRef ref_;
  KavroDataTable<TillSummaryView>* table_;
};

class TillHistoryScreen : public QWidget {
 public:
  explicit TillHistoryScreen(QWidget* parent = nullptr);
  TillsTable* tills() const { return tills_; }

 private:
  void retitle();

  WidgetRef ref_;
  TillsTable* tills_ = nullptr;
  KavroPageScaffold* page_ = nullptr;
};

}  // namespace kavro
