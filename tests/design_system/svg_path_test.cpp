#include <gtest/gtest.h>

#include <QPainterPath>

#include "design_system/svg_path.h"

namespace kavro {
namespace {

std::vector<SvgPathToken> numbers(std::initializer_list<double> values) {
  std::vector<SvgPathToken> tokens;
  for (double v : values) tokens.push_back({false, 0, v});
  return tokens;
}

TEST(SvgPathTokens, SplitsNumbersTheWayTheGlyphDataWritesThem) {
  EXPECT_EQ(svgPathTokens(u"6.1.9"), numbers({6.1, 0.9}));
  EXPECT_EQ(svgPathTokens(u"-6-6"), numbers({-6, -6}));
  EXPECT_EQ(svgPathTokens(u"1, 2 ,3"), numbers({1, 2, 3}));
  EXPECT_EQ(svgPathTokens(u"-.5.5 5."), numbers({-0.5, 0.5, 5}));
  EXPECT_EQ(svgPathTokens(u"+4 - 3"), numbers({4, 3}));  // stray signs are separators
  const auto tokens = svgPathTokens(u"m15 18-6");
  ASSERT_EQ(tokens.size(), 4u);
  EXPECT_TRUE(tokens[0].isCommand);
  EXPECT_EQ(tokens[0].command, u'm');
  EXPECT_EQ(tokens[3].number, -6);
  EXPECT_TRUE(svgPathTokens(u"").empty());
}

// The points a path passes through: move and line targets and the end points of curves.
std::vector<QPointF> onCurvePoints(const QPainterPath& path) {
  std::vector<QPointF> points;
  for (int i = 0; i < path.elementCount(); ++i) {
    const QPainterPath::Element e = path.elementAt(i);
    if (e.isMoveTo() || e.isLineTo()) points.emplace_back(e.x, e.y);
    if (e.isCurveTo()) {
      const QPainterPath::Element end = path.elementAt(i + 2);
      points.emplace_back(end.x, end.y);
    }
  }
  return points;
}

void expectPoints(const QString& data, const std::vector<QPointF>& expected) {
  SCOPED_TRACE(data.toStdString());
  const std::vector<QPointF> actual = onCurvePoints(parseSvgPath(data));
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_NEAR(actual[i].x(), expected[i].x(), 1e-9) << i;
    EXPECT_NEAR(actual[i].y(), expected[i].y(), 1e-9) << i;
  }
}

TEST(SvgPath, ImplicitRepeatsAfterMoveAreLines) {
  expectPoints(QStringLiteral("m15 18-6-6 6-6"), {{15, 18}, {9, 12}, {15, 6}});
  expectPoints(QStringLiteral("M7 17 17 7"), {{7, 17}, {17, 7}});
  expectPoints(QStringLiteral("M7 17 17 7M8 7h9v9"), {{7, 17}, {17, 7}, {8, 7}, {17, 7}, {17, 16}});
}

TEST(SvgPath, RelativeAndAbsoluteCommands) {
  expectPoints(QStringLiteral("M20 5H9L3 12l6 7h11V6"),
               {{20, 5}, {9, 5}, {3, 12}, {9, 19}, {20, 19}, {20, 6}});
  // After z the current point is the subpath start, so a relative move starts from there.
  expectPoints(QStringLiteral("M2 2h4z m1 1h2"), {{2, 2}, {6, 2}, {2, 2}, {3, 3}, {5, 3}});
}

TEST(SvgPath, TrailingNumbersRepeatCurves) {
  // The flame: one cubic, a half-circle arc (two quarter curves), then three repeated relative cubics.
  expectPoints(QStringLiteral("M12 3c1 4 5 5 5 10a5 5 0 0 1-10 0c0-2 1-3 2-4 0 2 1 3 2 3 0-4 1-6 1-9z"),
               {{12, 3}, {17, 13}, {12, 18}, {7, 13}, {9, 9}, {11, 12}, {12, 3}});
}

TEST(SvgPath, SmoothCurvesReflectTheLastControlPoint) {
  const QPainterPath s = parseSvgPath(QStringLiteral("M0 0C1 1 2 2 3 3S5 5 6 6"));
  ASSERT_EQ(s.elementCount(), 7);
  EXPECT_EQ(QPointF(s.elementAt(4)), QPointF(4, 4));  // 2 × (3, 3) − (2, 2)
  // After a quadratic there is no control point to reflect: S starts at the current point.
  const QPainterPath q = parseSvgPath(QStringLiteral("M0 0Q1 1 2 0S3 1 4 0"));
  ASSERT_EQ(q.elementCount(), 7);
  EXPECT_EQ(QPointF(q.elementAt(4)), QPointF(2, 0));
  // A line clears it too.
  const QPainterPath l = parseSvgPath(QStringLiteral("M0 0C1 1 2 2 3 3L4 4s1 1 2 2"));
  EXPECT_EQ(QPointF(l.elementAt(5)), QPointF(4, 4));
}

TEST(SvgPath, ArcsFollowTheirFlags) {
  // Two half arcs from the leftmost point of a circle: the first (sweep 0) passes the bottom.
  const QPainterPath circle =
      parseSvgPath(QStringLiteral("M3.0 12.0a9.0 9.0 0 1 0 18.0 0a9.0 9.0 0 1 0 -18.0 0z"));
  const QRectF bounds = circle.boundingRect();
  EXPECT_NEAR(bounds.left(), 3, 1e-6);
  EXPECT_NEAR(bounds.top(), 3, 1e-6);
  EXPECT_NEAR(bounds.right(), 21, 1e-6);
  EXPECT_NEAR(bounds.bottom(), 21, 1e-6);
  EXPECT_EQ(onCurvePoints(circle)[1], QPointF(12, 21));
  EXPECT_TRUE(circle.contains(QPointF(12, 12)));
  // The same arc with sweep 1 goes over the top.
  EXPECT_EQ(onCurvePoints(parseSvgPath(QStringLiteral("M3 12a9 9 0 1 1 18 0")))[1], QPointF(12, 3));
  // Radii too small to span the end points grow until they do: still a half circle.
  EXPECT_NEAR(parseSvgPath(QStringLiteral("M0 0A1 1 0 0 1 10 0")).boundingRect().height(), 5, 1e-6);
}

TEST(SvgPath, EmptyTextIsAnEmptyPath) {
  EXPECT_TRUE(parseSvgPath(QString()).isEmpty());
}

struct ErrorCase {
  const char* name;
  const char* data;
  const char* message;  // empty: any SvgPathError
};
void PrintTo(const ErrorCase& c, std::ostream* os) {
  *os << c.name;
}

class SvgPathErrors : public testing::TestWithParam<ErrorCase> {};

TEST_P(SvgPathErrors, Fail) {
  const ErrorCase& c = GetParam();
  try {
    parseSvgPath(QString::fromLatin1(c.data));
    FAIL() << "parsed " << c.data;
  } catch (const SvgPathError& e) {
    if (*c.message) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SvgPathErrors,
    testing::Values(ErrorCase{"unsupported_t", "M0 0T1 1", "unsupported path command T in \"M0 0T1 1\""},
                    ErrorCase{"number_first", "1 2", "unsupported path command  in \"1 2\""},
                    ErrorCase{"number_after_close", "M0 0Z 3 4",
                              "unsupported path command Z in \"M0 0Z 3 4\""},
                    ErrorCase{"too_few_numbers", "M0 0L1", ""},
                    ErrorCase{"arc_cut_short", "M0 0a1 1 0 0", ""}),
    [](const testing::TestParamInfo<ErrorCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kavro
