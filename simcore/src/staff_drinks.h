#pragma once
// A staff drink as the day counts it: the staff_drinks row a marked cart line holds (the mark's
// "drinkId"). The staff pool records one when it marks a line; the cart gives one back when the
// line goes or its quantity changes. Lower than both, so neither needs the other for it.

#include <QJsonObject>

namespace simcore {

class Store;

namespace staff_drinks {

// Gives the drink of `mark` back to its person's day: only inside a write of this thread.
void giveBack(Store& store, const QJsonObject& mark);

}  // namespace staff_drinks
}  // namespace simcore
