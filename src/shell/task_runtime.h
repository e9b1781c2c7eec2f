#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "shell/host_call.h"

namespace qvx {

// The pool of worker threads on which host commands do their work.
class TaskRuntime {
public:
    explicit TaskRuntime(unsigned workers = default_worker_count());
    // Runs every task still queued, then joins the workers.
    ~TaskRuntime();
    TaskRuntime(const TaskRuntime&) = delete;
    TaskRuntime& operator=(const TaskRuntime&) = delete;

    // Runs `task` on a worker. An exception that leaves it is caught there and written to
    // standard error, and the worker goes on with the next task.
    void post(std::function<void()> task);
    // The same for a task that answers a host call through `call`: an exception that leaves the
    // task (an allocation that failed, say) becomes the call's failure answer instead, unless
    // the task answered already. So no call a task takes is left without an answer.
    void post(Responder call, std::function<void()> task);

    static unsigned default_worker_count();

private:
    void work();
    void enqueue(std::function<void()> task, std::optional<Responder> call);

    struct Task {
        std::function<void()> run;
        std::optional<Responder> call;  // answered with the failure of an exception that leaves `run`
    };

    // Guards the queue and `m_stopping`: any thread posts, every worker takes, and an idle
    // worker waits on `m_wake` for the next task.
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<Task> m_tasks;
    bool m_stopping = false;
    std::vector<std::thread> m_workers;
};

}
