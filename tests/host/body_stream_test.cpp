/*
 * Tests BodyStream, which reads an input stream's body whole up to a byte limit. The first test
 * feeds in-memory bodies of sizes around the limit. Some cases try a short read first. Each body
 * must come back whole or be refused with a wording that names the limit. The second test feeds an
 * endless socket and checks that the reader gives up instead of waiting for an end.
 */
#include <gtest/gtest.h>

#include <gio/gio.h>
#include <gio/gunixinputstream.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "platform/gtk/body_stream.h"
#include "test_support.h"

namespace qvx {
namespace {

GInputStream* memory_stream(const Bytes& bytes)
{
    // The memory stream takes its own reference on the bytes, so dropping this one leaves the
    // stream as their owner.
    GBytes* data = g_bytes_new(bytes.data(), bytes.size());
    GInputStream* stream = g_memory_input_stream_new_from_bytes(data);
    g_bytes_unref(data);
    return stream;
}

TEST(BodyStream, ReadsABodyWithinItsLimitWholeAndRefusesALongerOne)
{
    // Past the reader's own 64 KiB steps, so that the limit falls inside a step.
    const std::size_t limit = 100'000;
    // Zero, small, the limit itself, one byte over and far over: the refusal must start exactly at
    // limit + 1.
    for (std::size_t size : {std::size_t(0), std::size_t(10), std::size_t(40'000), limit, limit + 1, 3 * limit}) {
        for (bool short_first : {false, true}) {
            Bytes body = testing::byte_pattern(size);
            GInputStream* stream = memory_stream(body);
            BodyStream reader(stream);
            g_object_unref(stream);
            if (short_first) {
                // A failed short read must not lose what it consumed: the full read that follows
                // on the same reader is still compared with the whole body.
                std::optional<Bytes> short_body = reader.read_short(32 * 1024);
                EXPECT_EQ(short_body.has_value(), size <= 32u * 1024) << size;
                if (short_body) {
                    EXPECT_EQ(*short_body, body) << size;
                    continue;
                }
            }
            Result<Bytes> read = reader.read_rest(limit);
            if (size <= limit) {
                ASSERT_TRUE(read) << size << ": " << read.error();
                EXPECT_EQ(read.value(), body) << size;
            } else {
                ASSERT_FALSE(read) << size;
                EXPECT_EQ(read.error(), "it holds more than the 100000 bytes a call may carry") << size;
            }
        }
    }
}

TEST(BodyStream, StopsReadingOnceTheBodyIsFoundLongerThanItsLimit)
{
    // A sender that never stops: a reader that went on to the end would never return.
    int ends[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
    std::atomic<std::size_t> sent{0};
    // The write end is captured by value, so the thread does not read the array after the test has
    // moved on.
    std::thread sender([&sent, fd = ends[1]] {
        Bytes chunk = testing::byte_pattern(4096);
        for (;;) {
            // MSG_NOSIGNAL turns a send to a closed peer into an error instead of a SIGPIPE that
            // would end the whole test process.
            ssize_t written = send(fd, chunk.data(), chunk.size(), MSG_NOSIGNAL);
            if (written <= 0)
                break;
            sent += std::size_t(written);
        }
        close(fd);
    });
    {
        // TRUE hands ends[0] to the stream to close. The inner block ends the reader before join,
        // which would otherwise wait on a sender blocked on a full socket.
        GInputStream* stream = g_unix_input_stream_new(ends[0], TRUE);
        BodyStream reader(stream);
        g_object_unref(stream);
        Result<Bytes> read = reader.read_rest(1 << 20);
        ASSERT_FALSE(read);
        EXPECT_EQ(read.error(), "it holds more than the 1048576 bytes a call may carry");
    }
    // The reader's end is closed with the reader: the sender's next send fails and it stops.
    sender.join();
    // Shows that more than the limit was really offered, so the refusal was about size.
    EXPECT_GT(sent.load(), std::size_t(1) << 20);
}

}
}
