#include "fs/unfinished_writes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "base/new_file.h"
#include "base/private_folder.h"
#include "base/unique_fd.h"

namespace qvx {
namespace {

// The record is read from the program's own private folder; still it is bounded, so that a
// damaged one cannot take the start's memory.
constexpr off_t kLargestRecord = 1 << 20;

// The folders of the record, one after another, each ended by a NUL: a file name may hold any
// other byte.
std::vector<std::filesystem::path> read_record(const std::filesystem::path& record)
{
    UniqueFd fd(::open(record.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    struct stat info {};
    if (!fd.valid() || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > kLargestRecord)
        return {};
    std::string text(std::size_t(info.st_size), '\0');
    std::size_t got = 0;
    while (got < text.size()) {
        ssize_t count = ::read(fd.get(), text.data() + got, text.size() - got);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        got += std::size_t(count);
    }
    text.resize(got);
    std::vector<std::filesystem::path> folders;
    for (std::size_t start = 0, end; (end = text.find('\0', start)) != std::string::npos; start = end + 1) {
        std::filesystem::path folder = text.substr(start, end - start);
        // Only what this class writes: absolute folders.
        if (folder.is_absolute())
            folders.push_back(folder);
    }
    return folders;
}

enum class FolderState { There, Missing, SomethingElse };

FolderState state_of(const std::filesystem::path& path)
{
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0)
        return errno == ENOENT ? FolderState::Missing : FolderState::SomethingElse;
    return S_ISDIR(info.st_mode) ? FolderState::There : FolderState::SomethingElse;
}

}

UnfinishedWrites::UnfinishedWrites(std::filesystem::path record) : m_record(std::move(record)) {}

int UnfinishedWrites::save_locked() const
{
    std::string text;
    std::set<std::filesystem::path> folders(m_kept);
    folders.insert(m_active.begin(), m_active.end());
    for (const std::filesystem::path& folder : folders)
        text += folder.string() + '\0';

    if (!text.empty()) {
        // The data folder is made by the first load; a write may come first.
        std::error_code ignored;
        create_private_folder(m_record.parent_path(), ignored);
    }
    UniqueFd folder(::open(m_record.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder.valid())
        return errno == ENOENT && text.empty() ? 0 : errno;
    std::string name = m_record.filename().string();
    if (text.empty())
        return ::unlinkat(folder.get(), name.c_str(), 0) == 0 || errno == ENOENT ? 0 : errno;
    NewFile file;
    if (int error = file.create(folder.get(), name, 0600); error != 0)
        return error;
    for (std::size_t written = 0; written < text.size();) {
        ssize_t count = ::write(file.fd(), text.data() + written, text.size() - written);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return errno;
        written += std::size_t(count);
    }
    // The record must be on the disk before the temporary name it announces is.
    if (::fsync(file.fd()) != 0)
        return errno;
    if (int error = file.publish_over(name); error != 0)
        return error;
    return ::fsync(folder.get()) == 0 ? 0 : errno;
}

int UnfinishedWrites::begin(const std::filesystem::path& folder)
{
    std::lock_guard guard(m_lock);
    // What the start left in the record (folders that were not there to be swept) stays in it.
    if (!m_read) {
        std::vector<std::filesystem::path> earlier = read_record(m_record);
        m_kept.insert(earlier.begin(), earlier.end());
        m_read = true;
    }
    m_active.insert(folder);
    if (m_active.count(folder) > 1 || m_kept.contains(folder))
        return 0;
    int error = save_locked();
    if (error != 0)
        m_active.erase(m_active.find(folder));
    return error;
}

void UnfinishedWrites::end(const std::filesystem::path& folder)
{
    std::lock_guard guard(m_lock);
    auto found = m_active.find(folder);
    if (found == m_active.end())
        return;
    m_active.erase(found);
    // A record that still names a folder only costs a look there at the next start.
    if (!m_active.contains(folder) && !m_kept.contains(folder))
        (void)save_locked();
}

void UnfinishedWrites::remove_leftovers_of_earlier_runs()
{
    std::lock_guard guard(m_lock);
    std::vector<std::filesystem::path> folders = read_record(m_record);
    m_read = true;
    if (folders.empty() && m_kept.empty())
        return;
    m_kept.clear();
    for (const std::filesystem::path& folder : folders) {
        FolderState state = state_of(folder);
        if (state == FolderState::There)
            remove_leftover_temporaries(folder);
        else if (state == FolderState::Missing)
            m_kept.insert(folder);
    }
    (void)save_locked();
}

std::vector<std::filesystem::path> UnfinishedWrites::recorded() const
{
    std::lock_guard guard(m_lock);
    return read_record(m_record);
}

}
