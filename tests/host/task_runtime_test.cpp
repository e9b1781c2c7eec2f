#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <new>
#include <stdexcept>
#include <thread>

#include "shell/task_runtime.h"

namespace qvx {
namespace {

using namespace std::chrono_literals;

// The answers one call received, and a way to wait for the first.
struct Answers {
    std::promise<Answer> first;
    std::atomic<int> count{0};

    Responder responder()
    {
        return Responder([this](Answer answer) {
            if (count++ == 0)
                first.set_value(std::move(answer));
        });
    }
};

std::string failure_text(Answers& answers)
{
    std::future<Answer> answer = answers.first.get_future();
    if (answer.wait_for(10s) != std::future_status::ready)
        return "no answer";
    Answer given = answer.get();
    EXPECT_FALSE(given.ok);
    return std::get<Json>(given.value).get<std::string>();
}

TEST(TaskRuntime, AnExceptionThatLeavesACallsTaskBecomesItsFailureAndTheWorkerGoesOn)
{
    // One worker: every task below runs on the same thread, one after another.
    TaskRuntime runtime(1);
    struct Case {
        const char* name;
        std::function<void()> task;
        const char* text;
    };
    const Case cases[] = {
        {"an allocation that failed", [] { throw std::bad_alloc(); }, "the host has not enough memory for this call"},
        {"an error of the host's", [] { throw std::runtime_error("the disk went away"); },
         "the host failed on this call: the disk went away"},
        {"something that is no exception class", [] { throw 42; }, "the host failed on this call"},
    };
    for (const Case& c : cases) {
        Answers answers;
        runtime.post(answers.responder(), c.task);
        EXPECT_EQ(failure_text(answers), c.text) << c.name;
        EXPECT_EQ(answers.count, 1) << c.name;
    }

    // A task that answered before it threw keeps its answer, and the call gets no second one.
    Answers answered;
    Responder responder = answered.responder();
    runtime.post(responder, [responder] {
        responder.resolve("done");
        throw std::bad_alloc();
    });
    std::future<Answer> kept = answered.first.get_future();
    ASSERT_EQ(kept.wait_for(10s), std::future_status::ready);
    EXPECT_TRUE(kept.get().ok);

    // A task for no call that throws is written down, and the same worker takes the next task.
    ::testing::internal::CaptureStderr();
    std::promise<std::thread::id> first_thread, next_thread;
    runtime.post([&first_thread] {
        first_thread.set_value(std::this_thread::get_id());
        throw std::runtime_error("lost its way");
    });
    runtime.post([&next_thread] { next_thread.set_value(std::this_thread::get_id()); });
    std::future<std::thread::id> next = next_thread.get_future();
    ASSERT_EQ(next.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(next.get(), first_thread.get_future().get());
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "host: a task failed: lost its way\n");
    EXPECT_EQ(answered.count, 1);
}

}
}
