/*
 * Makes a reply that finishes a scheme request exactly once: every copy of the reply shares one
 * PendingRequest, whose destructor abandons the request if no answer came first.
 */
#include "platform/scheme_reply.h"

#include <atomic>
#include <memory>

namespace qvx {
namespace {

class PendingRequest {
public:
    PendingRequest(std::function<void(SchemeResponse)> finish, std::function<void()> abandon)
        : m_finish(std::move(finish)), m_abandon(std::move(abandon))
    {
    }
    ~PendingRequest()
    {
        if (!m_finished.exchange(true))
            m_abandon();
    }
    PendingRequest(const PendingRequest&) = delete;
    PendingRequest& operator=(const PendingRequest&) = delete;

    void answer(SchemeResponse response)
    {
        // Only the first answer sets the flag; a later answer from any thread, or the destructor,
        // then does nothing.
        if (!m_finished.exchange(true))
            m_finish(std::move(response));
    }

private:
    std::function<void(SchemeResponse)> m_finish;
    std::function<void()> m_abandon;
    std::atomic<bool> m_finished{false};
};

}

SchemeReply make_scheme_reply(std::function<void(SchemeResponse)> finish, std::function<void()> abandon)
{
    auto pending = std::make_shared<PendingRequest>(std::move(finish), std::move(abandon));
    return [pending](SchemeResponse response) { pending->answer(std::move(response)); };
}

}
