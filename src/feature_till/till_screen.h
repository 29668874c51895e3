#pragma once
// The till tab's page. Without the user's own till: the open-till content. With it: the drawer home
// (the sales and cash cards, or the hidden-figures panel; the links of this shift; the cash ledger; the
// branch's open tills; the close button at the end on phones, in the header with the spot check on
// tablets). Every page the tab pushes goes through one step that rereads the tab when it pops.

#include <QCoro/QCoroTask>

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

#include "feature_till/till_controller.h"
#include "state/widget_ref.h"

class QBoxLayout;
class QVBoxLayout;

namespace kavro {

class CashLedger;
class DrawersCard;
class KavroButton;
class KavroCard;
class KavroListRow;
class KavroPageScaffold;
class KavroRefresh;
class KavroSectionHeader;
class KavroStatCard;
class KeyedChildren;
class OpenBillsNoticeBanner;
class KavroRoleText;

// Pushes `builder`'s page on the tab's stack; the till is read again when the page goes.
QCoro::Task<> pushTillPage(QWidget* context, std::function<QWidget*()> builder);
// The pages the tab pushes that way.
void pushPastTills(QWidget* context);
void pushWaste(QWidget* context);

// The sales and cash cards (or the hidden-figures panel with the spot check).
class DrawerStatCards : public QWidget {
 public:
  explicit DrawerStatCards(QWidget* parent = nullptr);
  KavroStatCard* sales() const { return sales_; }
  KavroStatCard* cash() const { return cash_; }
  QWidget* hiddenPanel() const { return hidden_; }
  // The cards' detail lines as shown (separator by layout, no-break spaces inside each line).
  QString salesDetail() const { return salesDetail_; }
  QString cashDetail() const { return cashDetail_; }

 private:
  void rebuild();
  WidgetRef ref_;
  QBoxLayout* row_;
  QWidget* cards_;
  KavroStatCard* sales_;
  KavroStatCard* cash_;
  QWidget* salesSkeleton_;
  QWidget* cashSkeleton_;
  QWidget* hidden_;
  QString salesDetail_;
  QString cashDetail_;
};

// This shift's links: orders, cash, waste (when given), the punch, the spot check, the past tills.
struct TillLinkActions {
  std::function<void()> onOpenOrders = {};
  std::function<void()> onCashInOut = {};
  std::function<void()> onWaste = {};  // none: the user may not record waste
  std::function<void()> onPastTills = {};
};

class TillLinks : public QWidget {
 public:
  explicit TillLinks(TillLinkActions actions, QWidget* parent = nullptr);
  // Each row's object name with its trailing value.
  QStringList rowsShown() const;
  void setOnWaste(std::function<void()> onWaste);

 private:
  void rebuild();
  WidgetRef ref_;
  KavroSectionHeader* header_;
  KavroCard* card_;
  KeyedChildren* rows_;
  TillLinkActions actions_;
};

// The branch's open tills: this device's first; a force close for the others with the right.
class BranchTills : public QWidget {
 public:
  explicit BranchTills(QWidget* parent = nullptr);
  // The rows' titles in order, and which offer a force close.
  QStringList titles() const;
  QStringList forceClosable() const;

 private:
  void rebuild();
  WidgetRef ref_;
  TillController acts_;
  KavroSectionHeader* header_;
  KavroCard* card_;
  QWidget* rows_;
};

class DrawerHome : public QWidget {
 public:
  explicit DrawerHome(std::function<void()> onOpenOrders, QWidget* parent = nullptr);
  KavroButton* closeButton() const { return close_; }
  DrawerStatCards* stats() const { return stats_; }
  TillLinks* links() const { return links_; }
  CashLedger* ledger() const { return ledger_; }
  bool linksBesideLedger() const { return beside_; }
  static bool besideFor(int width) { return width >= 972; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void rebuild();
  void arrange();
  WidgetRef ref_;
  QVBoxLayout* column_;
  QWidget* notice_;
  DrawerStatCards* stats_;
  QWidget* linksAndLedger_;
  QBoxLayout* pair_;
  TillLinks* links_;
  CashLedger* ledger_;
  BranchTills* branch_;
  DrawersCard* drawers_;
  KavroButton* close_;
  bool beside_ = false;
};

class TillScreen : public QWidget {
 public:
  explicit TillScreen(std::function<void()> onOpenOrders, QWidget* parent = nullptr);
  DrawerHome* home() const { return home_; }
  QWidget* openTill() const { return openTill_; }
  KavroPageScaffold* page() const { return page_; }
  // The header's actions (tablet, till open): spot check and close.
  QList<QWidget*> headerActions() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void rebuild();
  QWidget* openTillFooter(bool manager);
  WidgetRef ref_;
  std::function<void()> onOpenOrders_;
  std::optional<bool> face_;  // the own till open, at the last build
  std::optional<bool> tablet_;
  std::optional<bool> manager_;
  KavroPageScaffold* page_ = nullptr;
  DrawerHome* home_ = nullptr;
  QWidget* openTill_ = nullptr;
  // The page's own texts, set again on a language change.
  QPointer<KavroButton> spot_;
  QPointer<KavroButton> close_;
  QPointer<KavroListRow> waste_;
};

}  // namespace kavro
