#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "base/unique_fd.h"

namespace qvx {
namespace {

bool is_open(int fd)
{
    return ::fcntl(fd, F_GETFD) != -1;
}

TEST(UniqueFd, ClosesWithItsOwnerAndHandsOverOnAMove)
{
    int raw = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(raw, 0);
    {
        UniqueFd first(raw);
        UniqueFd second(std::move(first));
        EXPECT_FALSE(first.valid());
        EXPECT_EQ(second.get(), raw);
        UniqueFd third;
        third = std::move(second);
        EXPECT_TRUE(is_open(raw));
    }
    EXPECT_FALSE(is_open(raw));

    int kept = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    { EXPECT_EQ(UniqueFd(kept).release(), kept); }
    EXPECT_TRUE(is_open(kept));
    ::close(kept);
}

// The clean-up after a failed call must not replace the errno that the failure is reported by.
TEST(UniqueFd, ClosingOnTheWayOutKeepsErrno)
{
    {
        UniqueFd fd(::open("/dev/null", O_RDONLY | O_CLOEXEC));
        ASSERT_TRUE(fd.valid());
        errno = ENOSPC;
    }
    EXPECT_EQ(errno, ENOSPC);

    UniqueFd fd(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    int raw = fd.get();
    EXPECT_EQ(fd.close_now(), 0);
    EXPECT_FALSE(fd.valid());
    EXPECT_FALSE(is_open(raw));
    // Nothing held: the close fails as close() of no descriptor does.
    EXPECT_EQ(fd.close_now(), -1);
    EXPECT_EQ(errno, EBADF);
}

}
}
