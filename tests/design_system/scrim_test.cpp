/*
 * Runs scripted sequences of claims on the one scrim the screen may have, then checks what the
 * claims lead a painted scrim to show. The first live claim owns the scrim; one made while an
 * owner lives does not. A released owner becomes the fading claim, and the next owner takes over
 * its opacity and supersedes it. Owner count and fading claim are static state shared by all tests
 * in the process, so each sequence has to start and finish with no owner.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QSignalSpy>

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "design_system/scrim.h"

namespace kavro {
namespace {

// One step of a sequence: claim, release or dispose a named claim, or set what it reports as its
// present opacity (nothing: a callback that yields nothing).
struct Step {
  enum Op { claim, release, dispose, reports } op;
  char who;
  // Ignored by claim, release and dispose. For reports an empty value is meaningful: the callback
  // is set but yields nothing.
  std::optional<double> opacity = std::nullopt;
};

struct ClaimExpect {
  char who;
  // Tells whether the claim won ownership when it was made. It stays true after release or
  // dispose, so it can be true in rows that expect no owners.
  bool owner;
  double start;
  bool superseded;
};

struct ScrimRow {
  const char* name;
  std::vector<Step> steps;
  // May name a part of the claims only; the clamping rows look at B alone.
  std::vector<ClaimExpect> claims;
  int owners;
  char fading;  // 0: none
};

Step claim(char who) {
  return {Step::claim, who};
}
Step release(char who) {
  return {Step::release, who};
}
Step dispose(char who) {
  return {Step::dispose, who};
}
Step reports(char who, std::optional<double> opacity) {
  return {Step::reports, who, opacity};
}

class ScrimSequence : public ::testing::TestWithParam<ScrimRow> {};

TEST_P(ScrimSequence, EndsInTheExpectedState) {
  // The count is static, so a claim left over from elsewhere would turn the first claim here into
  // a non-owner and spoil every expectation that follows.
  ASSERT_EQ(ScrimClaim::ownerCount(), 0) << "an earlier test left a claim alive";
  const ScrimRow& row = GetParam();
  std::map<char, std::unique_ptr<ScrimClaim>> claims;
  std::map<char, int> supersededSignals;
  for (const Step& s : row.steps) {
    switch (s.op) {
      case Step::claim:
        claims[s.who] = ScrimClaim::claim();
        // The name is copied into the handler because the signal arrives in a later step, when the
        // next owner takes over.
        QObject::connect(claims[s.who].get(), &ScrimClaim::supersededChanged,
                         [&supersededSignals, who = s.who] { ++supersededSignals[who]; });
        break;
      case Step::release:
        claims.at(s.who)->release();
        break;
      case Step::dispose:
        claims.at(s.who)->dispose();
        break;
      case Step::reports:
        claims.at(s.who)->setCurrentOpacity([v = s.opacity] { return v; });
        break;
    }
    // Checked after each step, since a count that dips below zero or reaches two could be back in
    // range by the end.
    EXPECT_GE(ScrimClaim::ownerCount(), 0);
    EXPECT_LE(ScrimClaim::ownerCount(), 1);
  }
  for (const ClaimExpect& e : row.claims) {
    SCOPED_TRACE(std::string("claim ") + e.who);
    const ScrimClaim& c = *claims.at(e.who);
    EXPECT_EQ(c.isOwner(), e.owner);
    EXPECT_DOUBLE_EQ(c.startOpacity(), e.start);
    EXPECT_EQ(c.isSuperseded(), e.superseded);
    // A superseded claim must have signalled exactly once. Indexing the map creates a zero for a
    // claim that never signalled.
    EXPECT_EQ(supersededSignals[e.who], e.superseded ? 1 : 0);
  }
  EXPECT_EQ(ScrimClaim::ownerCount(), row.owners);
  const ScrimClaim* expectedFading = row.fading ? claims.at(row.fading).get() : nullptr;
  EXPECT_EQ(ScrimClaim::fadingClaim(), expectedFading);
  claims.clear();
  EXPECT_EQ(ScrimClaim::ownerCount(), 0) << "destroying a claim disposes it";
  EXPECT_EQ(ScrimClaim::fadingClaim(), nullptr);
}

// Worked through for the takeover row: A owns and reports 0.6, its release drops the count to 0
// and makes it the fading claim, then B owns from 0.6, A is superseded and nothing is fading.
// Reported values are clamped on inheritance, 1.7 to 1 and -0.3 to 0. Disposing differs from
// releasing: it leaves no fading claim, so B starts from 0 although A reported 0.9. A non-owner's
// release changes neither count nor fading claim.
INSTANTIATE_TEST_SUITE_P(
    Claims, ScrimSequence,
    ::testing::Values(
        ScrimRow{"first_owner_starts_from_zero", {claim('A')}, {{'A', true, 0, false}}, 1, 0},
        ScrimRow{"claim_over_an_owner_draws_nothing",
                 {claim('A'), reports('A', 0.7), claim('B')},
                 {{'A', true, 0, false}, {'B', false, 0, false}},
                 1,
                 0},
        ScrimRow{
            "release_leaves_the_scrim_fading", {claim('A'), release('A')}, {{'A', true, 0, false}}, 0, 'A'},
        ScrimRow{"next_owner_takes_the_fading_opacity_over",
                 {claim('A'), reports('A', 0.6), release('A'), claim('B')},
                 {{'A', true, 0, true}, {'B', true, 0.6, false}},
                 1,
                 0},
        ScrimRow{"second_release_changes_nothing",
                 {claim('A'), release('A'), release('A'), claim('B'), release('B'), release('B')},
                 {{'A', true, 0, true}, {'B', true, 0, false}},
                 0,
                 'B'},
        ScrimRow{"releasing_a_non_owner_keeps_count_and_fading",
                 {claim('A'), reports('A', 0.5), release('A'), claim('B'), claim('C'), release('C')},
                 {{'A', true, 0, true}, {'B', true, 0.5, false}, {'C', false, 0, false}},
                 1,
                 0},
        ScrimRow{"non_owner_release_leaves_an_earlier_fading_claim",
                 {claim('A'), claim('B'), release('A'), release('B')},
                 {{'A', true, 0, false}, {'B', false, 0, false}},
                 0,
                 'A'},
        ScrimRow{"after_the_fading_claim_is_disposed_the_next_starts_from_zero",
                 {claim('A'), reports('A', 0.8), release('A'), dispose('A'), claim('B')},
                 {{'A', true, 0, false}, {'B', true, 0, false}},
                 1,
                 0},
        ScrimRow{"disposing_a_live_owner_frees_the_scrim_without_fading",
                 {claim('A'), reports('A', 0.9), dispose('A'), claim('B')},
                 {{'A', true, 0, false}, {'B', true, 0, false}},
                 1,
                 0},
        ScrimRow{"inherited_opacity_above_one_is_clamped",
                 {claim('A'), reports('A', 1.7), release('A'), claim('B')},
                 {{'B', true, 1.0, false}},
                 1,
                 0},
        ScrimRow{"inherited_opacity_below_zero_is_clamped",
                 {claim('A'), reports('A', -0.3), release('A'), claim('B')},
                 {{'B', true, 0.0, false}},
                 1,
                 0},
        ScrimRow{"a_callback_that_yields_nothing_gives_zero",
                 {claim('A'), reports('A', std::nullopt), release('A'), claim('B')},
                 {{'A', true, 0, true}, {'B', true, 0, false}},
                 1,
                 0},
        ScrimRow{"a_later_owner_release_replaces_the_fading_claim",
                 {claim('A'), release('A'), claim('B'), reports('B', 0.4), release('B'), claim('C')},
                 {{'A', true, 0, true}, {'B', true, 0, true}, {'C', true, 0.4, false}},
                 1,
                 0},
        ScrimRow{"a_superseded_claim_never_fades_again",
                 {claim('A'), release('A'), claim('B'), dispose('A'), release('B')},
                 {{'A', true, 0, true}, {'B', true, 0, false}},
                 0,
                 'B'}),
    [](const auto& info) { return std::string(info.param.name); });

// What a scrim paints over white at full opacity: the darkest pixel's grey level.
int greyOver(StackScrim& scrim) {
  scrim.resize(20, 20);
  QImage image(20, 20, QImage::Format_ARGB32);
  image.fill(Qt::white);
  // The flags leave out DrawWindowBackground, so the widget's own background does not cover the
  // white and the result shows the scrim's paint alone.
  scrim.render(&image, {}, {}, QWidget::DrawChildren);
  return qGray(image.pixel(10, 10));
}

TEST(StackScrim, OnlyALiveOwnerPaintsHalfBlackFadedByItsOpacity) {
  // The order decides the roles: the first claim becomes the owner, the second finds one alive.
  // Both are declared before the scrims that point at them, so they are destroyed after them.
  std::unique_ptr<ScrimClaim> owner = ScrimClaim::claim();
  std::unique_ptr<ScrimClaim> other = ScrimClaim::claim();
  StackScrim owning(owner.get());
  StackScrim stacked(other.get());
  owning.setOpacity(1.0);
  stacked.setOpacity(1.0);
  EXPECT_NEAR(greyOver(owning), 128, 1);
  EXPECT_EQ(greyOver(stacked), 255) << "a non-owning claim draws no second dimming";
  owning.setOpacity(0.5);
  EXPECT_DOUBLE_EQ(owning.paintedAlpha(), 0.25);
  EXPECT_NEAR(greyOver(owning), 191, 1);
  EXPECT_TRUE(owning.testAttribute(Qt::WA_TransparentForMouseEvents));

  // Superseded: gone at once, whatever its opacity.
  owner->setCurrentOpacity([] { return 0.5; });
  owner->release();
  // Destroying the non-owner must leave the fading claim in place, otherwise the next one would
  // start from 0 instead of 0.5.
  other.reset();
  std::unique_ptr<ScrimClaim> next = ScrimClaim::claim();
  EXPECT_DOUBLE_EQ(next->startOpacity(), 0.5);
  EXPECT_DOUBLE_EQ(owning.paintedAlpha(), 0.0);
  EXPECT_EQ(greyOver(owning), 255);
}

}  // namespace
}  // namespace kavro
