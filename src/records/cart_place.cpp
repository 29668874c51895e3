/*
 * Prints a place for debug output and test failures, reading the table only once isCounter() has
 * ruled out an empty one.
 */
#include "records/cart_place.h"

#include <QDebug>

#include <ostream>

namespace kavro {

QDebug operator<<(QDebug debug, const CartPlace& place) {
  // Restores the caller's stream settings, which nospace() changes.
  const QDebugStateSaver saver(debug);
  if (place.isCounter()) debug.nospace() << "CartPlace(counter)";
  else debug.nospace() << "CartPlace(" << place.table()->wire() << ')';
  return debug;
}

void PrintTo(const CartPlace& place, std::ostream* out) {
  if (place.isCounter()) *out << "CartPlace::counter()";
  else *out << "CartPlace(TableId(\"" << place.table()->wire().toStdString() << "\"))";
}

}  // namespace kavro
