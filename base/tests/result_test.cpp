/*
 * Checks how a Result or a Status carries either success or a reason, and how that reason survives
 * being passed on. One helper makes both outcomes from a flag, so the first test can read the same
 * type in both states; the others cover a failure type with a field of its own, a move-only value
 * and Status.
 */
#include "base/result.h"

#include <gtest/gtest.h>

#include <memory>

using namespace tonbrix;

namespace {

// A failure that also names the item at fault, as the archive writer's does.
struct ItemFailure : Failure {
    int item = -1;
};

// Both returns convert implicitly: fail gives a failure, the string becomes the value.
Result<std::string> text_or_failure(bool ok) {
    if (!ok)
        return fail("cannot read x: No such file or directory");
    return std::string("a line");
}

} // namespace

TEST(Result, HoldsTheValueOrTheReason) {
    const Result<std::string> value = text_or_failure(true);
    // ASSERT rather than EXPECT, since the lines below dereference the value and must not run
    // without one.
    ASSERT_TRUE(value);
    EXPECT_EQ(*value, "a line");
    EXPECT_EQ(value->size(), 6u);
    EXPECT_EQ(value.error(), "");

    const Result<std::string> failure = text_or_failure(false);
    EXPECT_FALSE(failure);
    EXPECT_EQ(failure.error(), "cannot read x: No such file or directory");
    // Passed on as another result's failure, the reason stays.
    const Result<int> passed = failure.failure();
    EXPECT_EQ(passed.error(), failure.error());
}

TEST(Result, AFailureOfItsOwnKindKeepsWhatItAdds) {
    // The inner braces fill the Failure base with the reason, and 3 goes to item.
    const Result<int, ItemFailure> failed = ItemFailure{{"the name appears twice"}, 3};
    EXPECT_FALSE(failed);
    EXPECT_EQ(failed.error(), "the name appears twice");
    EXPECT_EQ(failed.failure().item, 3);
}

TEST(Result, TakesAValueThatCanOnlyBeMoved) {
    Result<std::unique_ptr<int>> owned = std::make_unique<int>(7);
    ASSERT_TRUE(owned);
    // A unique_ptr cannot be copied, so value() is called on an rvalue to let the pointer move
    // out.
    const std::unique_ptr<int> taken = std::move(owned).value();
    EXPECT_EQ(*taken, 7);
}

TEST(Status, IsDoneOrSaysWhyNot) {
    const Status done = Status::done();
    EXPECT_TRUE(done);
    EXPECT_EQ(done.error(), "");
    const Status failed = fail("cannot write y: Permission denied");
    EXPECT_FALSE(failed);
    EXPECT_EQ(failed.error(), "cannot write y: Permission denied");
    EXPECT_EQ(Result<int>(failed.failure()).error(), failed.error());
}
