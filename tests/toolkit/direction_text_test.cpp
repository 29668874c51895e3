/*
 * Checks what adapts a widget to its surroundings: mirroring for right-to-left, media values
 * looked up through the widget's ancestors, and the text scale. Direction and media belong to the
 * widget tree, so those tests build small parent chains and read from the innermost widget. The
 * text factor is shared by all callers and is put back when its scope ends.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QInputMethod>
#include <QPainter>
#include <QWidget>

#include "harness/report_capture.h"
#include "toolkit/direction.h"
#include "toolkit/media.h"
#include "toolkit/text_scaler.h"

#include <limits>

namespace kavro {
namespace {

TEST(Direction, MirrorsHandPaintedGeometryOnlyInRightToLeft) {
  const QRectF r(10, 5, 30, 20);
  EXPECT_EQ(mirrorRect(r, 100, Qt::LeftToRight), r);
  // The left edge becomes 100 - 10 - 30 = 60; the width has to be subtracted too, unlike for a
  // point.
  EXPECT_EQ(mirrorRect(r, 100, Qt::RightToLeft), QRectF(60, 5, 30, 20));
  // A full-width integer rect must map onto itself, which an off-by-one in the right edge would
  // break.
  EXPECT_EQ(mirrorRect(QRect(0, 0, 100, 10), 100, Qt::RightToLeft), QRect(0, 0, 100, 10));
  EXPECT_EQ(mirrorPoint(QPointF(25, 7), 100, Qt::RightToLeft), QPointF(75, 7));
  EXPECT_EQ(mirrorX(0, 100, Qt::RightToLeft), 100);
  EXPECT_EQ(mirrorRect(mirrorRect(r, 100, Qt::RightToLeft), 100, Qt::RightToLeft), r);

  QWidget parent;
  parent.setLayoutDirection(Qt::RightToLeft);
  auto* widget = new QWidget(&parent);
  widget->resize(200, 50);
  EXPECT_EQ(mirrorX(widget, 20), 180) << "a child follows its parent's direction";
  forceLeftToRight(widget);
  auto* inner = new QWidget(widget);
  inner->resize(200, 50);
  EXPECT_EQ(mirrorX(inner, 20), 20) << "the forced subtree stays left to right";
  // Setting the parent's direction again must not undo the forced one.
  parent.setLayoutDirection(Qt::RightToLeft);
  EXPECT_EQ(widget->layoutDirection(), Qt::LeftToRight);
}

TEST(Media, OverridesStackDownTheTreeAndTheNearestWins) {
  QWidget window;
  window.resize(800, 600);
  auto* page = new QWidget(&window);
  auto* field = new QWidget(page);
  EXPECT_EQ(mediaOf(field).size, QSizeF(800, 600));

  overrideMedia(&window, {.keyboardInset = 300.0, .reducedMotion = true});
  // Sets one field and leaves the rest unset, so the field still gets its keyboard inset of 300
  // from the window.
  overrideMedia(page, {.reducedMotion = false});
  const MediaData seen = mediaOf(field);
  EXPECT_EQ(seen.keyboardInset, 300);
  EXPECT_FALSE(seen.reducedMotion);
  EXPECT_TRUE(motionReduced(&window));
  clearMediaOverride(page);
  EXPECT_TRUE(motionReduced(field));
}

TEST(Media, AFailingListenerOfAPlatformChangeIsReported) {
  test::ReportCapture capture;
  (void)mediaOf(nullptr);  // the platform's side is listening from now on
  // Ends the connection with the test, so the throwing listener does not stay on the shared
  // MediaSignals instance.
  QObject context;
  QObject::connect(&MediaSignals::instance(), &MediaSignals::changed, &context,
                   [] { throw std::runtime_error("relayout broke"); });
  QMetaObject::invokeMethod(QGuiApplication::inputMethod(), "keyboardRectangleChanged");
  EXPECT_EQ(capture.reports, std::vector<std::string>{"media change: relayout broke"});
}

}  // namespace
}  // namespace kavro

namespace kavro {
namespace {

TEST(TextScaler, GrowsTheSizeItIsAskedForAndRefusesNonsense) {
  const KavroTextStyle base{QFont(), 15, 0.5, 1.25};
  EXPECT_EQ(TextScaler::apply(base).size, 15);
  {
    ScopedTextScale scale(1.5);
    const KavroTextStyle grown = TextScaler::apply(base);
    EXPECT_DOUBLE_EQ(grown.size, 22.5);
    // The font takes whole pixels, so 22.5 is rounded to 23 while size keeps the fraction.
    EXPECT_EQ(grown.font.pixelSize(), 23);
    EXPECT_EQ(grown.letterSpacing, 0.5);
    EXPECT_EQ(grown.height, 1.25);
    EXPECT_DOUBLE_EQ(TextScaler::scale(18.75), 28.125);
    // Zero and NaN are ignored rather than clamped: the factor stays at 1.5.
    TextScaler::setFactor(0);
    TextScaler::setFactor(std::numeric_limits<qreal>::quiet_NaN());
    EXPECT_EQ(TextScaler::factor(), 1.5);
  }
  EXPECT_EQ(TextScaler::factor(), 1.0);
}

}  // namespace
}  // namespace kavro
