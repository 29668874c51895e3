#pragma once
// The managers' drawers on the till tab: up to eight of the branch's tills, open ones first, each with
// its status (or, for two seconds, its last print's outcome), declared amount, a tap that opens its
// report and a print tile that prints it at once; the open count over all drawers; see-all only when
// some were left out.

#include <QCoro/QCoroTask>

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

#include "app_core/print_result.h"
#include "core_bridge/generated/api/till.h"
#include "design_system/status_value.h"
#include "state/widget_ref.h"
#include "toolkit/clock.h"

namespace kavro {

class KavroBridge;
class KavroButton;
class KavroCard;
class KavroListRow;
class KavroSectionHeader;
class KavroRoleText;

// A till row's status: open, forced close, no difference, short, over, balanced.
KavroStatus tillStatus(KavroBridge& core, const TillSummaryView& till);

class DrawerRow : public QWidget {
 public:
  using Print = std::function<QCoro::Task<std::optional<PrintResult>>()>;
  DrawerRow(TillSummaryView till, Print print, std::function<void()> preview, QWidget* parent = nullptr);
  void setTill(TillSummaryView till, bool loading);
  void print();
  KavroListRow* row() const { return row_; }
  std::optional<PrintState> outcome() const;

 private:
  void rebuild();
  WidgetRef ref_;
  TillSummaryView till_;
  Print print_;
  std::function<void()> preview_;
  bool loading_ = false;
  bool printing_ = false;
  std::optional<PrintResult> outcome_;
  quint64 printNumber_ = 0;
  Timer outcomeTimer_;
  KavroListRow* row_;
};

class DrawersCard : public QWidget {
 public:
  static constexpr int kShown = 8;
  explicit DrawersCard(std::function<void()> onPastTills, QWidget* parent = nullptr);
  QList<DrawerRow*> rows() const;
  KavroButton* seeAll() const { return seeAll_; }
  QString openCountText() const;
  QWidget* shownBody() const;

 private:
  void rebuild();
  void preview(const QString& tillId);
  QCoro::Task<std::optional<PrintResult>> printNow(QString tillId);
  WidgetRef ref_;
  std::function<void()> onPastTills_;
  KavroSectionHeader* header_;
  KavroRoleText* open_;
  KavroButton* seeAll_;
  QWidget* skeleton_;
  QWidget* empty_;
  KavroCard* card_;
  QWidget* list_;
};

}  // namespace kavro
