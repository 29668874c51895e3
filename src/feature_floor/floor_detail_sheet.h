#pragma once
// The table inspector as the floor page fills it from the hub's state, in its panel or, on a phone,
// in a sheet of its own that follows the hub while open.

#include <QCoro/QCoroTask>

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

#include "feature_floor/floor_controller.h"
#include "feature_floor/table_inspector.h"
#include "state/widget_ref.h"

namespace kavro {

class KavroBridge;
struct FloorState;
struct OrderState;
struct TicketsState;

namespace floor {

// The table as a free one (shape, place and seats kept), to seat walk-ins on a reserved table.
FloorTableStateView asFree(const FloorTableStateView& table);

// Shows `table` as the hub's state has it in `detail` ("floor.detail." + id); a walk-in sees it free.
void fillFloorDetail(FloorTableDetail& detail, const std::shared_ptr<KavroBridge>& core, const OrderState& state,
                     const TicketsState& tickets, const FloorState& floorNow, const FloorTableStateView& table, bool walkIn, bool canCharge, WallTime now,
                     DetailAction onAction, std::function<void()> onClose);

// The inspector sheet's content: empty once the table has left the layout or the page has gone; an
// action is written to `out` and closes the sheet.
class FloorDetailSheetBody : public QWidget {
 public:
  FloorDetailSheetBody(QPointer<QWidget> page, TableId tableId, bool walkIn, bool canCharge,
                       std::shared_ptr<std::optional<FloorActionPick>> out);

 private:
  void rebuild();

  QPointer<QWidget> page_;
  TableId id_;
  bool walkIn_;
  bool canCharge_;
  std::shared_ptr<std::optional<FloorActionPick>> out_;
  FloorTableDetail* detail_;
  WidgetRef ref_{this, [this] { rebuild(); }};
};

// The inspector of `tableId` in a hugging sheet over `page`: the action tapped, none when dismissed.
QCoro::Task<std::optional<FloorActionPick>> showFloorDetailSheet(QWidget* page, TableId tableId, bool walkIn,
                                                                bool canCharge);

}  // namespace floor

}  // namespace kavro
