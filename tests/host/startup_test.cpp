#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>

#include "app/app_context.h"
#include "app/application.h"
#include "app/run_application.h"
#include "app/single_instance.h"
#include "base/folder_lock.h"
#include "fake_platform.h"
#include "platform/gtk/gtk_platform.h"
#include "test_support.h"

#include <gio/gio.h>

namespace qvx {
namespace {

std::string product_with_version(const std::string& version)
{
    std::string product = testing::source_file("config/product.json");
    std::string field = "\"version\": \"0.1.0\"";
    product.replace(product.find(field), field.size(), "\"version\": \"" + version + "\"");
    return product;
}

TEST(AppContext, BuildsFromTheRepositorysSettings)
{
    std::string product = testing::source_file("config/product.json");
    std::string permissions = testing::source_file("config/permissions.json");
    Result<AppContext> context = build_app_context({}, {product, permissions, {}});
    ASSERT_TRUE(context.ok()) << context.error();
    const AppContext& built = context.value();
    EXPECT_EQ(built.config.product_name, "tarvo-computer-app");
    EXPECT_EQ(built.config.identifier, "QVX");
    ASSERT_EQ(built.config.windows.size(), 1u);
    EXPECT_EQ(built.config.windows[0].label, "main");
    EXPECT_EQ(built.config.windows[0].title, "tarvo-computer-app");
    EXPECT_EQ(built.config.windows[0].width, 800.0);
    EXPECT_EQ(built.config.windows[0].height, 600.0);
    EXPECT_FALSE(built.config.windows[0].center);
    EXPECT_EQ(built.package.version.minor, 1u);
    EXPECT_EQ(built.config.package_icons.size(), 5u);
}

TEST(AppContext, RefusesVersionsThatAreNotSemantic)
{
    std::string permissions = testing::source_file("config/permissions.json");
    for (const char* version : {"0.1", "1", "01.2.3", "1.2.3-", "1.2.x", ""}) {
        std::string product = product_with_version(version);
        EXPECT_FALSE(build_app_context({}, {product, permissions, {}}).ok()) << version;
    }
    for (const char* version : {"0.1.0", "1.2.3-beta.1", "1.2.3+build.5"}) {
        std::string product = product_with_version(version);
        EXPECT_TRUE(build_app_context({}, {product, permissions, {}}).ok()) << version;
    }
}

std::string product_with_package(const std::string& section)
{
    std::string product = testing::source_file("config/product.json");
    std::size_t start = product.find("\"package\": {");
    std::size_t end = product.find('}', start) + 1;
    product.replace(start, end - start, section);
    return product;
}

// The package section is read once, with the rest of the configuration: a missing section or
// member takes its default, a section of the wrong shape is an error value, never a throw.
TEST(AppContext, ReadsThePackageSectionOnceIntoTheSettings)
{
    std::string permissions = testing::source_file("config/permissions.json");
    struct Case {
        const char* name;
        std::string section;
        bool ok;
        std::string authors;
        std::string build_unit;
    };
    const Case cases[] = {
        {"as in the repository", "\"package\": {\"authors\": \"you\", \"buildUnit\": \"unit\"}", true, "you", "unit"},
        {"no section", "\"packageless\": {}", true, "", "tarvo-computer-app"},
        {"empty section", "\"package\": {}", true, "", "tarvo-computer-app"},
        {"section of the wrong kind", "\"package\": 5", false, "", ""},
        {"member of the wrong kind", "\"package\": {\"authors\": 7}", false, "", ""},
    };
    for (const Case& test : cases) {
        std::string product = product_with_package(test.section);
        Result<AppContext> context = build_app_context({}, {product, permissions, {}});
        ASSERT_EQ(context.ok(), test.ok) << test.name;
        if (!test.ok)
            continue;
        EXPECT_EQ(context.value().package.authors, test.authors) << test.name;
        EXPECT_EQ(context.value().package.build_unit, test.build_unit) << test.name;
    }
}

TEST(AppFolders, NameTheFoldersByTheIdentifierAlone)
{
    AppFolders folders = AppFolders::from_known_folders("/r", "/l", "/h", "QVX");
    EXPECT_EQ(folders.app_data, "/r/QVX");
    EXPECT_EQ(folders.app_config, "/r/QVX");
    EXPECT_EQ(folders.app_local_data, "/l/QVX");
    EXPECT_EQ(folders.app_cache, "/l/QVX");
}

TEST(BuiltinGroups, FollowTheServicesInTheirOrder)
{
    EXPECT_EQ(builtin_command_groups(),
              (std::vector<std::string>{"path", "event", "window", "webview", "app", "resources", "image",
                                        "menu", "channel"}));
}

// The start-up stops end the process, so each runs in a child of its own; the host has
// threads, so the child starts afresh rather than forking mid-run.
class StartupStopDeathTest : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};
TEST_F(StartupStopDeathTest, AContextThatCannotBeBuiltStopsWith101)
{
    static std::string product = product_with_version("0.1");
    static std::string permissions = testing::source_file("config/permissions.json");
    EXPECT_EXIT(run_host({GtkPlatform::known_folders(), GtkPlatform::factory(), {product, permissions, {}},
                          [] { return PageAssetTable{}; }}),
                ::testing::ExitedWithCode(kStartupStopStatus),
                "invalid version \"0.1\".*\nthe generated application context failed during its creation");
}

// A web view state folder planted as a link, or open to others' writes, stops the start
// before the display is even looked for, and nothing is made through it.
// Starts the host as it would start with no display, its folders under `home`: whatever it
// checks before it looks for a display is checked, and then it stops.
void run_host_without_display(const std::filesystem::path& home)
{
    static std::string product = testing::source_file("config/product.json");
    static std::string permissions = testing::source_file("config/permissions.json");
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    setenv("XDG_STATE_HOME", (home / "state").c_str(), 1);
    run_host({GtkPlatform::known_folders(), GtkPlatform::factory(), {product, permissions, {}},
              [] { return PageAssetTable{}; }});
}

TEST_F(StartupStopDeathTest, APlantedWebViewFolderStopsWith101AndSaysWhatToFix)
{
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path& folder, const std::filesystem::path& elsewhere)> plant;
        std::string says;
    };
    const Case cases[] = {
        {"link",
         [](const std::filesystem::path& folder, const std::filesystem::path& elsewhere) {
             std::filesystem::create_directories(elsewhere);
             std::filesystem::create_directory_symlink(elsewhere, folder);
         },
         " is a symbolic link: .* remove the link .*and start again"},
        {"writable-by-all",
         [](const std::filesystem::path& folder, const std::filesystem::path&) {
             std::filesystem::create_directories(folder);
             std::filesystem::permissions(folder, std::filesystem::perms::all);
         },
         " may be written by other users \\(mode 0777\\).*chmod 700.*and start again"},
        {"web-storage-link",
         [](const std::filesystem::path& folder, const std::filesystem::path& elsewhere) {
             std::filesystem::create_directories(folder);
             std::filesystem::permissions(folder, std::filesystem::perms::owner_all,
                                          std::filesystem::perm_options::replace);
             std::filesystem::create_directories(elsewhere);
             std::filesystem::create_directory_symlink(elsewhere, folder / "webview");
         },
         "/webview is a symbolic link"},
    };
    for (const Case& c : cases) {
        // The child that runs the start begins the test afresh: the folder is named the same
        // for it, and planted afresh, so that what the start did is seen here afterwards.
        const std::filesystem::path home = std::filesystem::temp_directory_path() /
                                           ("qvx-planted-state-" + std::to_string(::getuid()) + "-" + c.name);
        std::filesystem::remove_all(home);
        const std::filesystem::path folder = home / "state/QVX";
        const std::filesystem::path elsewhere = home / "elsewhere";
        std::filesystem::create_directories(home / "state");
        c.plant(folder, elsewhere);
        EXPECT_EXIT(run_host_without_display(home), ::testing::ExitedWithCode(kStartupStopStatus),
            "error while running the application: the web view's state folder " + folder.string() + c.says)
            << c.name;
        EXPECT_FALSE(std::filesystem::exists(home / "data")) << c.name;
        if (std::filesystem::exists(elsewhere)) {
            EXPECT_TRUE(std::filesystem::is_empty(elsewhere)) << c.name << ": something was made through the link";
        }
        std::filesystem::remove_all(home);
    }
}

