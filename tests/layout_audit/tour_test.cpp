// Every screen and sheet of each role, at the window sizes people use and in both languages, each
// looked over in both themes (the dark one at the narrower tablet size and on the phone). The tablet sizes share a run (a window resized between them stays a
// tablet); a phone is a phone from the start. A fault names where it was seen and writes that screen
// to build/screens/ with the widget outlined.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QSet>

#include <algorithm>

#include <iostream>

#include "layout_audit/tour.h"

namespace kavro {
namespace {

struct Case {
  int role;
  const char* language;
  QList<QSize> sizes;
};

std::string nameOf(const Case& c) {
  return std::string(audit::roles()[c.role].name) + "_" + c.language +
         (c.sizes.size() > 1 ? "_tablets" : "_phone");
}
void PrintTo(const Case& c, std::ostream* out) { *out << nameOf(c); }

class Tour : public ::testing::TestWithParam<Case>, public audit::TourRig {};

TEST_P(Tour, EveryScreenShowsWhole) {
  const Case c = GetParam();
  const audit::Role& role = audit::roles()[c.role];
  const QString language = QString::fromLatin1(c.language);
  QString why;
  ASSERT_TRUE(start(c.sizes.first(), language, QString::fromLatin1(role.pin), &why)) << why.toStdString();
  // Each fault once, where it was first seen.
  QSet<QString> seen;
  const QString only = qEnvironmentVariable("KAVRO_AUDIT_ONLY");
  const bool times = qEnvironmentVariableIsSet("KAVRO_AUDIT_TIMES");
  QList<QSize> sizes = c.sizes;
  for (const audit::Visit& visit : role.visits) {
    const QString screen = QStringLiteral("%1 %2").arg(QLatin1String(role.name), QLatin1String(visit.name));
    if (!only.isEmpty() && !screen.contains(only)) continue;
    QElapsedTimer timer;
    timer.start();
    if (!open(visit, &why)) {
      ADD_FAILURE() << screen.toStdString() << " at " << audit::sizeName(window()->size()).toStdString() << ", "
                    << c.language << ": " << why.toStdString();
      leave(visit);
      continue;
    }
    const qint64 reached = timer.elapsed();
    // The sizes in turn, from the one the window has: the next visit starts at the last.
    for (const QSize size : sizes) {
      resizeTo(size);
      QStringList faults;
      // The dark theme changes colours, not room: it is looked at in the narrower tablet and the phone.
      const bool bothThemes = size == c.sizes.last();
      for (const bool dark : {false, true}) {
        if (dark && !bothThemes) continue;
        for (const audit::Finding& f : check(screen, dark)) {
          const QString key = QString::number(int(f.fault)) + f.path + f.text + audit::sizeName(size);
          if (seen.contains(key)) continue;
          seen.insert(key);
          faults << (dark ? QStringLiteral("dark: ") : QStringLiteral("light: ")) + f.describe();
        }
      }
      EXPECT_TRUE(faults.isEmpty()) << screen.toStdString() << " at " << audit::sizeName(size).toStdString() << ", "
                                    << c.language << " (written to build/screens/audit_*):\n  "
                                    << faults.join(QStringLiteral("\n  ")).toStdString();
    }
    // Switched live to the other language, nothing of this one stays on screen.
    QStringList left;
    for (const audit::Finding& f : checkLanguageSwitch(screen)) left << f.describe();
    EXPECT_TRUE(left.isEmpty()) << screen.toStdString() << " at " << audit::sizeName(window()->size()).toStdString()
                                << ", switched live from " << c.language << " (written to build/screens/audit_*):\n  "
                                << left.join(QStringLiteral("\n  ")).toStdString();
    std::reverse(sizes.begin(), sizes.end());
    const qint64 checked = timer.elapsed();
    leave(visit);
    if (times)
      std::cerr << screen.toStdString() << ": reached in " << reached << " ms, checked in " << checked - reached
                << " ms, left in " << timer.elapsed() - checked << " ms\n";
  }
}

std::vector<Case> cases() {
  const QList<QSize> tablet{QSize(1280, 800), QSize(1180, 820)};
  const QList<QSize> phone{QSize(390, 844)};
  std::vector<Case> out;
  for (int role = 0; role < audit::roles().size(); ++role)
    for (const char* language : {"en", "ar"})
      for (const QList<QSize>& sizes : {tablet, phone}) out.push_back({role, language, sizes});
  return out;
}

INSTANTIATE_TEST_SUITE_P(Roles, Tour, ::testing::ValuesIn(cases()), [](const auto& info) {
  return nameOf(info.param);
});

}  // namespace
}  // namespace kavro
