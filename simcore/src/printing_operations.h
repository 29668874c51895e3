/*
 * Implements the generated PrintingHandler interface, so callers reach printing through that base
 * type. The methods split into three kinds: some talk to a printer by host and port, some return
 * bytes or chits for the caller to pass on, and the rest read or change kitchen notes and printed
 * marks on a cart. The class declares no fields, so what a call works on comes in through its
 * Instance and its other arguments.
 */
#pragma once
// Printer bytes and kitchen chits over the printouts and KitchenPrintArea, the cart's kitchen notes,
// and a network printer: sending it bytes and asking its status (network_printer.cpp).

#include "simcore/generated/handler_printing.h"

namespace simcore {

// Each method is marked override, so a signature that drifts from the generated header stops the
// build here instead of quietly adding an overload.
class PrintingOperations final : public PrintingHandler {
 public:
  // The result is void, so a failure has no return value to travel in.
  void sendToPrinter(Instance& instance, const QString& host, quint16 port,
                     const QByteArray& printerBytes) override;
  PrinterStatusView printerStatus(Instance& instance, const QString& host, quint16 port) override;
  QByteArray renderReceipt(Instance& instance, const ReceiptView& receipt, const QString& branchName,
                           const QString& currency, qint32 width, PrinterBrand brand) override;
  QByteArray renderOrderReceipt(Instance& instance, const QString& orderId, const QString& branchName,
                                const QString& currency, qint32 width, PrinterBrand brand) override;
  QByteArray renderKitchenChit(Instance& instance, const KitchenChit& chit, qint32 width,
                               PrinterBrand brand) override;
  QByteArray cashDrawerKick(Instance& instance, PrinterBrand brand) override;
  // Returns a list because one cart line can need several chits: a combo is split into its parts,
  // which may belong to different stations.
  QList<KitchenChit> kitchenChitsForLine(Instance& instance, const CartLineView& line,
                                         const std::optional<QString>& tableLabel,
                                         const std::optional<QString>& ticketRef) override;
  CartKitchenChit cartKitchenChit(Instance& instance, const std::optional<QString>& cartId,
                                  const std::optional<QString>& tableLabel,
                                  const std::optional<QString>& ticketRef, qint32 width,
                                  PrinterBrand brand) override;
  CartLineChit cartLineChit(Instance& instance, const std::optional<QString>& cartId, const QString& lineKey,
                            const std::optional<QString>& tableLabel, const std::optional<QString>& ticketRef,
                            qint32 width, PrinterBrand brand) override;
  CartLineChit cartLineRecipeChit(Instance& instance, const std::optional<QString>& cartId,
                                  const QString& lineKey, const std::optional<QString>& tableLabel,
                                  const std::optional<QString>& ticketRef, qint32 width,
                                  PrinterBrand brand) override;
  std::optional<QString> cartKitchenNote(Instance& instance, const std::optional<QString>& cartId) override;
  void cartSetKitchenNote(Instance& instance, const std::optional<QString>& cartId,
                          const std::optional<QString>& note) override;
  // The note is optional, so an absent note and an empty text reach this call as different values.
  void cartSetLineKitchenNote(Instance& instance, const std::optional<QString>& cartId,
                              const QString& lineKey, const std::optional<QString>& note) override;
  void cartClearLineKitchenNote(Instance& instance, const std::optional<QString>& cartId,
                                const QString& lineKey) override;
  void cartClearAllKitchenNotes(Instance& instance, const std::optional<QString>& cartId) override;
  // Takes whole line views instead of keys, so the caller settles which lines count as printed.
  void cartMarkLinesPrinted(Instance& instance, const std::optional<QString>& cartId,
                            const QList<CartLineView>& lines) override;
};

}  // namespace simcore
