/*
 * Owns one descriptor at a time; moves pass it on through release, and a close on destruction or
 * reassignment restores errno afterwards.
 */
#include "base/unique_fd.h"

#include <unistd.h>

#include <cerrno>

namespace qvx {
namespace {

void close_keeping_errno(int fd)
{
    int saved = errno;
    ::close(fd);
    errno = saved;
}

}

UniqueFd::~UniqueFd()
{
    if (m_fd >= 0)
        close_keeping_errno(m_fd);
}

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept
{
    // Self-assignment would otherwise close the descriptor it keeps.
    if (this != &other) {
        if (m_fd >= 0)
            close_keeping_errno(m_fd);
        m_fd = other.release();
    }
    return *this;
}

int UniqueFd::release()
{
    int fd = m_fd;
    m_fd = -1;
    return fd;
}

int UniqueFd::close_now()
{
    return ::close(release());
}

}
