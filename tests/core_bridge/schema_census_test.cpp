#include "core_bridge/generated/schema_census.h"

#include <gtest/gtest.h>

namespace {

namespace census = kavro::schema_census;

// The boundary both sides must agree on, as the schema holds it.
TEST(SchemaCensus, MatchesTheCoreInterface) {
  EXPECT_EQ(census::records, 166);
  EXPECT_EQ(census::enumerations, 6);
  EXPECT_EQ(census::unions, 3);
  EXPECT_EQ(census::operations, 267);
  EXPECT_EQ(census::synchronous, 92);
  EXPECT_EQ(census::asynchronous, 173);
  EXPECT_EQ(census::stream, 2);
  EXPECT_EQ(census::fallible, 183);
  EXPECT_EQ(census::infallible, 84);
}

}  // namespace
