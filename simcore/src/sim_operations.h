/*
 * Declares the operations a front-end can call, from making an instance and signing in to
 * rendering slips and keeping kitchen notes. newInstance makes the Instance that the other
 * operations take by reference. Rendering and sending are separate steps: the render operations
 * return printer bytes, and sendToPrinter takes such bytes with a host and port.
 */
#pragma once
// simcore's answers to the instance, session, permission, text, formatting and realtime operations,
// over the demo branch. Operations not listed here keep the generated default (KavroError.internal
// naming the operation).

#include "incoming_operations.h"

namespace simcore {

// Has no fields of its own, so what an operation needs has to come from the instance and the
// arguments. `override` on each declaration makes the build fail when a generated signature
// changes, but deleting a declaration still compiles.
class SimOperations : public IncomingOperations {
 public:
  // The caller owns the result and must keep it alive for as long as it makes calls on it.
  std::unique_ptr<Instance> newInstance(const KavroConfig& config) override;
  // Both ports are plain qint64 values, so swapping them compiles: messages come first, alerts
  // second.
  void startRealtime(Instance& instance, qint64 messagesPort, qint64 alertsPort) override;
  void unsubscribeRealtime(Instance& instance) override;
  bool isRealtimeSubscribed(Instance& instance) override;
  void watchTables(Instance& instance, qint64 changesPort) override;
  SessionSnapshot login(Instance& instance, const LoginRequest& request) override;
  SessionSnapshot signIn(Instance& instance, const LoginRequest& request) override;
  void logout(Instance& instance, bool flag) override;
  // An empty optional makes "nobody signed in" an ordinary answer, so callers need no error
  // handling to ask.
  std::optional<SessionSnapshot> currentSession(Instance& instance) override;
  std::optional<SessionSnapshot> restoreSessionCached(Instance& instance) override;
  quint32 pinWaitSeconds(Instance& instance) override;
  AppRoute appRoute(Instance& instance) override;
  // The optional keeps "no mode" apart from a mode with an empty text.
  std::optional<QString> kitchenRoutingMode(Instance& instance) override;
  bool can(Instance& instance, const QString& key) override;
  bool canAskManager(Instance& instance, const QString& key) override;
  QString tr(Instance& instance, const QString& key) override;
  QString locale(Instance& instance) override;
  void setLocale(Instance& instance, const QString& locale) override;
  bool isRtl(Instance& instance) override;
  // The amount is a whole number of minor units, which avoids rounding. The underscore is there
  // because `signed` is a C++ keyword.
  QString formatMoney(Instance& instance, qint64 amountMinor, const QString& currency, bool signed_) override;
  QString formatStamp(Instance& instance, const QString& stamp) override;
  QString formatTime(Instance& instance, const QString& stamp, TimeStyle style) override;
  QString formatElapsed(Instance& instance, qint64 seconds) override;
  QString formatElapsedSince(Instance& instance, const QString& stamp) override;
  QString paymentMethodLabel(Instance& instance, const QString& methodId) override;
  QString baseUrl(Instance& instance) override;
  QString environment(Instance& instance) override;
  QString version(Instance& instance) override;
  qint32 clockSkewMinutes(Instance& instance) override;
  // network_printer.cpp
  void sendToPrinter(Instance& instance, const QString& host, quint16 port, const QByteArray& printerBytes) override;
  // printing_operations.cpp
  QByteArray renderTillReport(Instance& instance, const TillReportView& report, const QString& branchName,
                              const QString& currency, qint32 width, PrinterBrand brand,
                              const QList<OrderSummaryView>& orders) override;
  // Returns an amount in minor units, not printer bytes like the render operations around it.
  qint64 tillCashSalesMinor(Instance& instance, const TillReportView& report) override;
  // The brand must be that of the printer the bytes will go to, as the command sets differ: in
  // Slip, bold ends with ESC E 0 on Epson but ESC F on Star.
  QByteArray renderReceipt(Instance& instance, const ReceiptView& receipt, const QString& branchName,
                           const QString& currency, qint32 width, PrinterBrand brand) override;
  // Takes only the order's id, where renderReceipt is handed the whole receipt.
  QByteArray renderOrderReceipt(Instance& instance, const QString& orderId, const QString& branchName,
                                const QString& currency, qint32 width, PrinterBrand brand) override;
  QByteArray renderKitchenChit(Instance& instance, const KitchenChit& chit, qint32 width, PrinterBrand brand) override;
  // Needs no width, as nothing is printed. Slip::drawerKick shows why the brand matters: five
  // bytes for Epson, the single byte BEL for Star.
  QByteArray cashDrawerKick(Instance& instance, PrinterBrand brand) override;
  // One line can give several chits or none. They come back as data, and renderKitchenChit turns
  // each into bytes.
  QList<KitchenChit> kitchenChitsForLine(Instance& instance, const CartLineView& line,
                                         const std::optional<QString>& tableLabel,
                                         const std::optional<QString>& ticketRef) override;
  // The cart id, table label and ticket reference share one type, so the compiler will not notice
  // them in the wrong order.
  CartKitchenChit cartKitchenChit(Instance& instance, const std::optional<QString>& cartId,
                                  const std::optional<QString>& tableLabel, const std::optional<QString>& ticketRef,
                                  qint32 width, PrinterBrand brand) override;
  CartLineChit cartLineChit(Instance& instance, const std::optional<QString>& cartId, const QString& lineKey,
                            const std::optional<QString>& tableLabel, const std::optional<QString>& ticketRef,
                            qint32 width, PrinterBrand brand) override;
  // Same parameters and result as cartLineChit, so calling one for the other compiles without a
  // warning.
  CartLineChit cartLineRecipeChit(Instance& instance, const std::optional<QString>& cartId, const QString& lineKey,
                                  const std::optional<QString>& tableLabel, const std::optional<QString>& ticketRef,
                                  qint32 width, PrinterBrand brand) override;
  std::optional<QString> cartKitchenNote(Instance& instance, const std::optional<QString>& cartId) override;
  void cartSetKitchenNote(Instance& instance, const std::optional<QString>& cartId,
                          const std::optional<QString>& note) override;
  // The line key picks a line within the cart named by cartId, so the two belong together.
  void cartSetLineKitchenNote(Instance& instance, const std::optional<QString>& cartId, const QString& lineKey,
                              const std::optional<QString>& note) override;
  void cartClearLineKitchenNote(Instance& instance, const std::optional<QString>& cartId,
                                const QString& lineKey) override;
  // Returns nothing, like the other note setters, so a failure can reach the caller only as an
  // exception.
  void cartClearAllKitchenNotes(Instance& instance, const std::optional<QString>& cartId) override;
};

}  // namespace simcore
