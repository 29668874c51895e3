/*
 * Fills the table inspector from the hub's state and can run it in a sheet that ends in at most
 * one reported action. showFloorDetailSheet creates a result slot and shares it with the body it
 * opens. Once placed, the body rebuilds from the watched order, ticket and floor state, passing
 * everything through fillFloorDetail. A tapped action goes into the slot before the sheet closes,
 * and the waiting coroutine then reads it; a dismissal leaves it empty.
 */
#include "feature_floor/floor_detail_sheet.h"

#include <QVBoxLayout>

#include "app_core/core_access.h"
#include "core_bridge/generated/api/types.h"
#include "core_bridge/generated/kavro_bridge.h"
#include "core_bridge/uitext.h"
#include "design_system/sheet.h"
#include "feature_floor/floor_sections.h"
#include "order_hub/floor_state.h"
#include "order_hub/order_providers.h"
#include "order_hub/tickets_state.h"
#include "records/floor_rules.h"
#include "state/wiring.h"

namespace kavro::floor {

// Whatever is not listed here, such as the party name, is dropped, so the reserved party does not
// show through to the walk-in. The id is kept, so lookups by table still work.
FloorTableStateView asFree(const FloorTableStateView& t) {
  return FloorTableStateView({.id = t.id(),
                              .sectionId = t.sectionId(),
                              .label = t.label(),
                              .seats = t.seats(),
                              .shape = t.shape(),
                              .status = QStringLiteral("free"),
                              .x = t.x(),
                              .y = t.y(),
                              .width = t.width(),
                              .height = t.height(),
                              .rotation = t.rotation()});
}

void fillFloorDetail(FloorTableDetail& detail, const std::shared_ptr<KavroBridge>& core, const OrderState& state,
                     const TicketsState& tickets, const FloorState& floorNow, const FloorTableStateView& table, bool walkIn, bool canCharge, WallTime now,
                     DetailAction onAction, std::function<void()> onClose) {
  FloorTableDetailInputs in{walkIn ? asFree(table) : table};
  // A walk-in swaps the table view alone: the ticket, section and covers below are still looked up
  // for the real table.
  in.ticket = liveTicketOf(table.id(), tickets.openTickets);
  in.now = now;
  in.currency = state.currency;
  in.locale = core->locale();
  // Holds the shared pointer by value, so the bridge lives as long as the inspector keeps the
  // callback.
  in.tr = [core](const QString& key) { return trKey(*core, key); };
  in.canCharge = canCharge;
  if (floorNow.floorLayout && table.sectionId())
    if (const std::optional<FloorSectionInfo> info = sectionInfoOf(*floorNow.floorLayout, *table.sectionId()))
      in.sectionName = info->name();
  // The contains check keeps "no covers stored" apart from a stored number, as value() alone would
  // answer a default for a missing key.
  if (floorNow.pendingCovers.contains(table.id())) in.pendingCovers = floorNow.pendingCovers.value(table.id());
  in.hasArrivals = !floorNow.arrivals.isEmpty();
  in.formatTime = [core](const QString& stamp) { return core->formatTime(stamp, TimeStyle::time); };
  in.onAction = std::move(onAction);
  in.onClose = std::move(onClose);
  detail.setObjectName(QStringLiteral("floor.detail.") + table.id().wire());
  detail.setInputs(std::move(in));
}

FloorDetailSheetBody::FloorDetailSheetBody(QPointer<QWidget> page, TableId tableId, bool walkIn, bool canCharge,
                                           std::shared_ptr<std::optional<FloorActionPick>> out)
    : page_(std::move(page)), id_(std::move(tableId)), walkIn_(walkIn), canCharge_(canCharge), out_(std::move(out)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  detail_ = new FloorTableDetail(this);
  column->addWidget(detail_);
  // The watches are made inside rebuild(), so the body follows nothing until this first call.
  whenPlaced(this, [this] { ref_.rebuildNow(); });
}

void FloorDetailSheetBody::rebuild() {
  const OrderState state = ref_.watch(orderProvider);
  const TicketsState tickets = ref_.watch(ticketsProvider);
  const FloorState floorNow = ref_.watch(floorProvider);
  const std::optional<FloorTableStateView> table = floorTableIn(floorNow, id_);
  // A missing table hides the inspector instead of deleting it. The state is watched before the
  // early return, so a table that comes back is shown again.
  detail_->setVisible(table.has_value() && page_);
  if (!table || !page_) return;
  fillFloorDetail(
      *detail_, ref_.read(bridgeProvider), state, tickets, floorNow, *table, walkIn_, canCharge_, clock().wallNow(),
      [this](FloorAction action, std::optional<int> covers, bool takeOrder) {
        *out_ = FloorActionPick{action, covers, takeOrder};
        // The pick must be stored before this, since closing lets the waiting coroutine read the
        // slot.
        KavroSheet::close(this);
      },
      nullptr);
}

QCoro::Task<std::optional<FloorActionPick>> showFloorDetailSheet(QWidget* page, TableId tableId, bool walkIn,
                                                                bool canCharge) {
  // Shared because the coroutine and the sheet's body both hold it, and neither can count on
  // outliving the other.
  auto reported = std::make_shared<std::optional<FloorActionPick>>();
  SheetBuilder body = [page = QPointer<QWidget>(page), tableId, walkIn, canCharge, reported]() -> QWidget* {
    return new FloorDetailSheetBody(page, tableId, walkIn, canCharge, reported);
  };
  QCoro::Task<std::optional<bool>> sheet =
      showKavroSheet<bool>(page, std::move(body), SheetOptions{.size = SheetSize::hug, .maxWidth = 540});
  // The sheet's own bool is dropped; the slot alone carries the answer.
  co_await std::move(sheet);
  co_return *reported;
}

}  // namespace kavro::floor
