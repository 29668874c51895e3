#pragma once
// What an amount comes to at the branch's rates: the service charge of table service, the tax (held in
// the amount or added on top) and the total. Shared by the carts and the table bills so both price
// alike. Money rounds to the nearest minor unit, halves away from zero.

#include <QtGlobal>

namespace simcore {

class Store;

namespace bill {

// Rates are fractions (0.15); they are taken to millionths so that amounts are exact integers.
inline constexpr qint64 kMillion = 1000000;
qint64 ppm(double fraction);
qint64 roundDiv(__int128 num, __int128 den);
// A fraction of an amount: 0.1 of 1005 is 101.
qint64 share(qint64 amountMinor, double fraction);

// A tax rate as pricing may use it: finite and from 0 to 1 (100 %). Anything else (a damaged file, a bad
// sync) is refused naming the rate, never priced: -1 would divide by zero, 1e300 book the total as tax.
double checkedTaxRate(double rate);

struct Rates {
  double taxRate = 0;
  bool taxInclusive = true;
  double serviceRate = 0;
  // The branch's (its tax rate checked); a store without a branch has none.
  static Rates of(Store& store);
};

struct Figures {
  qint64 serviceMinor = 0;
  qint64 taxMinor = 0;
  qint64 totalMinor = 0;
};

// `netMinor` is what the goods come to after discounts; the tax is on the goods, not on the service.
Figures figures(qint64 netMinor, const Rates& rates, bool withService);

}  // namespace bill
}  // namespace simcore
