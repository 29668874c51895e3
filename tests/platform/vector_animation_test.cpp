// The player refuses what it cannot play.
#include <gtest/gtest.h>

#include "platform/vector_animation.h"

namespace kavro {
namespace {

TEST(VectorAnimation, RefusesWhatItCannotPlay) {
  EXPECT_EQ(VectorAnimation::load(QStringLiteral(":/lottie/missing.json")), nullptr);
  EXPECT_EQ(VectorAnimation::fromData("{\"not\": \"an animation\"}", QStringLiteral("bad")), nullptr);
  EXPECT_EQ(VectorAnimation::fromData("{{{", QStringLiteral("garbage")), nullptr);
}

}  // namespace
}  // namespace kavro
