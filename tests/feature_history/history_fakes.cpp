/*
 * Answers the core's calls with canned values, so history screens and sheets run without a real
 * core. Handlers that capture this read the object's fields when called, so a test can change an
 * answer after building the fake. Many answers pass through step with a text that starts with the
 * call's name; tests hold, fail or look up a call by that name and compare the whole text. Order
 * of arguments and placeholders in those texts is therefore part of what the tests check.
 */
#include "feature_history/history_fakes.h"

namespace kavro::test {

HistoryCore::HistoryCore() {
  // Translation echoes the key, so tests can compare texts by key.
  onTr = [](const QString& key) { return key; };
  onFormatStamp = [](const QString&) { return QStringLiteral("14/12 08:00"); };
  onPaymentMethodLabel = [](const MethodId& key) { return key.wire(); };
  onAppRoute = [] { return AppRoute::order; };
  onCurrentSession = [this] { return session; };
  // What the receipt preview's paper reads.
  onOrgLogoLocalPath = [] { return std::optional<QString>(); };
  onFormatTime = [](const QString& stamp, TimeStyle) { return stamp; };
  onReceiptFooter = [] { return QStringLiteral("Thank you"); };
  onTillLock = [] { return freeTillLock(); };
  onOwnOpenTill = [this] { return ownTill; };
  onSyncStatus = [this] { return syncStatusOf(0, 0, online); };
  onListTillOrders = [this] { return step(QStringLiteral("listTillOrders"), tillOrders); };
  // Adds up the orders it is given: the one sale of 2000 gives a sum of 2000 and a count of 1.
  onTillStatsChecked = [this](const QList<OrderSummaryView>& o) {
    qint64 sum = 0;
    for (const OrderSummaryView& s : o) sum += s.totalMinor();
    return step(QStringLiteral("tillStatsChecked"), TillStatsView(sum, o.size()));
  };
  // A page that no test has set comes back empty instead of failing. A search without a status is
  // logged with a dash.
  onSearchOrders = [this](const std::optional<QString>& status, qint32 page) {
    return step(QStringLiteral("searchOrders %1 %2").arg(status.value_or(QStringLiteral("-"))).arg(page),
                pages.value(page, pageOf({}, false)));
  };
  onOrderDetail = [this](const OrderId& id) {
    return step(QStringLiteral("orderDetail ") + id.wire(),
                OrderDetailView({.id = id, .number = 1, .subtotalMinor = 1000, .shownSubtotalMinor = 1000}));
  };
  onOrderReceiptView = [this](const OrderId& id) {
    return step(QStringLiteral("orderReceiptView ") + id.wire(), receiptOf(id.wire()));
  };
  // A set record is returned for whichever order is asked about. Without one, 1000 is left
  // whatever the sale's total.
  onListOrderRefunds = [this](const OrderId& id) {
    return step(QStringLiteral("listOrderRefunds ") + id.wire(),
                refundsRecord.value_or(OrderRefundsView({.orderId = id, .refundableMinor = 1000})));
  };
  onDeviceConfig = [this] {
    return DeviceConfigView({.branchId = QStringLiteral("br-1"),
                             .branchName = QStringLiteral("Olaya"),
                             .printerHost = printerHost,
                             .printerTransport = QStringLiteral("lan"),
                             .receiptStub = true});
  };
  onRenderReceipt = [](const ReceiptView& r, const QString&, const QString&, qint32, PrinterBrand) {
    return QByteArray("receipt ") + r.orderId().wire().toUtf8();
  };
  // Ignores the amounts; the test decides the answer.
  onSaleTaxInclusive = [this](qint64, qint64, qint64, qint64, qint64, qint64) { return taxInclusive; };
  onTillFiguresVisible = [this] { return figuresVisible; };
  onFormatMoney = [](qint64 minor, const QString& currency, bool) {
    return currency + QLatin1Char(' ') + QString::number(minor);
  };
  onRefundMethodPlan = [this](const MethodId&, const QString&) { return step(QStringLiteral("refundMethodPlan"), plan); };
  onRefundableLines = [this](const OrderId& id) { return step(QStringLiteral("refundableLines ") + id.wire(), refundable); };
  // Logs straight to calls instead of going through step, so it answers at once and holds or
  // failures do not apply. The detail is the same for each decision word, even "allow".
  onDecideOrderAct = [this](const QString& act, const OrderId& id, const std::optional<qint64>& amount) {
    calls << QStringLiteral("decideOrderAct %1 %2 %3").arg(act, id.wire(), amount ? QString::number(*amount) : QStringLiteral("-"));
    return ActDecisionView(decision, QStringLiteral("Manager needed"));
  };
  // Logs id, amount, method, reason, [note], [picks] and approval, for example "ord-9 600 card
  // wrong_order [cold] [bx1,ax1] -". Picks keep the order they arrive in.
  onRefundOrderLinesApproved = [this](const OrderId& id, qint64 amount, const MethodId& method, const QString& reason,
                                      const std::optional<QString>& note, const QList<RefundLinePick>& lines,
                                      const std::optional<ApprovalView>& approval) {
    QStringList picks;
    for (const RefundLinePick& p : lines) picks << QStringLiteral("%1x%2").arg(p.lineId()).arg(p.qty());
    // The last arg call fills its five places in one pass, so a percent sign and digit inside a
    // note stay as typed. The 0 is a filler, as the call returns nothing.
    step(QStringLiteral("refundOrderLinesApproved %1 %2 %3 %4 [%5] [%6] %7")
             .arg(id.wire())
             .arg(amount)
             .arg(method.wire(), reason, note.value_or(QStringLiteral("none")), picks.join(QLatin1Char(',')),
                  approval ? QStringLiteral("approved") : QStringLiteral("-")),
         0);
  };
  // Restock is written out as true or false, so a test sees the flag itself and not just that a
  // void was sent.
  onVoidOrderApproved = [this](const OrderId& id, const QString& reason, const std::optional<QString>& note,
                               bool restock, const std::optional<ApprovalView>& approval) {
    step(QStringLiteral("voidOrderApproved %1 %2 [%3] %4 %5")
             .arg(id.wire(), reason, note.value_or(QStringLiteral("none")), restock ? QStringLiteral("true") : QStringLiteral("false"),
                  approval ? QStringLiteral("approved") : QStringLiteral("-")),
         0);
  };
  onLoyaltySettings = [this] {
    return step(QStringLiteral("loyaltySettings"), LoyaltyProgrammeView(loyalty, QString(), QString(), QString()));
  };
}

}  // namespace kavro::test
