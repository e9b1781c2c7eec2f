#pragma once

namespace qvx {

// A file descriptor closed with its owner. Closing on the way out leaves errno as it was, so a
// failure reported through errno survives the clean-up after it.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : m_fd(fd) {}
    ~UniqueFd();
    UniqueFd(UniqueFd&& other) noexcept : m_fd(other.release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept;
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    // Hands the descriptor over; this owner then holds none.
    int release();
    // Closes now and answers what close() answered (errno set on a failure): a write's last
    // bytes may reach the disk, or fail to, only here.
    int close_now();

private:
    int m_fd = -1;
};

}
