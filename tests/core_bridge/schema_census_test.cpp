#include "core_bridge/generated/schema_census.h"

#include <gtest/gtest.h>

namespace {

namespace census = kavro::schema_census;

// The boundary both sides must agree on, as the schema holds it.
TEST(SchemaCensus, MatchesTheCoreInterface) {
  EXPECT_EQ(census::records, 165);
  EXPECT_EQ(census::enumerations, 6);
  EXPECT_EQ(census::unions, 3);
  EXPECT_EQ(census::operations, 265);
  EXPECT_EQ(census::synchronous, 92);
  EXPECT_EQ(census::asynchronous, 171);
  EXPECT_EQ(census::stream, 2);
  EXPECT_EQ(census::fallible, 180);
  EXPECT_EQ(census::infallible, 85);
}

}  // namespace
