/*
 * Tests UnfinishedWrites, which keeps a record file of the folders where writes are under way so
 * that a later start can delete the temporary files a killed run left in them. begin() adds a
 * folder to the record and returns 0 or an errno value, and end() takes it out once the last write
 * begun there has ended. remove_leftovers_of_earlier_runs() deletes leftovers in recorded folders
 * that exist and keeps recording those that are absent. Once nothing is recorded, the record file
 * itself is gone.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "fs/unfinished_writes.h"
#include "test_support.h"

namespace qvx {
namespace {

namespace fs = std::filesystem;

using Folders = std::vector<fs::path>;

// What a killed write under a temporary name leaves beside its target.
const char* const kLeftover = ".TarvoComputer_Backup_2026-03-14.db.0a1b2c3d.tmp";

// The scope holding `killed` closes without end(), as a killed process would, so the record file
// must outlive the object and be read back by the next one.
TEST(UnfinishedWrites, TheNextStartSweepsAFolderAKilledRunWasWritingIn)
{
    testing::TempFolder root;
    fs::path record = root / "data/QVX/unfinished-writes";
    fs::path stick = root / "stick";
    fs::create_directories(stick);
    {
        UnfinishedWrites killed(record);
        ASSERT_EQ(killed.begin(stick), 0);
        EXPECT_EQ(killed.recorded(), Folders{stick});
        struct stat info {};
        ASSERT_EQ(::stat(record.c_str(), &info), 0);
        // Only the permission bits are compared: the record is readable and writable by its owner
        // alone.
        EXPECT_EQ(info.st_mode & 07777, mode_t(0600));
        // The run dies here: no end() for it.
    }
    testing::write_text(stick / kLeftover, "half a backup");
    testing::write_text(stick / "TarvoComputer_Backup_2026-03-14.db", "an older backup");
    // The same name without the leading dot is not the program's leftover, so the sweep must leave
    // it and the finished backup untouched.
    testing::write_text(stick / "TarvoComputer_Backup_2026-03-14.db.0a1b2c3d.tmp", "not the program's");

    UnfinishedWrites next(record);
    next.remove_leftovers_of_earlier_runs();
    EXPECT_FALSE(fs::exists(stick / kLeftover));
    EXPECT_EQ(testing::read_text(stick / "TarvoComputer_Backup_2026-03-14.db"), "an older backup");
    EXPECT_EQ(testing::read_text(stick / "TarvoComputer_Backup_2026-03-14.db.0a1b2c3d.tmp"), "not the program's");
    EXPECT_TRUE(next.recorded().empty());
    // With every recorded folder swept, the record file is deleted rather than left empty.
    EXPECT_FALSE(fs::exists(record));
}

TEST(UnfinishedWrites, AFolderThatIsNotThereStaysRecordedUntilItIsBack)
{
    testing::TempFolder root;
    fs::path record = root / "data/QVX/unfinished-writes";
    fs::path stick = root / "media/STICK";
    fs::create_directories(stick);
    {
        UnfinishedWrites killed(record);
        ASSERT_EQ(killed.begin(stick), 0);
    }
    testing::write_text(stick / kLeftover, "half a backup");
    // Renaming the parent away makes the recorded path absent, as an unplugged stick would.
    fs::rename(root / "media", root / "unplugged");

    {
        UnfinishedWrites without_the_stick(record);
        without_the_stick.remove_leftovers_of_earlier_runs();
        EXPECT_EQ(without_the_stick.recorded(), Folders{stick});
        // A write there meanwhile ends without dropping what the earlier run left to sweep.
        fs::create_directories(stick);
        // This begin() and end() pair must not count as the earlier run's entry ending: the folder
        // still owes a sweep, so it stays recorded.
        ASSERT_EQ(without_the_stick.begin(stick), 0);
        without_the_stick.end(stick);
        EXPECT_EQ(without_the_stick.recorded(), Folders{stick});
        // The folder made for this write is removed again so the path is absent for the next
        // object.
        fs::remove(stick);
    }
    {
        // The service's own record, made before the start swept, keeps what the sweep kept.
        UnfinishedWrites service(record);
        ASSERT_EQ(service.begin(root / "elsewhere"), 0);
        // The record read at construction still holds the folder the sweep kept, so a new begin()
        // adds to it instead of replacing it.
        EXPECT_EQ(service.recorded(), (Folders{root / "elsewhere", stick}));
        service.end(root / "elsewhere");
        EXPECT_EQ(service.recorded(), Folders{stick});
    }

    // The empty media folder left by the create_directories call above is removed so the rename
    // can put the original back.
    fs::remove(root / "media");
    fs::rename(root / "unplugged", root / "media");
    UnfinishedWrites with_the_stick(record);
    with_the_stick.remove_leftovers_of_earlier_runs();
    EXPECT_FALSE(fs::exists(stick / kLeftover));
    EXPECT_TRUE(with_the_stick.recorded().empty());
}

// Writes are counted per folder: two begin(first) calls need two end(first) calls before the
// folder leaves the record.
TEST(UnfinishedWrites, AFolderIsRecordedWhileAnyWriteInItLasts)
{
    testing::TempFolder root;
    fs::path record = root / "data/QVX/unfinished-writes";
    fs::path first = root / "first";
    fs::path second = root / "second";
    UnfinishedWrites writes(record);
    ASSERT_EQ(writes.begin(first), 0);
    ASSERT_EQ(writes.begin(first), 0);
    ASSERT_EQ(writes.begin(second), 0);
    EXPECT_EQ(writes.recorded(), (Folders{first, second}));
    writes.end(first);
    EXPECT_EQ(writes.recorded(), (Folders{first, second}));
    writes.end(first);
    EXPECT_EQ(writes.recorded(), Folders{second});
    writes.end(second);
    EXPECT_TRUE(writes.recorded().empty());
    // Ending the last write removes the record file.
    EXPECT_FALSE(fs::exists(record));
}

TEST(UnfinishedWrites, ARecordThatCannotBeWrittenStopsTheWrite)
{
    testing::TempFolder root;
    // The data folder's place is taken by a file: no record can be kept there.
    testing::write_text(root / "data", "a file");
    // The record's folder would have to be made inside a regular file, so begin() fails with
    // ENOTDIR and records nothing.
    UnfinishedWrites writes(root / "data/unfinished-writes");
    EXPECT_EQ(writes.begin(root / "stick"), ENOTDIR);
    EXPECT_TRUE(writes.recorded().empty());
}

}
}
