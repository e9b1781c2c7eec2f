#include "shell/task_runtime.h"

#include <algorithm>

namespace qvx {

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
    {
        std::lock_guard guard(m_lock);
        m_tasks.push_back(std::move(task));
    }
    m_wake.notify_one();
}

void TaskRuntime::work()
{
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock guard(m_lock);
            m_wake.wait(guard, [this] { return m_stopping || !m_tasks.empty(); });
            if (m_tasks.empty())
                return;
            task = std::move(m_tasks.front());
            m_tasks.pop_front();
        }
        task();
    }
}

}
