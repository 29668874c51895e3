#pragma once
// The staff drink sheet's acts, apart from its widgets: recording a line as a staff drink (the core's
// decision first, a manager when it asks for one), removing the mark and editing its note. A change
// that lands reads the cart again, asks every line's tool again and is told in a toast; what needs a
// person (the manager's sheet, closing the sheet, a touch's feel) goes through the views handed in.

#include <QCoro/QCoroTask>

#include <QString>

#include <functional>
#include <optional>

#include "app_core/act_clearance.h"
#include "feature_checkout/manager_acts.h"
#include "app_core/value_notifiers.h"
#include "core_bridge/generated/api/approvals.h"
#include "core_bridge/generated/api/cart.h"
#include "core_bridge/generated/api/error.h"
#include "core_bridge/generated/api/staff_pool.h"
#include "records/cart_place.h"
#include "state/provider.h"
#include "toolkit/alive.h"

class QWidget;

namespace kavro {

class WidgetRef;
enum class ChipTone;

// The manager's sheet for `act` over `context` (`askManager`, feature_checkout/manager_asks.h).
using ManagerAsk = std::function<ApprovalAsker(QWidget* context, ManagerAct act)>;

// Bumped after every change of a mark: every line's tool asks the core again.
extern NotifierProvider<CounterNotifier> staffDrinkPreviewTickProvider;

struct StaffDrinkViews {
  // The manager's sheet for an act over the staff drink sheet.
  ManagerAsker askManager;
  // A change landed (true) or the core refused it (false): the touch's feel.
  std::function<void(bool landed)> feel;
  // Closes the sheet once a change landed.
  std::function<void()> close;
};

class StaffDrinkController {
 public:
  // `ref` reaches the core and the cart and outlives the controller; `changed` runs after every change
  // of the state.
  StaffDrinkController(WidgetRef& ref, CartLineView line, CartPlace place, StaffDrinkViews views,
                       std::function<void()> changed);

  bool busy() const { return busy_; }
  const std::optional<QString>& error() const { return error_; }

  // Marks the line with `note` as the preview's decision allows; nothing while a change runs.
  QCoro::Task<> record(StaffDrinkPreviewView preview, QString note);
  QCoro::Task<> remove();
  QCoro::Task<> saveNote(QString note);

 private:
  // Runs the change unless one runs; a KavroError is shown under the note.
  QCoro::Task<> run(std::function<QCoro::Task<>()> change, QString text, ChipTone tone);
  QCoro::Task<> landed(QString text, ChipTone tone);
  void failed(const KavroError& error);
  void changed();

  WidgetRef& ref_;
  CartLineView line_;
  CartPlace place_;
  StaffDrinkViews views_;
  std::function<void()> changed_;
  bool busy_ = false;
  std::optional<QString> error_;
  AliveGuard alive_;
};

}  // namespace kavro
