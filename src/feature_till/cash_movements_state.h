#pragma once
// The cash in/out form and this shift's movements: direction, amount, reason and, for a pay-out, the
// person an expense advance goes to; `record` sends a pay-in or pay-out signed by its direction (or an
// expense advance with the positive amount), reads the list again, empties the form keeping the
// direction, and then refreshes the shell and bumps the drawer tick, also when the page went during
// the call.

#include <QCoro/QCoroTask>

#include <QList>
#include <QString>

#include <optional>

#include "core_bridge/generated/api/drawer.h"
#include "core_bridge/generated/api/till.h"
#include "core_bridge/uitext.h"
#include "state/copy_with.h"
#include "state/provider.h"

namespace kavro {

class KavroBridge;

struct CashMovementsState {
  QList<CashMovementView> movements;
  bool loading = false;
  std::optional<UiText> loadError;
  bool isIn = false;
  CashMovementKind kind = CashMovementKind::payOut;
  qint64 amountMinor = 0;  // never negative
  QString note;            // as typed
  bool busy = false;
  std::optional<UiText> error;  // the last record's, or the people list's
  std::optional<QString> advanceTo;
  std::optional<QString> advanceToName;

  bool canRecord() const { return amountMinor > 0 && !note.trimmed().isEmpty() && !busy; }

  // A copy with the given fields replaced; the Change (each field above as a `Given`) is written from
  // them.
  struct Change;
  CashMovementsState with(const Change& change) const;
  bool operator==(const CashMovementsState&) const = default;
};

class CashMovementsNotifier : public Notifier<CashMovementsState> {
 public:
  CashMovementsState build(Ref& ref) override;
  QCoro::Task<> load();
  void setDirection(bool isIn);
  void setAmount(qint64 amountMinor);
  void setNote(const QString& note);
  void setAdvanceTo(std::optional<QString> id, std::optional<QString> name);
  void fail(UiText text);
  // The branch's people an expense advance may go to; none when the core refused (said as a failure).
  QCoro::Task<std::optional<QList<BranchPersonView>>> branchPeople();
  // True when the movement was recorded.
  QCoro::Task<bool> record();

 private:
  std::shared_ptr<KavroBridge> core_;
};
extern NotifierProvider<CashMovementsNotifier> cashMovementsProvider;

// The ledger row's title: the kind's text, then " · " and the trimmed note when there is one.
QString cashMovementTitle(KavroBridge& core, const CashMovementView& movement);

}  // namespace kavro

// The Change of the states above, written from their fields.
#include "feature_till/cash_movements_state_change.h"
