#pragma once

#include <functional>

#include "platform/platform.h"

namespace qvx {

// The reply to one scheme request, finished exactly once: `finish` with the first answer, or
// `abandon` when the last copy of the reply is dropped unanswered (a call the host refuses to
// answer, a service that lost its responder). Without `abandon` such a request would hold the
// web engine's request, its headers and body for the rest of the process. Both may run on any
// thread.
SchemeReply make_scheme_reply(std::function<void(SchemeResponse)> finish, std::function<void()> abandon);

}
