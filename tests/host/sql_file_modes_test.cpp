#include <sys/stat.h>

#include "sql_test_support.h"

namespace qvx {
namespace {

mode_t permission_bits(const std::filesystem::path& path)
{
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

// Sets the umask for one test and puts the earlier one back.
class UmaskFor {
public:
    explicit UmaskFor(mode_t mask) : m_previous(::umask(mask)) {}
    ~UmaskFor() { ::umask(m_previous); }
    UmaskFor(const UmaskFor&) = delete;
    UmaskFor& operator=(const UmaskFor&) = delete;

private:
    mode_t m_previous;
};

// Under the usual umask other users could read a created database; the host keeps it theirs
// alone, whatever the umask leaves open.
TEST(SqlFileModes, TheCreatedDataFolderAndDatabaseFilesAreTheUsersAlone)
{
    UmaskFor usual(022);
    testing::SqlHarness sql;
    sql.load();
    sql.execute("CREATE TABLE IF NOT EXISTS notes (id INTEGER PRIMARY KEY, text TEXT)");
    sql.execute("INSERT INTO notes (text) VALUES ('written while the log is open')");

    EXPECT_EQ(permission_bits(sql.folder()), 0700u);
    std::filesystem::path database = sql.database_file();
    for (const char* suffix : {"", "-wal", "-shm"}) {
        std::filesystem::path file = database.string() + suffix;
        ASSERT_TRUE(std::filesystem::exists(file)) << file;
        EXPECT_EQ(permission_bits(file), 0600u) << file;
    }
}

TEST(SqlFileModes, AnExistingFolderAndDatabaseKeepTheirModes)
{
    UmaskFor usual(022);
    testing::SqlHarness sql;
    std::filesystem::create_directories(sql.folder());
    ::chmod(sql.folder().c_str(), 0750);
    testing::write_text(sql.database_file(), "");
    ::chmod(sql.database_file().c_str(), 0640);
    sql.load();
    EXPECT_EQ(permission_bits(sql.folder()), 0750u);
    EXPECT_EQ(permission_bits(sql.database_file()), 0640u);
}

}
}
