/*
 * Checks an overlay that keeps entries above a window's other children. Anchored entries are
 * placed by a function given the target's rectangle in the host, and are placed again when the
 * target or a parent of it moves. Other tests cover which entries take presses, filling the host
 * and what happens when a placement throws.
 */
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

#include "harness/report_capture.h"
#include "toolkit/overlay.h"

namespace kavro {
namespace {

// Centres the entry over the target with a gap of 8 pixels. For a 40x20 target at (70, 150) and a
// 60x30 entry, QRect's integer centre is x 89, so the entry goes to x 89 - 30 = 59 and y 150 - 30
// - 8 = 112.
QRect above(const QRect& target, const QSize&, const QSize& entry) {
  return {target.center().x() - entry.width() / 2, target.top() - entry.height() - 8, entry.width(),
          entry.height()};
}

TEST(Overlay, AnEntryAnchoredToAWidgetFollowsItWhereverItMoves) {
  QWidget window;
  window.resize(400, 400);
  auto* card = new QWidget(&window);
  card->setGeometry(50, 50, 300, 300);
  auto* chip = new QWidget(card);
  chip->setGeometry(20, 100, 40, 20);
  window.show();

  Overlay& overlay = Overlay::nearest(chip);
  EXPECT_EQ(overlay.host(), &window);
  auto* bubble = new QWidget;
  bubble->setFixedSize(60, 30);
  overlay.insert(bubble);
  overlay.anchor(bubble, chip, above);
  EXPECT_EQ(bubble->geometry(), QRect(59, 112, 60, 30));

  chip->move(100, 200);  // the target moves
  EXPECT_EQ(bubble->geometry(), QRect(139, 212, 60, 30));
  card->move(10, 10);  // a parent moves
  EXPECT_EQ(bubble->geometry(), QRect(99, 172, 60, 30));

  // A new child normally stacks above its older siblings, so the entry has to be raised again.
  auto* later = new QWidget(&window);  // added after the entry
  later->show();
  EXPECT_EQ(window.children().last(), bubble) << "entries stay on top";

  // Deleting an entry directly is enough; the overlay drops it from its list without a call to
  // remove.
  delete bubble;
  EXPECT_TRUE(overlay.entries().isEmpty());
}

TEST(Overlay, OnlyInteractiveEntriesTakePresses) {
  QWidget window;
  window.resize(200, 200);
  auto* button = new QPushButton("under", &window);
  button->setGeometry(0, 0, 200, 200);
  window.show();
  Overlay& overlay = Overlay::of(&window);
  auto* dots = new QWidget;
  overlay.insert(dots, {.interactive = false, .fill = true});
  EXPECT_EQ(dots->geometry(), window.rect());
  EXPECT_EQ(window.childAt(100, 100), button) << "a drawing-only layer lets presses through";

  auto* toast = new QPushButton("undo");
  overlay.insert(toast, {.interactive = true, .fill = false});
  toast->setGeometry(20, 150, 100, 30);
  EXPECT_EQ(window.childAt(30, 160), toast);
  EXPECT_EQ(window.childAt(150, 50), button);

  window.resize(300, 300);
  EXPECT_EQ(dots->size(), QSize(300, 300));
  overlay.remove(toast);
  EXPECT_EQ(overlay.entries(), QList<QWidget*>{dots});
}

TEST(Overlay, AFailingPlacementIsReportedWhenItsTargetMoves) {
  test::ReportCapture capture;
  QWidget window;
  window.resize(400, 400);
  auto* chip = new QWidget(&window);
  chip->setGeometry(20, 100, 40, 20);
  window.show();
  Overlay& overlay = Overlay::nearest(chip);
  auto* bubble = new QWidget;
  overlay.insert(bubble);
  // Captured by reference and still false while anchoring, so the first placement succeeds and
  // only the one caused by the move throws.
  bool fail = false;
  overlay.anchor(bubble, chip, [&](const QRect& target, const QSize& host, const QSize& entry) {
    if (fail) throw std::runtime_error("placement broke");
    return above(target, host, entry);
  });
  fail = true;
  chip->move(100, 200);
  EXPECT_EQ(capture.reports, std::vector<std::string>{"overlay placement: placement broke"});
}

}  // namespace
}  // namespace kavro