TEST_F(StartupStopDeathTest, NoDisplayStopsWith101AndSaysWhy)
{
    testing::TempFolder home;
    EXPECT_EXIT(run_host_without_display(home.path()), ::testing::ExitedWithCode(kStartupStopStatus), "error while running the application: no display");
}

TEST(SingleInstance, EachDataFolderHasAValidNameOfItsOwnOnTheSessionBus)
{
    const std::string home = instance_id_for("/home/asha/.local/share/QVX");
    EXPECT_TRUE(g_application_id_is_valid(home.c_str())) << home;
    EXPECT_EQ(instance_id_for("/home/asha/.local/share/QVX"), home);
    EXPECT_EQ(instance_id_for("/home/asha/.local/share/./QVX"), home) << "the same folder, written otherwise";
    for (const char* other : {"/home/bilal/.local/share/QVX", "/media/stick/QVX", "/home/asha/.local/share/QVY"})
        EXPECT_NE(instance_id_for(other), home) << other;
}

// A start on a data folder that a running program holds opens nothing on it: it ends with 0
// once that program was reached, and with 101, a message box and a line on standard error
// when it was not.
TEST_F(StartupStopDeathTest, AStartOnAHeldDataFolderHandsOverOrStopsAndOpensNoDatabase)
{
    static std::string product = testing::source_file("config/product.json");
    static std::string permissions = testing::source_file("config/permissions.json");
    // The start runs in a child that begins the test afresh: the folder is named the same for
    // it, and only the parent makes it, since a child that made it anew would find no lock.
    static const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("qvx-held-data-folder-" + std::to_string(::getuid()));
    const std::filesystem::path data_folder = root / "data" / "QVX";
    if (!getenv("QVX_HELD_FOLDER_CHILD")) {
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(data_folder);
        std::filesystem::permissions(data_folder, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace);
    }
    setenv("QVX_HELD_FOLDER_CHILD", "1", 1);
    // Held here as the running program holds it; the child's own try finds it taken.
    Result<std::optional<FolderLock>> held = FolderLock::acquire(data_folder, kInstanceLockName);
    ASSERT_TRUE(held.ok()) << held.error();

    auto start = [&](bool running_program_answers) {
        SecondStart second_start{
            [&](const std::string& instance_id) {
                return running_program_answers && instance_id == instance_id_for(data_folder);
            },
            [&](const MessageDialogRequest& request) {
                std::ofstream(root / "message-box") << request.title << "\n" << request.message;
            }};
        run_host({testing::FakePlatform::known_folders(root),
                  testing::FakePlatform::handing_over(
                      std::make_unique<testing::FakePlatform>(std::make_shared<testing::FakePlatform::Requests>())),
                  {product, permissions, {}}, [] { return PageAssetTable{}; }, second_start});
    };

    const std::string message = already_running_message("tarvo-computer-app", data_folder);
    EXPECT_EQ(message, "tarvo-computer-app is already open on the data folder " + data_folder.string() +
                           ", and only one program at a time may use its database. Use the window that is open, or "
                           "close it and start again.");
    EXPECT_EXIT(start(true), ::testing::ExitedWithCode(0), "its window was brought to the front");
    EXPECT_FALSE(std::filesystem::exists(root / "message-box")) << "a start that reached the program asks nothing";
    EXPECT_EXIT(start(false), ::testing::ExitedWithCode(kStartupStopStatus), "is already open on the data folder");
    std::ifstream box(root / "message-box");
    std::string title, shown;
    std::getline(box, title);
    std::getline(box, shown);
    EXPECT_EQ(title, "tarvo-computer-app");
    EXPECT_EQ(shown, message);
    EXPECT_FALSE(std::filesystem::exists(data_folder / "quelna_production.db"));
    held.value().reset();
    unsetenv("QVX_HELD_FOLDER_CHILD");
    std::filesystem::remove_all(root);
}

}
}
