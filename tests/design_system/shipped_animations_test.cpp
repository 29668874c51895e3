// The platform's player renders every animation the design system ships, and recolours its named parts.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "platform/vector_animation.h"

namespace kavro {
namespace {

int paintedPixels(const QImage& image) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) n += qAlpha(image.pixel(x, y)) > 0;
  }
  return n;
}

class ShippedAnimation : public testing::TestWithParam<const char*> {};

TEST_P(ShippedAnimation, LoadsAndRendersAFrameInItsBox) {
  const QString path = QStringLiteral(":/lottie/%1.json").arg(QLatin1StringView(GetParam()));
  auto animation = VectorAnimation::load(path);
  ASSERT_NE(animation, nullptr) << path.toStdString();
  EXPECT_EQ(animation->size(), QSize(140, 140));
  EXPECT_GE(animation->frameCount(), 50);
  // An empty state loops as long as it shows: its frames come at a low rate of their own, not 60.
  EXPECT_LE(animation->frameRate(), 30);
  EXPECT_GE(animation->duration().count(), 2000);
  EXPECT_EQ(animation->frameAt(0), 0);
  EXPECT_EQ(animation->frameAt(1), animation->frameCount() - 1);

  const QImage frame = animation->render(animation->frameAt(0.5), QSize(280, 280));
  ASSERT_EQ(frame.size(), QSize(280, 280));
  // Something is drawn, and the corners of the square stay clear (the drawing is round).
  EXPECT_GT(paintedPixels(frame), 280 * 280 / 4);
  EXPECT_EQ(qAlpha(frame.pixel(0, 0)), 0);

  // The backdrop disc takes the colour it is given by name.
  animation->setFillColor(QStringLiteral("**.sunken"), QColor(255, 0, 0));
  const QImage red = animation->render(animation->frameAt(0.5), QSize(140, 140));
  EXPECT_EQ(red.pixelColor(70, 12), QColor(255, 0, 0));
}

// A part drawn faint stays faint in the colour it is given.
TEST(VectorAnimationColour, AnOpaqueColourKeepsThePartsOwnOpacity) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("faint.json"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(R"({"v":"5.7.0","fr":25,"ip":0,"op":25,"w":20,"h":20,"layers":[{"ty":4,"ind":1,"ip":0,"op":25,"st":0,
    "ks":{"o":{"a":0,"k":100},"r":{"a":0,"k":0},"p":{"a":0,"k":[10,10]},"a":{"a":0,"k":[0,0]},"s":{"a":0,"k":[100,100]}},
    "shapes":[{"ty":"gr","nm":"dot","it":[{"ty":"rc","p":{"a":0,"k":[0,0]},"s":{"a":0,"k":[20,20]},"r":{"a":0,"k":0}},
    {"ty":"fl","nm":"ink","c":{"a":0,"k":[0,0,0,1]},"o":{"a":0,"k":35},"r":1},
    {"ty":"tr","p":{"a":0,"k":[0,0]},"a":{"a":0,"k":[0,0]},"s":{"a":0,"k":[100,100]},"r":{"a":0,"k":0},"o":{"a":0,"k":100}}]}]}]})");
  file.close();
  auto animation = VectorAnimation::load(path);
  ASSERT_NE(animation, nullptr);
  animation->setFillColor(QStringLiteral("**.ink"), QColor(255, 0, 0));
  const QImage opaque = animation->render(0, QSize(20, 20));
  EXPECT_NEAR(qAlpha(opaque.pixel(10, 10)), 0.35 * 255, 4);
  EXPECT_GT(qRed(opaque.pixel(10, 10)), 0);
}

INSTANTIATE_TEST_SUITE_P(Assets, ShippedAnimation, testing::Values("no_results", "empty_cart"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace kavro
