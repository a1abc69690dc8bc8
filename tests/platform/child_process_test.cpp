// A child's two output streams, collected apart and each capped, however much it writes to
// either and in whatever order.
#include "child_process.h"

#include <gtest/gtest.h>

namespace tavrel {
namespace {

TEST(RunChild, CollectsOutputAndErrorsApart) {
    // More than a pipe holds on standard error before anything on standard output: read one at
    // a time, the child would wait for good.
    const ChildResult result =
        RunChild({"sh", "-c", "head -c 200000 /dev/zero | tr '\\0' e >&2; echo out; exit 3"});
    ASSERT_TRUE(result.started);
    EXPECT_TRUE(result.exitKnown);
    EXPECT_EQ(result.exitCode, 3);
    EXPECT_EQ(result.output, "out\n");
    EXPECT_EQ(result.errors, std::string(kMaxChildOutput, 'e'));
}

TEST(RunChild, AProgramThatIsNotThereDoesNotStart) {
    const ChildResult result = RunChild({"tavrel-no-such-program"});
    EXPECT_FALSE(result.started);
    EXPECT_TRUE(result.output.empty());
    EXPECT_TRUE(result.errors.empty());
}

}  // namespace
}  // namespace tavrel
