#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/result.h"

namespace qvx {
namespace {

// Each step notes that it ran, so a test sees where a chain of steps stopped.
struct Steps {
    std::vector<std::string> ran;

    Result<void> check(const std::string& name, bool passes)
    {
        ran.push_back(name);
        if (!passes)
            return Error{name + " refused"};
        return {};
    }

    Result<std::unique_ptr<int>> make(const std::string& name, int value, bool passes)
    {
        ran.push_back(name);
        if (!passes)
            return Error{name + " refused"};
        return std::make_unique<int>(value);
    }
};

// A Result of another type than the steps', so that the failure must be handed on as one.
Result<std::string> checked_chain(Steps& steps, bool first, bool second)
{
    QVX_TRY(steps.check("first", first));
    QVX_TRY(steps.check("second", second));
    return std::string("both passed");
}

TEST(ResultTry, StopsAtTheFirstFailureAndReturnsItsTextUnchanged)
{
    struct Case {
        bool first;
        bool second;
        std::vector<std::string> ran;
        std::string answer;  // the value, or the error text
        bool ok;
    };
    const Case cases[] = {
        {true, true, {"first", "second"}, "both passed", true},
        {false, true, {"first"}, "first refused", false},
        {true, false, {"first", "second"}, "second refused", false},
    };
    for (const Case& c : cases) {
        Steps steps;
        Result<std::string> result = checked_chain(steps, c.first, c.second);
        EXPECT_EQ(steps.ran, c.ran);
        ASSERT_EQ(result.ok(), c.ok);
        EXPECT_EQ(c.ok ? result.value() : result.error(), c.answer);
    }
}

TEST(ResultTry, IsOneStatementUnderAnUnbracedIf)
{
    auto run = [](Steps& steps, bool guarded) -> Result<int> {
        if (guarded)
            QVX_TRY(steps.check("guarded", false));
        else
            QVX_TRY(steps.check("other", true));
        return 1;
    };
    Steps guarded;
    Result<int> refused = run(guarded, true);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "guarded refused");
    Steps other;
    Result<int> passed = run(other, false);
    ASSERT_TRUE(passed);
    EXPECT_EQ(other.ran, std::vector<std::string>{"other"});
}

// Two values one after the other in one block, the first moved out of its Result (a unique_ptr
// cannot be copied), the second assigned to a member.
Result<int> sum_of(Steps& steps, bool first, bool second)
{
    struct Pair {
        std::unique_ptr<int> left;
        std::unique_ptr<int> right;
    } pair;
    QVX_TRY_ASSIGN(std::unique_ptr<int> left, steps.make("left", 2, first));
    QVX_TRY_ASSIGN(pair.right, steps.make("right", 40, second));
    pair.left = std::move(left);
    return *pair.left + *pair.right;
}

TEST(ResultTryAssign, MovesTheValueIntoItsTargetOrCarriesTheFailureUp)
{
    Steps both;
    Result<int> sum = sum_of(both, true, true);
    ASSERT_TRUE(sum);
    EXPECT_EQ(sum.value(), 42);

    Steps refused_first;
    Result<int> first = sum_of(refused_first, false, true);
    ASSERT_FALSE(first);
    EXPECT_EQ(first.error(), "left refused");
    EXPECT_EQ(refused_first.ran, std::vector<std::string>{"left"});

    Steps refused_second;
    Result<int> second = sum_of(refused_second, true, false);
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error(), "right refused");
    EXPECT_EQ(refused_second.ran, (std::vector<std::string>{"left", "right"}));
}

}
}
