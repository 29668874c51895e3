/*
 * Deletes the staff_drinks row a mark's drinkId names, within the caller's write; no matching row
 * is no error.
 */
#include "staff_drinks.h"

#include "simcore/store.h"

namespace simcore::staff_drinks {

void giveBack(Store& store, const QJsonObject& mark) {
  store.requireWrite("staff_drinks::giveBack");
  SQLite::Statement q(store.db(), "DELETE FROM staff_drinks WHERE id = ?");
  sql::bind(q, 1, mark.value(QLatin1String("drinkId")).toString());
  q.exec();
}

}  // namespace simcore::staff_drinks
