#include "layout_audit/tour.h"

#include <QApplication>
#include <QTest>

#include "app/kavro_app.h"
#include "app_core/app_toast.h"
#include "app_core/appearance_state.h"
#include "app_core/chrome_state.h"
#include "app_core/language_support.h"
#include "design_system/chrome.h"
#include "design_system/chrome_values.h"
#include "design_system/field.h"
#include "e2e/app_hands.h"
#include "e2e/realtime_feed.h"
#include "simcore/demo_data.h"
#include "simcore/demo_history.h"
#include "simcore/sim_clock.h"
#include "toolkit/navigator.h"
#include "toolkit/tap_guard.h"

namespace kavro::audit {
namespace {

// Frames after a tap: the core's answers, the layouts and, with motion reduced, the sheets' arrival.
constexpr int kRounds = 20;

}  // namespace

TourRig::TourRig() {
  // Mid-service on a Monday at noon, the branch's demo history behind it.
  simcore::SimClock::useManual(QDateTime(QDate(2026, 12, 14), QTime(12, 0), Qt::UTC));
  simcore::useDemoHistory(true);
}

TourRig::~TourRig() {
  app_.reset();
  container_.reset();
  simcore::useDemoHistory(false);
}

QWidget* TourRig::window() const { return app_.get(); }

void TourRig::settle(int rounds) { test::hands::settle(*this, rounds); }

void TourRig::pastHold() {
  deliver(tap_guard::kSettle);
  settle(2);
}

bool TourRig::start(QSize size, const QString& language, const QString& pin, QString* why) {
  language_ = language;
  // The language chosen on an earlier day; the theme is switched while each screen shows.
  vault().setLocale(language);
  vault().setMotion(QStringLiteral("reduced"));
  container_ = makeContainer();
  // With the realtime feed, as the application has it: the demo channel's orders arrive by simcore's clock.
  app_ = std::make_unique<KavroApp>(*container_, test::withRealtimeFeed(test::quietServices()));
  app_->resize(size);
  app_->show();
  QApplication::setActiveWindow(app_.get());
  settle(40);
  for (const QChar digit : pin) {
    if (!step(QStringLiteral("tap:pin.key.") + digit)) {
      *why = QStringLiteral("no PIN key ") + digit;
      return false;
    }
  }
  if (!step(QStringLiteral("tap:login.sign_in")) || test::hands::shown(app_.get(), QStringLiteral("login.sign_in"))) {
    *why = QStringLiteral("the PIN did not sign in");
    return false;
  }
  settle(20);
  return true;
}

QList<QWidget*> TourRig::tabs() const {
  QList<QWidget*> out;
  for (QWidget* w : app_->findChildren<QWidget*>())
    if (w->isVisible() && (w->objectName() == QStringLiteral("kavro.railTab") || w->objectName() == QStringLiteral("kavro.barTab")))
      out << w;
  return out;
}

bool TourRig::step(const QString& step) {
  for (const QString& option : step.split(QLatin1Char('|'))) {
    const QString what = option.section(QLatin1Char(':'), 0, 0);
    const QString arg = option.section(QLatin1Char(':'), 1);
    QWidget* target = nullptr;
    if (what == QStringLiteral("tab")) {
      target = tabs().value(arg.toInt());
    } else if (what == QStringLiteral("tap")) {
      target = test::hands::shown(app_.get(), arg);
    } else if (what == QStringLiteral("first")) {
      for (QWidget* w : app_->findChildren<QWidget*>())
        if (w->isVisible() && w->objectName().startsWith(arg)) {
          target = w;
          break;
        }
    } else if (what == QStringLiteral("person")) {
      target = test::hands::shown(app_.get(), QStringLiteral("kavro.who"));
    } else if (what == QStringLiteral("none")) {
      return true;
    } else if (what == QStringLiteral("later")) {
      simcore::SimClock::advance(std::chrono::minutes(arg.toInt()));
      settle(kRounds * 3);
      return true;
    } else if (what == QStringLiteral("type")) {
      QWidget* named = test::hands::shown(app_.get(), arg.section(QLatin1Char('='), 0, 0));
      auto* field = named == nullptr ? nullptr : dynamic_cast<KavroField*>(named);
      if (named != nullptr && field == nullptr) field = test::hands::inside<KavroField>(named);
      if (field != nullptr && test::hands::typeInto(*this, field->input(), arg.section(QLatin1Char('='), 1))) {
        settle(kRounds);
        return true;
      }
      continue;
    } else if (what == QStringLiteral("back")) {
      QWidget* focus = QApplication::focusWidget();
      QTest::keyClick(focus != nullptr && focus->window() == app_.get() ? focus : app_.get(), Qt::Key_Escape);
      settle(kRounds);
      return true;
    }
    if (test::hands::tapAndSettle(*this, target, kRounds)) return true;
  }
  return false;
}

bool TourRig::run(const QString& steps, QString* why) {
  for (const QString& s : steps.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    if (!step(s)) {
      *why = QStringLiteral("step \"%1\" found nothing to tap").arg(s);
      return false;
    }
  }
  return true;
}

bool TourRig::open(const Visit& visit, QString* why) {
  return run(QString::fromLatin1(visit.steps).section(QStringLiteral(" ; "), 0, 0), why);
}

void TourRig::leave(const Visit& visit) {
  QString why;
  run(QString::fromLatin1(visit.steps).section(QStringLiteral(" ; "), 1), &why);
  home();
}

void TourRig::home() {
  // Every sheet and pushed page goes with the back key; the first tab anew returns to its root.
  for (int i = 0; i < 4 && Navigator::handleBack(app_.get()); ++i) settle(kRounds / 2);
  if (QWidget* first = tabs().value(0)) {
    test::hands::tapAndSettle(*this, first, 1);
    test::hands::tapAndSettle(*this, first, kRounds / 2);
  }
}

void TourRig::resizeTo(QSize size) {
  if (app_->size() == size) return;
  app_->resize(size);
  settle(2);
}

QString sizeName(QSize size) { return QStringLiteral("%1x%2").arg(size.width()).arg(size.height()); }

QList<Finding> TourRig::check(const QString& screen, bool dark) {
  ProviderContainer& c = app_->readyScope()->container();
  if (dark) {
    c.notifier(themeChoiceProvider).set(ThemeChoice::dark);
    settle(1);
  }
  // An online order arrives while the screen shows: its sticky alert must find a place clear of every
  // control, or wait.
  const QHash<QString, QString>& texts = simcore::DemoData::get().texts.value(language_);
  const Audit audit(allowedCuts(), floats);
  // The alert comes and goes, and a passing toast shows beside it, as no one asked: what a person was
  // reaching for stays where it was, or the tap on its way is held back.
  QList<Finding> moved;
  QList<Audit::Place> places = audit.controlPlaces(app_.get());
  const int alert = c.notifier(appToastProvider)
                        .show(alertMessage(texts.value(QStringLiteral("delivery.new_order")),
                                           QStringLiteral("W-1001 · Huda Al-Harbi")),
                              QStringLiteral("bell"), ChipTone::accent,
                              {.action = [] {}, .actionLabel = texts.value(QStringLiteral("chrome.view")), .sticky = true});
  settle(4);
  moved << audit.movedUnderTap(app_.get(), places, QStringLiteral("the sticky alert came"));
  const Look look{screen, app_->size(), language_, dark ? QStringLiteral("dark") : QStringLiteral("light")};
  // A label learns that it was cut only in the frame after the paint that cut it (the offscreen
  // window paints by itself only from a running loop), so a frame passes between paint and verdict.
  QList<Finding> found = audit.check(app_.get(), [this] { settle(1); });
  found << audit.toastOver(app_.get());
  // Names, presses and Tab stops do not change with the theme: looked at once, in the light one.
  if (!dark) found << audit.accessibility(app_.get());
  if (!found.isEmpty() || qEnvironmentVariableIsSet("KAVRO_AUDIT_SHOTS")) Audit::writeOutlined(app_.get(), look, found);
  // Past the hold of the alert's arrival: the passing toast finds what is there at rest.
  pastHold();
  places = audit.controlPlaces(app_.get());
  const int passing = c.notifier(appToastProvider).show(texts.value(QStringLiteral("queue.accepted")),
                                                          QStringLiteral("checkmark.circle"), ChipTone::success);
  settle(4);
  moved << audit.movedUnderTap(app_.get(), places, QStringLiteral("a passing toast came"));
  c.notifier(appToastProvider).dismiss(passing);
  settle(4);
  moved << audit.movedUnderTap(app_.get(), places, QStringLiteral("a passing toast went"));
  pastHold();
  places = audit.controlPlaces(app_.get());
  c.notifier(appToastProvider).dismiss(alert);
  settle(2);
  moved << audit.movedUnderTap(app_.get(), places, QStringLiteral("the sticky alert went"));
  // The next taps are a person's, aimed at the screen at rest.
  pastHold();
  if (!moved.isEmpty())
    Audit::writeOutlined(app_.get(), Look{screen + QStringLiteral(" moved"), look.size, look.language, look.theme}, moved);
  found << moved;
  if (dark) {
    c.notifier(themeChoiceProvider).set(ThemeChoice::light);
    settle(1);
  }
  return found;
}

}  // namespace kavro::audit

