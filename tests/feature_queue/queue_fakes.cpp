/*
 * Answers a core's calls from the object's own fields, so queue code can run without a real core.
 * Most callbacks hand step a text made of the call's name and arguments, together with the value
 * to answer. The fields are read when a call comes in, so a test may change them between calls.
 * The callbacks hold this, so the object has to stay at its address while they are in use.
 */
#include "feature_queue/queue_fakes.h"

namespace kavro::test {

QueueCore::QueueCore() {
  onTr = [](const QString& key) { return key; };
  onCurrentSession = [this] { return session; };
  onListDeliveryOrders = [this](const std::optional<QString>&) { return step(QStringLiteral("listDeliveryOrders"), orders); };
  // step comes before the check, so a call that ends in the error has still gone through it.
  onDeliverySettings = [this] {
    step(QStringLiteral("deliverySettings"), 0);
    if (!settings) throw KavroError::internal(QStringLiteral("no settings"));
    return *settings;
  };
  onDeliverySetStatus = [this](const QString& id, const QString& status) {
    return step(QStringLiteral("deliverySetStatus %1 %2").arg(id, status), withStatus(id, status));
  };
  onDeliverySetPrepTime = [this](const QString& id, quint32 minutes) {
    return step(QStringLiteral("deliverySetPrepTime %1 %2").arg(id).arg(minutes), withStatus(id, QStringLiteral("confirmed")));
  };
  // With id dlv-1, no reason and restore false, the text is "deliveryCancel dlv-1 [none] keep".
  onDeliveryCancel = [this](const QString& id, const std::optional<QString>& reason, bool restore) {
    return step(QStringLiteral("deliveryCancel %1 [%2] %3").arg(id, reason.value_or(QStringLiteral("none")),
                                                                restore ? "restore" : "keep"),
                orderOf(id, QStringLiteral("cancelled"), refOf(id), true));
  };
  // An id with no entry in details is answered with a received order.
  onDeliveryOrderDetail = [this](const QString& id) {
    return step(QStringLiteral("deliveryOrderDetail ") + id, details.value(id, orderOf(id, QStringLiteral("received"))));
  };
  // The mode reaches the answer, while the kind appears only in the text.
  onDeliverySetAccepting = [this](const QString& kind, const QString& mode) {
    return step(QStringLiteral("deliverySetAccepting %1 %2").arg(kind, mode), settingsOf(15, mode));
  };
  onListOpenTickets = [this] { return step(QStringLiteral("listOpenTickets"), tickets); };
  onFloorLayout = [this] { return step(QStringLiteral("floorLayout"), FloorLayoutView({}, tables)); };
  onKdsList = [this](const std::optional<QString>&) { return step(QStringLiteral("kdsList"), kds); };
  onKdsListStations = [this] { return step(QStringLiteral("kdsListStations"), QList<KdsStationView>()); };
  onKdsBump = [this](const QString& id) { step(QStringLiteral("kdsBump ") + id, 0); };
  onKdsUnbump = [this](const QString& id) { step(QStringLiteral("kdsUnbump ") + id, 0); };
  onClockSkewMinutes = [this] { return skew; };
  onSyncStatus = [this] { return status; };
  onListOutbox = [this] { return step(QStringLiteral("listOutbox"), outbox); };
  onRetryOutbox = [this] { step(QStringLiteral("retryOutbox"), 0); };
  onDiscardOutboxItem = [this](const QString& id) { return step(QStringLiteral("discardOutboxItem ") + id, true); };
}

}  // namespace kavro::test
