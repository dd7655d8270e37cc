/*
 * Checks that a Result holds either a value or an error text: success leaves error() empty, while
 * calling value() on a failure trips a check whose message is captured.
 */
#include "engine/core/Result.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "CheckFailure.h"

namespace {

TEST(Result, CarriesTheValueOrTheReasonNeverBoth) {
  // unique_ptr cannot be copied, so this also needs Result to take move-only values.
  dg::Result<std::unique_ptr<int>> good(std::make_unique<int>(7));
  ASSERT_TRUE(good);
  EXPECT_EQ(*good.value(), 7);
  EXPECT_TRUE(good.error().empty());

  const auto bad = dg::Result<std::unique_ptr<int>>::failure("file x: cut short");
  EXPECT_FALSE(bad);
  EXPECT_EQ(bad.error(), "file x: cut short");
  EXPECT_THAT(dgtest::failedCheck([&] { (void)bad.value(); }), testing::HasSubstr("failed result"));

  const dg::Result<void> done;
  EXPECT_TRUE(done.ok());
  const auto refused = dg::Result<void>::failure("no 'centre' list");
  EXPECT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), "no 'centre' list");
}

}  // namespace
