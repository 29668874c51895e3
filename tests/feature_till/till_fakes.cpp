/*
 * Answers the core calls of the till screens from plain members, so a test changes a member and
 * the next call sees it. Many handlers go through step with the call's name and arguments, which
 * the tests then use to look calls up, hold them or make them fail. Opening, force closing and
 * signing out change the fake's own state only after step, so a call made to fail leaves that
 * state alone. Those changes are what a later refresh or check then reads.
 */
#include "feature_till/till_fakes.h"

#include "design_system/format.h"

namespace kavro::test {

// The handlers capture this and read the members when called, not here, so a test may set them
// after construction. The object must stay where it was built, since a copy's handlers would still
// point at the first.
TillCore::TillCore() {
  onAppRoute = [] { return AppRoute::openTill; };
  onTr = [](const QString& key) { return key; };
  onCurrentSession = [this] { return session; };
  onTillLock = [] { return freeTillLock(); };
  onOwnOpenTill = [this] { return ownTill; };
  onRefreshTill = [this] { return step(QStringLiteral("refreshTill"), ownTill); };
  // Recorded without step, so this answer is not held or made to fail by name.
  onCan = [this](const QString& key) {
    calls << QStringLiteral("can ") + key;
    return allowed.contains(key);
  };
  onBranchOpenTills = [this] { return step(QStringLiteral("branchOpenTills"), branchTills); };
  onTillReport = [this] { return step(QStringLiteral("tillReport"), reportOf(20000)); };
  onListTillOrders = [this] { return step(QStringLiteral("listTillOrders"), orders); };
  onListCashMovements = [this] {
    return step(QStringLiteral("listCashMovements"),
                QList<CashMovementView>{CashMovementView({.movementId = QStringLiteral("m-1"),
                                                          .kind = QStringLiteral("in"),
                                                          .amountMinor = 500,
                                                          .note = QStringLiteral("float"),
                                                          .actorName = QStringLiteral("Sara"),
                                                          .at = QStringLiteral("2026-12-14T07:00:00Z")})});
  };
  onListTills = [this] { return step(QStringLiteral("listTills"), tills); };
  onOpenBillsNotice = [this] { return step(QStringLiteral("openBillsNotice"), notice); };
  onTillFiguresVisible = [this] { return step(QStringLiteral("tillFiguresVisible"), figuresVisible); };
  // The figures follow the list handed in: 3 orders give 3000 and 3, none gives 0 and 0.
  onTillStatsChecked = [this](const QList<OrderSummaryView>& o) {
    return step(QStringLiteral("tillStatsChecked"), TillStatsView(1000 * o.size(), o.size()));
  };
  // Handed out once: the list is emptied as the argument is built, before step runs, so a second
  // call gets none.
  onTakePayOutNotices = [this] { return step(QStringLiteral("takePayOutNotices"), std::exchange(payOutNotices, {})); };
  onTillReportFor = [this](const QString& id) { return step(QStringLiteral("tillReportFor ") + id, reportOf(100)); };
  onForceCloseTill = [this](const QString& id, const QString& reason) {
    step(QStringLiteral("forceCloseTill %1 %2").arg(id, reason), 0);
    elsewhere.reset();
  };
  onTillOrvelOn = [this] { return step(QStringLiteral("tillOrvelOn"), false); };
  onPendingManagerActions = [this] { return reviewView; };
  onRefreshReviewFlags = [this] { return step(QStringLiteral("refreshReviewFlags"), quint32(reviewView.count())); };
  onSuggestedOpeningCashMinor = [this] {
    // Takes from the front but keeps the last one: {5000, 6000} answers 5000, then 6000 from there
    // on. first() needs a list that is not empty.
    const qint64 s = suggestions.size() > 1 ? suggestions.takeFirst() : suggestions.first();
    return step(QStringLiteral("suggestedOpeningCashMinor"), s);
  };
  onCheckTillElsewhere = [this] { return step(QStringLiteral("checkTillElsewhere"), elsewhere); };
  onRefreshConnectivity = [this] { return step(QStringLiteral("refreshConnectivity"), true); };
  onSyncStatus = [this] { return step(QStringLiteral("syncStatus"), status); };
  onOpenTill = [this](qint64 amount, const std::optional<QString>& reason) {
    step(QStringLiteral("openTill %1 [%2]").arg(amount).arg(reason.value_or(QStringLiteral("none"))), 0);
    // An open that found the till elsewhere gives this device none. Otherwise the own till becomes
    // till-new, whatever till the outcome names.
    if (openSetsOwnTill && !openOutcome.elsewhere()) ownTill = tillOf(QStringLiteral("till-new"));
    return openOutcome;
  };
  onCloseTillPreview = [this] { return step(QStringLiteral("closeTillPreview"), previewOf(lastTill)); };
  onClosePreflight = [this] { return step(QStringLiteral("closePreflight"), ClosePreflightView({})); };
  onCloseTill = [this](qint64 counted, const std::optional<QString>& reason, const QList<ReconciliationInput>& inputs,
                       bool confirmed) {
    step(QStringLiteral("closeTill %1 [%2]").arg(counted).arg(reason.value_or(QStringLiteral("none"))), 0);
    // Comes after the call is recorded and before the two members below are written, so a refused
    // close is in calls but leaves what was sent last untouched.
    if (refuseUnconfirmedLastTill && !confirmed)
      throw KavroError::validation(QStringLiteral("last_till"),
                                   QStringLiteral("closing the last till must be confirmed"));
    reconciliationSent = inputs;
    confirmedSent = confirmed;
    return CloseTillOutcomeView(false, {}, std::nullopt);
  };
  onSyncOnTillOpenStatus = [this] {
    calls << QStringLiteral("syncOnTillOpenStatus");
    // A missing syncView throws like a named failure, so a test without one sees the call fail.
    if (!syncView || failing.contains(QStringLiteral("syncOnTillOpenStatus"))) throw failure;
    return *syncView;
  };
  onSyncNow = [this] { return step(QStringLiteral("syncNow"), status); };
  onUnsubscribeRealtime = [this] { step(QStringLiteral("unsubscribeRealtime"), 0); };
  onLanStop = [this] { step(QStringLiteral("lanStop"), 0); };
  // Upper case for the first letter alone: cash gives Cash, and an empty id stays empty.
  onPaymentMethodLabel = [](const MethodId& id) { return id.wire().left(1).toUpper() + id.wire().mid(1); };
  // As the app writes money, in the language the scene gives the core.
  onFormatMoney = [this](qint64 minor, const QString& currency, bool signedAmount) {
    // The locale is asked at each call, so a change of language shows in the next amount.
    return KavroFormat::money(minor, currency, onLocale ? onLocale() : QStringLiteral("en"), signedAmount);
  };
  onTillCashSalesMinor = [](const TillReportView& r) { return r.paymentsMinor(); };
  onDeviceConfig = [this] {
    return DeviceConfigView({.branchId = QStringLiteral("br-1"),
                             .branchName = QStringLiteral("Olaya"),
                             .printerHost = printerHost,
                             .printerTransport = QStringLiteral("lan"),
                             .receiptStub = true});
  };
  onListOrdersForTill = [this](const QString& id) { return step(QStringLiteral("listOrdersForTill ") + id, orders); };
  onRenderTillReport = [this](const TillReportView& r, const QString& branch, const QString& currency, qint32 width,
                              PrinterBrand, const QList<OrderSummaryView>& o) {
    // Puts what the print was asked for into the record: 20000, Olaya, SAR, 48 and two orders read
    // "renderTillReport 20000 Olaya|SAR|48 orders 2".
    step(QStringLiteral("renderTillReport %1 %2|%3|%4 orders %5")
             .arg(r.expectedCashMinor())
             .arg(branch, currency)
             .arg(width)
             .arg(o.size()),
         0);
    return QByteArray("report");
  };
  onRenderOrderReceipt = [this](const OrderId& id, const QString&, const QString&, qint32, PrinterBrand) {
    step(QStringLiteral("renderOrderReceipt ") + id.wire(), 0);
    // The bytes carry the id, so a test can tell which receipt was rendered.
    return QByteArray("order ") + id.wire().toLatin1();
  };
  // A stored order's receipt, and what its preview paper reads.
  onOrderReceiptView = [this](const OrderId& id) {
    return step(QStringLiteral("orderReceiptView ") + id.wire(),
                ReceiptView({.orderId = id,
                             .number = 7,
                             .displayRef = QStringLiteral("7"),
                             .methodLabel = QStringLiteral("Cash"),
                             .subtotalMinor = 1000,
                             .taxInclusive = true,
                             .taxRate = 0.15,
                             .totalMinor = 1000,
                             .cashTenderedMinor = 1000,
                             .paidCash = true,
                             .createdAt = QStringLiteral("2026-12-14T13:05:00Z")}));
  };
  onOrgLogoLocalPath = [] { return std::optional<QString>(); };
  onFormatTime = [](const QString& stamp, TimeStyle) { return stamp; };
  // Whole hours and the minutes left over, without padding: 22320 seconds give 6h 12m, and spare
  // seconds are dropped.
  onFormatElapsed = [](qint64 seconds) { return QStringLiteral("%1h %2m").arg(seconds / 3600).arg(seconds / 60 % 60); };
  onFormatElapsedSince = [](const QString&) { return QStringLiteral("6h 0m"); };
  onReceiptFooter = [] { return QStringLiteral("Thank you"); };
  onLogout = [this](bool b) {
    step(QStringLiteral("logout %1").arg(b ? "true" : "false"), 0);
    session.reset();
  };
}

}  // namespace kavro::test
