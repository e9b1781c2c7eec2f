#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/download_rule.h"
#include "test_support.h"

namespace qvx {
namespace {

constexpr const char* origin = "qvx://localhost";

TEST(DownloadRule, AcceptsOnlyWhatThePageItselfMade)
{
    struct Case {
        const char* uri;
        bool accepted;
        bool made_by_script;  // a file to download, never a document to show
    };
    const Case cases[] = {
        {"blob:qvx://localhost/6f1c2b6e-1111-4bb2-9a0e-0d1f2e3c4b5a", true, true},
        {"data:application/pdf;base64,JVBERi0=", true, true},
        {"qvx://localhost/report.pdf", true, false},
        {"qvx://localhost", true, false},
        // Blobs made by documents of other origins carry those origins.
        {"blob:https://evil.example/6f1c2b6e", false, false},
        {"blob:qvx://localhost.evil/6f1c2b6e", false, false},
        {"blob:qvx://localhost@evil/6f1c2b6e", false, false},
        {"blob:null/6f1c2b6e", false, false},
        {"qvx://localhost:8080/x.pdf", false, false},
        {"qvx-ipc://localhost/plugin%3Afs%7Cread_file", false, false},
        {"https://evil.example/payload.pdf", false, false},
        {"http://localhost/x.pdf", false, false},
        {"file:///etc/passwd", false, false},
        {"BLOB:qvx://localhost/6f1c2b6e", false, false},
        {"", false, false},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(is_page_download(test.uri, origin), test.accepted) << test.uri;
        EXPECT_EQ(is_page_made_file(test.uri, origin), test.made_by_script) << test.uri;
    }
    // Before the window knows its page, nothing is the page's.
    EXPECT_FALSE(is_page_download("blob:qvx://localhost/x", ""));
    EXPECT_FALSE(is_page_download("data:application/pdf;base64,JVBERi0=", ""));
}

// A file the page made, or one the web view cannot show, is saved for the window's own
// document alone; in a frame, where a script can load one without the user, it is refused.
TEST(DownloadRule, SavesAPageMadeFileOnlyForTheWindowsOwnDocument)
{
    struct Case {
        const char* uri;
        bool main_frame;
        bool can_show;
        ResponseVerdict verdict;
    };
    const Case cases[] = {
        {"blob:qvx://localhost/6f1c2b6e", true, true, ResponseVerdict::Download},
        {"blob:qvx://localhost/6f1c2b6e", false, true, ResponseVerdict::Refuse},
        {"blob:qvx://localhost/6f1c2b6e", false, false, ResponseVerdict::Refuse},
        {"data:text/html,<p>shown nowhere</p>", true, true, ResponseVerdict::Download},
        {"data:text/html,<p>shown nowhere</p>", false, true, ResponseVerdict::Refuse},
        {"data:application/octet-stream,x", false, false, ResponseVerdict::Refuse},
        {"qvx://localhost/index.html", true, true, ResponseVerdict::Show},
        {"qvx://localhost/index.html", false, true, ResponseVerdict::Show},
        {"about:blank", false, true, ResponseVerdict::Show},
        // What cannot be shown would be saved by the engine; only the window's own.
        {"qvx://localhost/assets/icons.woff2", true, false, ResponseVerdict::Download},
        {"qvx://localhost/assets/icons.woff2", false, false, ResponseVerdict::Refuse},
        // A blob of another origin is no file of the page's: shown where it may be, as before.
        {"blob:https://evil.example/6f1c2b6e", false, true, ResponseVerdict::Show},
    };
    for (const Case& test : cases)
        EXPECT_EQ(decide_response(test.uri, origin, test.main_frame, test.can_show), test.verdict)
            << test.uri << (test.main_frame ? " (window)" : " (frame)") << (test.can_show ? "" : " (cannot show)");
}

TEST(DownloadRule, MakesTheSuggestedNameSafe)
{
    struct Case {
        std::string suggested;
        std::string safe;
    };
    const Case cases[] = {
        {"Asha Rani_QUELNA_ID.pdf", "Asha Rani_QUELNA_ID.pdf"},
        {"  two  blanks .pdf", "  two  blanks .pdf"},
        {"../../.bashrc", "_._.._.bashrc"},
        {"a/b\\c:d*e?f\"g<h>i|j.pdf", "a_b_c_d_e_f_g_h_i_j.pdf"},
        {std::string("nul\0byte\ttab\nline\x7f.pdf", 22), "nul_byte_tab_line_.pdf"},
        {".hidden.pdf", "_hidden.pdf"},
        {".", "_"},
        {"..", "_."},
        {"", "download"},
        {"नीना_QUELNA_ID.pdf", "नीना_QUELNA_ID.pdf"},
    };
    for (const Case& test : cases)
        EXPECT_EQ(safe_download_name(test.suggested), test.safe) << test.suggested;
}

TEST(DownloadRule, CutsALongNameInsideItsStemAndKeepsWholeLetters)
{
    // 300 two-byte letters and the extension: cut to at most 200 bytes, on a letter's edge.
    std::string stem;
    for (int i = 0; i < 300; ++i)
        stem += "é";
    std::string safe = safe_download_name(stem + ".pdf");
    EXPECT_LE(safe.size(), 200u);
    EXPECT_TRUE(safe.ends_with("é.pdf")) << safe;
    EXPECT_EQ((safe.size() - 4) % 2, 0u) << "a letter was cut in half";

    std::string long_extension = "name." + std::string(250, 'x');
    EXPECT_EQ(safe_download_name(long_extension).size(), 200u);
}

TEST(DownloadRule, NumbersACopyBeforeItsExtensionAndNeverTakesAnExistingName)
{
    testing::TempFolder folder;
    EXPECT_EQ(free_download_path(folder.path(), "card.pdf"), folder / "card.pdf");

    std::ofstream(folder / "card.pdf") << "first";
    EXPECT_EQ(free_download_path(folder.path(), "card.pdf"), folder / "card (1).pdf");
    std::ofstream(folder / "card (1).pdf") << "second";
    std::filesystem::create_directory(folder / "card (2).pdf");
    // A dangling link counts as taken: a file written through it would land elsewhere.
    std::filesystem::create_symlink(folder / "nowhere", folder / "card (3).pdf");
    EXPECT_EQ(free_download_path(folder.path(), "card.pdf"), folder / "card (4).pdf");

    std::ofstream(folder / "notes") << "x";
    EXPECT_EQ(free_download_path(folder.path(), "notes"), folder / "notes (1)");
    std::ofstream(folder / "a.tar.gz") << "x";
    EXPECT_EQ(free_download_path(folder.path(), "a.tar.gz"), folder / "a.tar (1).gz");
    std::ofstream(folder / "_hidden") << "x";
    EXPECT_EQ(free_download_path(folder.path(), "_hidden"), folder / "_hidden (1)");
}

TEST(DownloadRule, GivesUpWhenEveryNumberedNameIsTaken)
{
    testing::TempFolder folder;
    std::ofstream(folder / "full.pdf") << "x";
    for (int number = 1; number <= 9999; ++number)
        std::ofstream(folder / ("full (" + std::to_string(number) + ").pdf")) << "";
    EXPECT_EQ(free_download_path(folder.path(), "full.pdf"), std::filesystem::path());
}

}
}