namespace kavro::audit {

namespace {

// Whether a tap at the middle of `w` reaches it (no sheet's scrim or card lies over it).
bool reachable(QWidget* window, QWidget* w) {
  if (w == nullptr || !w->isVisible() || !w->isEnabled()) return false;
  QWidget* hit = window->childAt(w->mapTo(window, w->rect().center()));
  return hit != nullptr && (hit == w || w->isAncestorOf(hit));
}

}  // namespace

int TourRig::selectedTab() const {
  const QList<QWidget*> all = tabs();
  for (int i = 0; i < all.size(); ++i) {
    if (auto* rail = dynamic_cast<KavroRailTab*>(all[i]); rail != nullptr && rail->isSelected()) return i;
    if (auto* bar = dynamic_cast<chrome::BarTab*>(all[i]); bar != nullptr && bar->isSelected()) return i;
  }
  return -1;
}

bool TourRig::switchLanguageTo(const QString& code) {
  const QString button = QStringLiteral("language-") + code;
  // The language control in sight (the person sheet, the settings page), or the one the person
  // button leads to: the person sheet, closed again after, or the Me tab, left again for the tab the
  // screen is on.
  if (QWidget* here = test::hands::shown(app_.get(), button); reachable(app_.get(), here))
    return test::hands::tapAndSettle(*this, here, kRounds);
  QWidget* who = test::hands::shown(app_.get(), QStringLiteral("kavro.who"));
  const int tab = selectedTab();
  if (!reachable(app_.get(), who) || !test::hands::tapAndSettle(*this, who, kRounds)) return false;
  const bool tapped = test::hands::tapAndSettle(*this, test::hands::shown(app_.get(), button), kRounds);
  if (selectedTab() != tab) test::hands::tapAndSettle(*this, tabs().value(tab), kRounds);
  else Navigator::handleBack(app_.get());
  settle(kRounds);
  return tapped;
}

QList<Finding> TourRig::checkLanguageSwitch(const QString& screen) {
  const QString other = language_ == QLatin1String("ar") ? QStringLiteral("en") : QStringLiteral("ar");
  const QHash<QString, QHash<QString, QString>>& texts = simcore::DemoData::get().texts;
  static QHash<QString, std::shared_ptr<LanguageTexts>> made;
  std::shared_ptr<LanguageTexts>& left = made[language_];
  if (!left)
    left = std::make_shared<LanguageTexts>(texts.value(language_), texts.value(other), language_, catalogueNames());
  // Where a sheet covers the person button and offers no language control, no one can switch: the
  // sheet is met again in the new language only once it is opened again.
  if (!switchLanguageTo(other)) return {};
  const Audit audit(allowedCuts(), floats);
  QList<Finding> found = audit.leftBehind(app_.get(), *left, keptTexts());
  if (!found.isEmpty()) {
    const Look look{screen + QStringLiteral(" switched"), app_->size(), other, QStringLiteral("light")};
    Audit::writeOutlined(app_.get(), look, found);
  }
  test::setLanguage(app_->readyScope()->container(), language_);
  settle(kRounds);
  return found;
}

}  // namespace kavro::audit
