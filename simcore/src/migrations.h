#pragma once
// The steps that bring a database from one schema version to the next, oldest first. A change of the
// schema is one more entry at the end of the list (never an edit of a shipped one): its statements
// and, when it adds tables the demo branch has data for, a seed that fills them from simcore/data.
// Each step runs in its own transaction together with the new user_version, with foreign keys on
// (a step that rebuilds a table must keep every reference valid, since they cannot be switched off
// inside a transaction). A seed also runs when an older database is brought up to date, before the
// later steps: it may fill only the columns its own step and the earlier ones created, so data for a
// column added later is seeded by the step that adds it.

#include <SQLiteCpp/Database.h>

#include <QDateTime>

#include <vector>

namespace simcore {

struct Migration {
  int version;  // the user_version once applied: 1, 2, 3, ...
  const char* name;
  const char* sql;
  void (*seed)(SQLite::Database& db);  // may be null
};

const std::vector<Migration>& migrations();

// Fills the tables of each version from the demo data (seed.cpp).
namespace seed {
void foundation(SQLite::Database& db);
void menu(SQLite::Database& db);
void service(SQLite::Database& db);
void oneBranchList(SQLite::Database& db);
void staffPool(SQLite::Database& db);
void tableService(SQLite::Database& db);
void tillDay(SQLite::Database& db);
// The grants roles.json holds that the database does not yet.
void newGrants(SQLite::Database& db);
// The methods menu.json marks "online", added where missing and marked.
void onlineTender(SQLite::Database& db);
// Not from the data alone: every verifier kept in the form it now has (older ones made memory-hard
// over themselves, without the secret), and the branch's PIN index.
void secretForms(SQLite::Database& db);
// The device's identity, and the tills and held-order locks that were this device's by its code.
void deviceIdentity(SQLite::Database& db);
// A device already bound to its branch gets its own PIN salt now (ownPinSalt).
void ownPinSaltOnceBound(SQLite::Database& db);

// Not a step: the device's own salt for the PIN index, made once, when it is activated. Every key of a PIN
// the seed gave is made again under it at once; any other keeps the salt it was made under beside it until
// its owner's next sign-in renews it under this one.
void ownPinSalt(SQLite::Database& db);
// A device that made its own salt before the seed made its keys again then: the keys still under an
// earlier salt made again under the device's own, from the PINs the seed knows.
void seededKeysUnderOwnSalt(SQLite::Database& db);

// Not a step: the demo bookings and waitlist placed around `now` again, as a new database places
// them (a device set up a while after its database was made starts its day then).
void placeDemoFloor(SQLite::Database& db, const QDateTime& now);
}  // namespace seed

}  // namespace simcore
