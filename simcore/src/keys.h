/*
 * Holds the fixed strings by which permissions and queued calls are told apart, as inline
 * constants that every including source file shares. The two groups sit in separate namespaces and
 * follow different spellings: dotted paths for permissions, words joined by underscores for outbox
 * kinds. Code passes the constants instead of typing the text, so a misspelt name fails to compile
 * where a misspelt string would just never match.
 */
#pragma once
// The permission keys simcore checks (roles.json grants them to roles) and the kinds of the outbox
// items it writes, spelled once.

#include <QString>

namespace simcore {

namespace permission {
// The text must match roles.json letter for letter. Changing it on one side alone leaves roles
// without the permission, and nothing fails at build time.
inline const QString kCustomersAddressesView = QStringLiteral("customers.addresses.view");
inline const QString kCustomersAttach = QStringLiteral("customers.attach");
inline const QString kCustomersCreate = QStringLiteral("customers.create");
inline const QString kInventoryWasteRecord = QStringLiteral("inventory.waste.record");
inline const QString kKitchenDisplayRead = QStringLiteral("kitchen.display.read");
inline const QString kOrdersCreate = QStringLiteral("orders.create");
// Must stay equal to what discountOf() builds for the same kind, since a check may reach the key
// by either way.
inline const QString kOrdersDiscountManualAmount = QStringLiteral("orders.discount.manual_amount");
inline const QString kOrdersDiscountPreset = QStringLiteral("orders.discount.preset");
inline const QString kOrdersHeldDiscard = QStringLiteral("orders.held.discard");
inline const QString kOrdersStaffDrinkRecord = QStringLiteral("orders.staff_drink.record");
inline const QString kOrdersVoid = QStringLiteral("orders.void");
inline const QString kPaymentsTake = QStringLiteral("payments.take");
inline const QString kRefundsCreate = QStringLiteral("refunds.create");
inline const QString kReportsPosMetrics = QStringLiteral("reports.pos_metrics");
inline const QString kSyncFull = QStringLiteral("sync.full");
inline const QString kSyncOutboxDiscard = QStringLiteral("sync.outbox.discard");
inline const QString kTicketsOpen = QStringLiteral("tickets.open");
inline const QString kTillFiguresView = QStringLiteral("till.figures.view");
inline const QString kTillForceClose = QStringLiteral("till.force_close");
inline const QString kTillOpen = QStringLiteral("till.open");
inline const QString kTillReadBranch = QStringLiteral("till.read.branch");
inline const QString kTillSpotCheck = QStringLiteral("till.spot_check");

// A cart discount of `kind` ("preset", "manual_amount", "manual_percent").
inline QString discountOf(const QString& kind) {
  // The kind is appended as it is: "preset" gives "orders.discount.preset", the same text as
  // kOrdersDiscountPreset, and "manual_percent" gives "orders.discount.manual_percent", which has
  // no constant above. An unknown kind is not refused here; it simply yields a key.
  return QStringLiteral("orders.discount.") + kind;
}
}  // namespace permission

namespace outbox_kind {
inline const QString kAttachCustomer = QStringLiteral("attach_customer");
inline const QString kAttendancePunch = QStringLiteral("attendance_punch");
// KitchenArea::setBumped sends this kind when a line is bumped and kUnbumpKitchen when it is taken
// back, both with the same payload of line and ticket ids.
inline const QString kBumpKitchen = QStringLiteral("bump_kitchen");
inline const QString kCashMovement = QStringLiteral("cash_movement");
inline const QString kCloseTill = QStringLiteral("close_till");
inline const QString kCreateCustomer = QStringLiteral("create_customer");
inline const QString kCreateOrder = QStringLiteral("create_order");
inline const QString kCreateRefund = QStringLiteral("create_refund");
inline const QString kDeliveryCancel = QStringLiteral("delivery_cancel");
inline const QString kDeliveryStatus = QStringLiteral("delivery_status");
inline const QString kExpenseAdvance = QStringLiteral("expense_advance");  // "expense_advance": the queued call
inline const QString kFinalizeDelivery = QStringLiteral("finalize_delivery");
inline const QString kForceCloseTill = QStringLiteral("force_close_till");
inline const QString kLoyaltyAward = QStringLiteral("loyalty_award");
inline const QString kOpenTicket = QStringLiteral("open_ticket");  // "open_ticket": the queued call
inline const QString kOpenTill = QStringLiteral("open_till");
inline const QString kRecordWaste = QStringLiteral("record_waste");
inline const QString kSettleOpenTicket = QStringLiteral("settle_open_ticket");
inline const QString kTicketAddRound = QStringLiteral("ticket_add_round");
inline const QString kUnbumpKitchen = QStringLiteral("unbump_kitchen");
// Not to be confused with permission::kOrdersVoid: "void_order" names the queued call,
// "orders.void" the right to make it.
inline const QString kVoidOrder = QStringLiteral("void_order");
inline const QString kVoidTicket = QStringLiteral("void_ticket");
}  // namespace outbox_kind

}  // namespace simcore
