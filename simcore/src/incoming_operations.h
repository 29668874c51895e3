/*
 * Declares two handler classes, one for waste and manager review, the other for the kitchen
 * display and online orders. Neither has fields: each method works on the Instance it is given, so
 * one object can serve calls for different instances. A write-off can take two calls, where
 * approveWaste turns a PIN into an ApprovalView and recordWaste takes that view.
 */
#pragma once
// The waste, manager review, kitchen display and online-order operations over WasteArea, ReviewArea,
// KitchenArea, OnlineOrderArea and ApprovalArea.

#include "simcore/generated/handler_waste.h"
#include "simcore/generated/handler_kitchen.h"

namespace simcore {

class WasteOperations final : public WasteHandler {
 public:
  // waste
  bool canRecordWaste(Instance&) override;
  QList<WasteReasonView> wasteReasons(Instance&) override;
  QList<WasteItemView> wasteItems(Instance&, const QString& query) override;
  QList<WasteIngredientView> wasteIngredients(Instance&, const QString& query) override;
  WastePreviewView previewWaste(Instance&, const WasteInput& input) override;
  ApprovalView approveWaste(Instance&, const QString& pin, const WasteInput& input) override;
  // The approval matters only when the user may not record waste alone. It has to be given for the
  // same input, since both calls derive the approved act from it.
  WasteRecordedView recordWaste(Instance&, const WasteInput& input, const std::optional<ApprovalView>& approval) override;

  // manager review
  ManagerActionsView pendingManagerActions(Instance&) override;
  // Throws an offline error when the service cannot be reached.
  quint32 refreshReviewFlags(Instance&) override;
  BatchAuthorizeView authorizeManagerActions(Instance&, const QString& pin, const QStringList& actionIds) override;
};

class KitchenOperations final : public KitchenHandler {
 public:
  // kitchen display
  QList<KdsTicketView> kdsList(Instance&, const std::optional<QString>& stationId) override;
  QList<KdsStationView> kdsListStations(Instance&) override;
  void kdsBump(Instance&, const QString& lineId) override;
  void kdsUnbump(Instance&, const QString& lineId) override;

  // online orders
  QList<DeliveryOrderView> listDeliveryOrders(Instance&, const std::optional<QString>& statuses) override;
  DeliveryOrderView deliveryOrderDetail(Instance&, const QString& deliveryId) override;
  DeliveryOrderView deliverySetStatus(Instance&, const QString& deliveryId, const QString& status) override;
  DeliveryOrderView deliverySetPrepTime(Instance&, const QString& deliveryId, quint32 addMinutes) override;
  DeliveryOrderView deliveryCancel(Instance&, const QString& deliveryId, const std::optional<QString>& reason,
                                   bool restoreStock) override;
  DeliverySettingsView deliverySettings(Instance&) override;
  DeliverySettingsView deliverySetAccepting(Instance&, const QString& channel, const QString& mode) override;
  // Needs the payments permission and an open till; methodId is the single payment method that
  // takes the whole total.
  DeliveryFinalizeView deliveryFinalize(Instance&, const QString& deliveryId, const QString& methodId) override;
  // Empty when the branch has no mode set.
  std::optional<QString> kitchenRoutingMode(Instance& instance) override;
};

}  // namespace simcore
