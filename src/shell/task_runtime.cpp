#include "shell/task_runtime.h"

#include <algorithm>
#include <cstdio>

namespace qvx {

namespace {

// What an exception says of itself.
std::string what_of(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& known) {
        return known.what();
    } catch (...) {
        return "an exception of no standard type";
    }
}

void report_failure(std::exception_ptr error, const std::optional<Responder>& call)
{
    try {
        if (call)
            call->reject(failure_text_of(error));
        else
            std::fprintf(stderr, "host: a task failed: %s\n", what_of(error).c_str());
    } catch (...) {
        // Writing the answer failed too (no memory even for its text): the call's responder,
        // released with the task, lets its request go unanswered, as a dropped call does.
    }
}

}

unsigned TaskRuntime::default_worker_count()
{
    return std::max(4u, std::thread::hardware_concurrency());
}

TaskRuntime::TaskRuntime(unsigned workers)
{
    for (unsigned i = 0; i < workers; ++i)
        m_workers.emplace_back([this] { work(); });
}

TaskRuntime::~TaskRuntime()
{
    {
        std::lock_guard guard(m_lock);
        m_stopping = true;
    }
    m_wake.notify_all();
    for (std::thread& worker : m_workers)
        worker.join();
}

void TaskRuntime::post(std::function<void()> task)
{
    enqueue(std::move(task), std::nullopt);
}

void TaskRuntime::post(Responder call, std::function<void()> task)
{
    enqueue(std::move(task), std::move(call));
}

void TaskRuntime::enqueue(std::function<void()> task, std::optional<Responder> call)
{
    {
        std::lock_guard guard(m_lock);
        m_tasks.push_back({std::move(task), std::move(call)});
    }
    m_wake.notify_one();
}

void TaskRuntime::work()
{
    for (;;) {
        Task task;
        {
            std::unique_lock guard(m_lock);
            m_wake.wait(guard, [this] { return m_stopping || !m_tasks.empty(); });
            if (m_tasks.empty())
                return;
            task = std::move(m_tasks.front());
            m_tasks.pop_front();
        }
        // An exception ends the task, never the worker or the process: the worker is shared by
        // every call, and a body or a file too large for the memory left must cost only the
        // call that asked for it.
        try {
            task.run();
        } catch (...) {
            report_failure(std::current_exception(), task.call);
        }
    }
}

}
