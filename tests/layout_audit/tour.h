#pragma once
// The application as a person meets it, on simcore's demo branch mid-service: started at one window
// size in one language, signed in by PIN, then led through every screen and sheet of its role by
// taps, each looked over in the light and the dark theme.

#include <QSize>
#include <QString>
#include <QStringList>

#include <memory>

#include "app/boot_rig.h"
#include "layout_audit/audit.h"

namespace kavro {

class KavroApp;
class ProviderContainer;

namespace audit {

// A place and the taps that reach it from the role's first tab; each step one of
//   tab:N        the Nth tab of the rail (tablet) or the tab bar (phone), from 0
//   tap:NAME     the one visible widget of that object name
//   first:NAME   the first visible widget whose object name starts with NAME
//   person       the person button at the foot of the rail or the head of the top bar
//   back         the back key
//   type:NAME=T  T typed into the field of that object name (or the one field inside it)
//   later:N      simcore's clock moved on N minutes (its demo channel's online orders arrive by it)
//   none         nothing (the last choice of a step that a phone needs and a tablet does not)
// "a|b" tries a, then b (a step that differs on a phone). A visit starts from the first tab's root;
// steps after " ; " run when it is left (what the back key does not undo), before going home. A
// role's visits run in order on one application, so a later one may build on an earlier one (a cart
// filled).
struct Visit {
  const char* name;
  const char* steps;
};

struct Role {
  const char* name;
  const char* pin;
  QList<Visit> visits;
};

// The roles and their visits.
const QList<Role>& roles();

// "1280x800".
QString sizeName(QSize size);

// Where a widget floats over its siblings by design, with why.
bool floats(const QWidget* w);
// The texts a Part lets be cut, with its reasons.
const QList<AllowedCut>& allowedCuts();
// What a person goes by and so reads whole on every screen: references, clock times, people's names.
QRegularExpression identities();
// The demo branch's people: staff, customers, guests, online orders' customers.
const QSet<QString>& peopleNames();
// The texts that stay in one language across a switch, with why.
const QList<KeptText>& keptTexts();
// The catalogue's own names (categories, items, add-ons, payment methods, discounts), which the branch
// gives once for every language.
const QSet<QString>& catalogueNames();

class TourRig : public test::BootRig {
 public:
  TourRig();
  ~TourRig();

  // Starts the application at `size` in `language` and signs in with `pin`; false with a reason.
  bool start(QSize size, const QString& language, const QString& pin, QString* why);
  // Runs the visit's steps; false with the step that failed.
  bool open(const Visit& visit, QString* why);
  // Undoes what the visit left that the back key does not, then goes home.
  void leave(const Visit& visit);
  // Back to the first tab's root: sheets and pages popped, the tab selected anew.
  void home();
  // The window at another size (of the same device class); laid out again.
  void resizeTo(QSize size);
  // The faults on screen now, in the theme given, with the window written outlined when any.
  QList<Finding> check(const QString& screen, bool dark);
  // Switches the language live to the other one as a person can from this screen, finds the texts
  // left in the first, and switches back; nothing where no one can switch.
  QList<Finding> checkLanguageSwitch(const QString& screen);

  QWidget* window() const;
  void settle(int rounds);
  // The clock moved past the time a tap is held back after a change.
  void pastHold();

 private:
  bool run(const QString& steps, QString* why);
  bool step(const QString& step);
  // Through the language control on screen or the person sheet's; false where a sheet covers both.
  bool switchLanguageTo(const QString& code);
  QList<QWidget*> tabs() const;
  int selectedTab() const;

  std::unique_ptr<ProviderContainer> container_;
  std::unique_ptr<KavroApp> app_;
  QString language_;
};

}  // namespace audit
}  // namespace kavro
