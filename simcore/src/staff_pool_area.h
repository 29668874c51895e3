#pragma once
// The staff pool: each person may take a number of drinks a day from the branch's eligible items at
// no charge (extras such as add-ons stay charged). A counter-cart line becomes a staff drink when it
// is marked: the mark is counted against the signed-in person's day at once (a staff_drinks row) and
// given back when the mark is removed, the line is removed or its quantity changes (the cart then
// queues a notice). Recording needs the permission, or a manager's approval where the role may ask
// for one. An area over the store, for the signed-in person.

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include "core_bridge/generated/api/approvals.h"
#include "core_bridge/generated/api/cart.h"
#include "core_bridge/generated/api/staff_pool.h"

namespace simcore {

class ApprovalArea;
class CartArea;
class SessionCore;
class Store;

class StaffPoolArea {
 public:
  // The session must have someone signed in.
  StaffPoolArea(Store& store, const SessionCore& session);

  kavro::StaffDrinkPreviewView preview(const kavro::StaffDrinkInput& input) const;
  kavro::ApprovalView approve(const QString& pin);
  QList<kavro::CartLineView> mark(const std::optional<QString>& cartId, const QString& lineKey, const QString& note,
                                  const std::optional<kavro::ApprovalView>& approval);
  QList<kavro::CartLineView> unmark(const std::optional<QString>& cartId, const QString& lineKey);
  QList<kavro::CartLineView> editNote(const std::optional<QString>& cartId, const QString& lineKey,
                                      const QString& note);
  QStringList takeNotices(const std::optional<QString>& cartId);
  // Drops every mark of the cart (its lines go onto a bill); one text per dropped mark.
  QStringList dropMarksForBill(const std::optional<QString>& cartId);
  std::optional<kavro::CartStaffSummary> summary(const std::optional<QString>& cartId) const;

 private:
  struct Pool;
  struct Line;
  Pool pool() const;
  QString today() const;
  // Drinks of the person's day, leaving out the drink of one mark (when the line asked about has one).
  qint64 usedToday(const std::optional<QString>& exceptDrink) const;
  // The cart's line, refused when it is not there.
  Line line(const std::optional<QString>& cartId, const QString& lineKey) const;
  QList<kavro::CartLineView> setMark(const std::optional<QString>& cartId, const QString& lineKey,
                                     const std::optional<QJsonObject>& mark);
  QString tr(const char* key) const;
  CartArea carts() const;
  ApprovalArea managers() const;

  Store& store_;
  const SessionCore& session_;
  QString staffId_;
};

}  // namespace simcore
