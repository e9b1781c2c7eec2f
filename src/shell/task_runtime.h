#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace qvx {

// The pool of worker threads on which host commands do their work.
class TaskRuntime {
public:
    explicit TaskRuntime(unsigned workers = default_worker_count());
    // Runs every task still queued, then joins the workers.
    ~TaskRuntime();
    TaskRuntime(const TaskRuntime&) = delete;
    TaskRuntime& operator=(const TaskRuntime&) = delete;

    void post(std::function<void()> task);

    static unsigned default_worker_count();

private:
    void work();

    // Guards the queue and `m_stopping`: any thread posts, every worker takes, and an idle
    // worker waits on `m_wake` for the next task.
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_tasks;
    bool m_stopping = false;
    std::vector<std::thread> m_workers;
};

}
