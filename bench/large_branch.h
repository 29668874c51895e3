#pragma once
// A large branch for measuring, made from the demo branch's own kinds of data: the demo device (set up
// with the demo code, its history or not) filled up to a restaurant's size, from a seed. Not a feature of
// the product and not in the demo: benchmarks and `activate_device --large` use it.
//
// Same seed, same clock and same starting branch: the same rows, byte for byte (`digest` says so).

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace kavro::bench {

// What the filled branch holds in all, the demo's own rows counted in.
struct BranchSize {
  int items = 600;  // the combos among them
  int categories = 30;
  int combos = 27;  // combos and deals as the demo has them, two to one
  int deals = 13;
  int tables = 120;
  int sections = 6;
  int bookings = 48;  // today's, as many a table as the demo has
  int waitlist = 16;
  int kitchenOpen = 200;  // tickets the kitchen board shows as firing
  int onlineOpen = 80;    // online orders not yet closed: half new, half on the board
  int staff = 50;
  int customers = 5000;
  int pastSales = 100000;  // on closed tills of the days before the demo's
  int salesPerDay = 1600;
};

// What the branch holds, counted in the store once it is filled.
struct BranchCensus {
  qint64 items = 0, categories = 0, sizedItems = 0, groups = 0, addons = 0, combos = 0, deals = 0;
  qint64 tables = 0, sections = 0, bookings = 0, waitlist = 0, openBills = 0, kitchenFiring = 0;
  qint64 onlineOpen = 0, staff = 0, customers = 0, members = 0, sales = 0, tills = 0;
  QString text() const;
};

struct FilledBranch {
  BranchCensus census;
  QByteArray digest;  // SHA-256 over every value the generator wrote, hex
  double seconds = 0;
};

// Fills the set-up branch in the database at `dbPath` (a file; the core may have it open in this
// process) up to `size`, in one write, at times around simcore's clock. Throws when the database is not
// a set-up demo device or was filled already.
FilledBranch fillLargeBranch(const QString& dbPath, std::uint64_t seed, const BranchSize& size = {});

BranchCensus censusOf(const QString& dbPath);

}  // namespace kavro::bench
