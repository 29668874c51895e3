#pragma once
// The orders tab: past sales in a searchable, filterable table, in the own till's or the whole
// branch's scope. On a wide tablet the selected sale's panel stands beside the list; elsewhere a row
// opens the sale's own page.

#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

#include "feature_history/history_state.h"
#include "state/widget_ref.h"

class QHBoxLayout;
class QVBoxLayout;

namespace kavro {

class KavroChip;
class KavroField;
class KavroPageScaffold;
class KavroTextController;
class NoticeBanner;
class OrdersTable;
class SalePanel;
template <class T>
class KavroSegmented;

// The panel stands beside the list from this available width on a tablet (560 + 16 + 440).
inline constexpr int kSalePanelWidth = 560;
bool wideHistory(bool tablet, int availableWidth);

// The page's subtitle.
QString scopeLine(KavroBridge& core, const HistoryState& state, bool ownTill, bool figuresVisible,
                  const QString& currency);

// The list column: filter chips, the banner and the table.
class OrdersMaster : public QWidget {
 public:
  explicit OrdersMaster(QWidget* parent = nullptr);
  void setWide(bool wide);
  OrdersTable* table() const { return table_; }
  NoticeBanner* banner() const { return banner_; }
  // Times the table was given new inputs (each change of a watched field).
  int tableBuilds() const { return tableBuilds_; }

 private:
  void rebuild();
  void open(const OrderSummaryView& sale);

  WidgetRef ref_;
  bool wide_ = false;
  QList<KavroChip*> chips_;
  QWidget* chipsBox_;
  NoticeBanner* banner_;
  OrdersTable* table_ = nullptr;
  QVBoxLayout* column_;
  int tableBuilds_ = 0;
};

class OrderHistoryScreen : public QWidget {
 public:
  // The role shell opens it for the own till; the history always starts there.
  explicit OrderHistoryScreen(OrdersScope scope = OrdersScope::thisTill, QWidget* parent = nullptr);

  OrdersMaster* master() const { return master_; }
  SalePanel* panel() const { return panel_; }
  bool isWide() const { return wide_; }
  KavroPageScaffold* page() const { return page_; }
  KavroField* searchField() const { return searchField_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void rebuild();
  void placeSearch();
  void arrange();

  OrdersScope scope_;
  WidgetRef ref_;
  KavroPageScaffold* page_;
  KavroTextController* search_;
  KavroField* searchField_;
  KavroSegmented<OrdersScope>* scopeSwitch_;
  QWidget* searchBar_;
  OrdersMaster* master_;
  QWidget* panelColumn_;
  SalePanel* panel_ = nullptr;
  QHBoxLayout* bodyRow_;
  bool wide_ = false;
  std::optional<bool> phoneBar_;
  QStringList scopeLabels_;
};

// The selected sale on a page of its own; with no sale selected (it left the list), an empty page.
class SaleScreen : public QWidget {
 public:
  explicit SaleScreen(QWidget* parent = nullptr);
  SalePanel* panel() const { return panel_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void rebuild();
  WidgetRef ref_;
  QWidget* shown_ = nullptr;
  SalePanel* panel_ = nullptr;
  std::optional<OrderId> shownId_;
  bool built_ = false;
};

}  // namespace kavro
