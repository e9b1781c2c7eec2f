#pragma once

#include <filesystem>
#include <mutex>
#include <set>
#include <vector>

namespace qvx {

// The folders outside the program's own in which a write is under way under a temporary name
// (on a file system without unnamed files, such as a FAT stick), kept in a small record in the
// data folder. A run killed during such a write leaves the temporary file where only this
// record says to look: the next start sweeps each recorded folder that is there again, and
// keeps in the record those that are not (a stick that is not plugged in).
class UnfinishedWrites {
public:
    explicit UnfinishedWrites(std::filesystem::path record);
    UnfinishedWrites(const UnfinishedWrites&) = delete;
    UnfinishedWrites& operator=(const UnfinishedWrites&) = delete;

    // Notes `folder` before a temporary name is made there. Answers 0, or the errno of a record
    // that could not be written, in which case no temporary name may be made.
    int begin(const std::filesystem::path& folder);
    // The write in `folder` has ended: its temporary name is gone, renamed or removed.
    void end(const std::filesystem::path& folder);

    // At start, before any write of this run: removes the leftover temporary files of every
    // recorded folder that is there (remove_leftover_temporaries), and forgets those folders.
    void remove_leftovers_of_earlier_runs();

    // The folders the record holds now, for its tests.
    std::vector<std::filesystem::path> recorded() const;

private:
    int save_locked() const;

    const std::filesystem::path m_record;
    mutable std::mutex m_lock;
    std::multiset<std::filesystem::path> m_active;
    // Folders of earlier runs that were not there to be swept, read from the record once.
    std::set<std::filesystem::path> m_kept;
    bool m_read = false;
};

}
