#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>

#include "fs/whole_file.h"
#include "test_support.h"

namespace qvx {
namespace {

namespace fs = std::filesystem;

CheckedFile checked(const fs::path& path)
{
    return CheckedFile{path, fs::weakly_canonical(path)};
}

Bytes bytes_of(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

std::vector<std::string> names_in(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

mode_t permission_bits(const fs::path& path)
{
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

// A full disk, as far as this process can tell: every file it writes stops growing at the
// limit and the write fails with EFBIG. SIGXFSZ would end the process instead, so it is
// ignored for as long as the limit stands.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_previous);
        m_previous_handler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limited = m_previous;
        limited.rlim_cur = bytes;
        EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_previous_handler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    struct rlimit m_previous {};
    void (*m_previous_handler)(int) = nullptr;
};

TEST(ReplaceWholeFile, KeepsTheOldContentWhenTheDiskFillsPartWay)
{
    testing::TempFolder root;
    fs::path target = root / "quelna_production.db";
    std::string old_content(20000, 'o');
    testing::write_text(target, old_content);
    fs::path fresh = root / "fresh.db";

    Bytes larger(64 * 1024, std::uint8_t('n'));
    Result<void> replaced = [&] {
        FileSizeLimit limit(8 * 1024);
        return write_whole_file(checked(target), larger, WriteOptions{});
    }();
    ASSERT_FALSE(replaced.ok());
    EXPECT_EQ(replaced.error(), "failed to write bytes to file at path: " + target.string() +
                                    " with error: File too large (os error 27)");
    EXPECT_EQ(testing::read_text(target), old_content);

    // A file that did not exist is not left behind half written either.
    Result<void> created = [&] {
        FileSizeLimit limit(8 * 1024);
        return write_whole_file(checked(fresh), larger, WriteOptions{});
    }();
    EXPECT_FALSE(created.ok());
    EXPECT_FALSE(fs::exists(fresh));

    EXPECT_EQ(names_in(root.path()), std::vector<std::string>{"quelna_production.db"}) << "a temporary file stayed";

    // With room again the same write goes through whole.
    ASSERT_TRUE(write_whole_file(checked(target), larger, WriteOptions{}).ok());
    EXPECT_EQ(testing::read_text(target), std::string(larger.begin(), larger.end()));
    EXPECT_EQ(names_in(root.path()), std::vector<std::string>{"quelna_production.db"});
}

TEST(ReplaceWholeFile, KeepsThePermissionBitsOfTheReplacedFile)
{
    struct Case {
        const char* name;
        mode_t bits;
        mode_t umask;
    };
    // The umask narrows files that are created, never one that is replaced.
    const Case cases[] = {
        {"private", 0600, 022},
        {"group-readable", 0640, 077},
        {"shared", 0664, 077},
        {"executable", 0750, 022},
    };
    testing::TempFolder root;
    for (const Case& c : cases) {
        fs::path target = root / c.name;
        testing::write_text(target, "earlier content that is longer");
        ASSERT_EQ(::chmod(target.c_str(), c.bits), 0);
        mode_t previous = ::umask(c.umask);
        Result<void> written = write_whole_file(checked(target), bytes_of("new"), WriteOptions{});
        ::umask(previous);
        ASSERT_TRUE(written.ok()) << c.name << ": " << written.error();
        EXPECT_EQ(testing::read_text(target), "new") << c.name;
        EXPECT_EQ(permission_bits(target), c.bits) << c.name;
    }
}

TEST(ReplaceWholeFile, ReplacesTheFileALinkNamesAndKeepsTheLink)
{
    testing::TempFolder root;
    fs::path real = root / "data/real.db";
    testing::write_text(real, "old");
    ASSERT_EQ(::chmod(real.c_str(), 0640), 0);
    fs::path link = root / "link.db";
    fs::create_symlink(real, link);

    ASSERT_TRUE(write_whole_file(checked(link), bytes_of("new content"), WriteOptions{}).ok());
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(testing::read_text(real), "new content");
    EXPECT_EQ(permission_bits(real), mode_t(0640));
    EXPECT_EQ(names_in(root / "data"), std::vector<std::string>{"real.db"});
}

TEST(ReplaceWholeFile, CreateNewNeverReplacesAFileAndCreateFalseNeverCreatesOne)
{
    testing::TempFolder root;
    fs::path existing = root / "kept.txt";
    testing::write_text(existing, "kept");
    WriteOptions create_new;
    create_new.create_new = true;
    Result<void> refused = write_whole_file(checked(existing), bytes_of("x"), create_new);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(),
              "failed to open file at path: " + existing.string() + " with error: File exists (os error 17)");
    EXPECT_EQ(testing::read_text(existing), "kept");

    ASSERT_TRUE(write_whole_file(checked(root / "made.txt"), bytes_of("made"), create_new).ok());
    EXPECT_EQ(testing::read_text(root / "made.txt"), "made");

    WriteOptions no_create;
    no_create.create = false;
    EXPECT_FALSE(write_whole_file(checked(root / "missing.txt"), bytes_of("x"), no_create).ok());
    EXPECT_TRUE(write_whole_file(checked(existing), bytes_of("changed"), no_create).ok());
    EXPECT_EQ(testing::read_text(existing), "changed");
    EXPECT_EQ(names_in(root.path()), (std::vector<std::string>{"kept.txt", "made.txt"}));
}

TEST(ReplaceWholeFile, AppendStillWritesOntoTheEndInPlace)
{
    testing::TempFolder root;
    fs::path log = root / "log.txt";
    testing::write_text(log, "one,");
    WriteOptions append;
    append.append = true;
    ASSERT_TRUE(write_whole_file(checked(log), bytes_of("two"), append).ok());
    EXPECT_EQ(testing::read_text(log), "one,two");
}

}
}
