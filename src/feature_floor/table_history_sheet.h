#pragma once
// How one table has been used: five figures and its sittings as the core lists them, read-only. One
// read of the core; its failure becomes one of a few messages, and an offline one can be retried.

#include <QCoro/QCoroTask>

#include <QString>
#include <QWidget>

#include <optional>

#include "core_bridge/generated/api/bookings.h"
#include "core_bridge/generated/api/error.h"
#include "feature_floor/table_history.h"
#include "records/floor_rules.h"
#include "state/widget_ref.h"

namespace kavro {

class KavroBridge;
class KavroHeader;

// The empty state's icon for a failed read's message key.
QString tableHistoryErrorIcon(const QString& key);

// What one sitting's row shows.
struct SittingRowText {
  QString title;
  QString subtitle;
  std::optional<qint64> amount;  // else the tag
  QString tag;
  bool tagAccent = false;  // a running sitting; else neutral (voided)
};
SittingRowText sittingRowText(KavroBridge& core, const TableSittingView& sitting, const floor::DurationUnits& units);

class TableHistorySheet : public QWidget {
 public:
  TableHistorySheet(TableId tableId, QString label, QWidget* parent = nullptr);
  ~TableHistorySheet() override;

  bool isLoading() const { return loading_; }
  const std::optional<QString>& errorKey() const { return error_; }
  const std::optional<TableHistoryView>& history() const { return history_; }
  KavroHeader* header() const { return header_; }
  void retry();

 private:
  QCoro::Task<> load();
  void rebuild();
  QWidget* bodyFor(KavroBridge& core, const QString& currency);

  WidgetRef ref_;
  TableId tableId_;
  QString label_;
  bool loading_ = true;
  std::optional<TableHistoryView> history_;
  std::optional<QString> error_;
  KavroHeader* header_;
  QWidget* body_ = nullptr;
  // What the body was built from: a rebuild with the same inputs keeps it.
  QString builtFor_;
};

// A large sheet over `context` showing the history of the table; completes when it closes.
QCoro::Task<> showTableHistory(QWidget* context, QString label, TableId tableId);

}  // namespace kavro
