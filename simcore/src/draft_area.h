#pragma once
// Held orders (drafts): carts parked on the strip or on a table, opened again in exchange for the
// cart in hand, renamed, moved, completed after their charge and discarded with a manager's approval
// where the person may not discard alone. An area over the store, for the signed-in person.
//
// A held order keeps its lines while it is open in a cart, locked by the device that opened it: other
// devices may not open, rename, move, complete or discard it; parking that cart again replaces the
// lines and releases the lock; completing it removes it.

#include <QList>
#include <QString>

#include <optional>

#include "core_bridge/generated/api/approvals.h"
#include "core_bridge/generated/api/cart.h"

namespace simcore {

class ApprovalArea;
class CartArea;
class SessionCore;
class Store;

class DraftArea {
 public:
  // The session must have someone signed in.
  DraftArea(Store& store, const SessionCore& session);
  // For the person the caller already read from the session (a read that reads it once).
  DraftArea(Store& store, const SessionCore& session, QString staffId);

  QList<kavro::DraftView> list() const;

  // Parks the cart (on `onTableId`, or on the strip) under the given details; true when that table
  // was taken, and then nothing is parked.
  bool hold(const std::optional<QString>& cartId, const QString& name, const std::optional<QString>& draftId,
            const std::optional<QString>& startedAt, const std::optional<QString>& onTableId);

  // "resume" or "discard".
  kavro::ActDecisionView decide(const QString& act, const QString& draftId) const;
  kavro::ApprovalView approve(const QString& pin, const QString& act, const QString& draftId);
  void discard(const QString& draftId, const std::optional<kavro::ApprovalView>& approval);

  kavro::DraftSwitchView switchTo(const std::optional<QString>& cartId, const QString& draftId,
                                  const std::optional<kavro::HeldParkInput>& parkInHand,
                                  const std::optional<kavro::HeldParkInput>& parkAtTable);
  void rename(const QString& draftId, const QString& name);
  void assignTable(const QString& draftId, const std::optional<QString>& tableId);
  void complete(const QString& draftId);

 private:
  struct Held;
  std::optional<Held> find(const QString& draftId) const;
  // The held order, refused when it is missing or open on another device.
  Held usable(const QString& draftId) const;
  bool lockedElsewhere(const Held& held) const;
  // Another held order, an open bill or another cart's lines are on the table (never for the table's
  // own cart).
  bool tableTaken(const QString& tableId, const std::optional<QString>& ownCart,
                  const std::optional<QString>& ownDraft) const;
  // Parks the cart's content as a held order; nothing for a cart without lines.
  void park(const std::optional<QString>& cartId, const kavro::HeldParkInput& details,
            const std::optional<QString>& onTableId);
  QString tr(const char* key) const;
  CartArea carts() const;
  ApprovalArea managers() const;

  Store& store_;
  const SessionCore& session_;
  QString staffId_;
  QString deviceId_;  // whose locks are this device's
};

}  // namespace simcore
