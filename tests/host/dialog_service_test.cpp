/*
 * Tests how DialogService turns dialog commands into requests and answers. The parsing tests read
 * file-dialog options and message arguments on their own. The fixture wires the service to
 * RecordingDialogs, which stores each request and its callback instead of showing anything. A test
 * then answers as the user by calling the stored callback later. Each answer passes through a
 * Responder that also records the picked-path list at that moment, so a test can check that a path
 * was allowed before the answer went out. The save tests cover adding the default extension and
 * the replace question, which loops back to the dialog.
 */
#include <gtest/gtest.h>

#include "app/app_context.h"
#include "dialog/dialog_arguments.h"
#include "dialog/dialog_service.h"
#include "test_support.h"

namespace qvx {
namespace {

using Button = MessageDialogRequest::Button;

TEST(FileDialogOptions, ReadTheOptionsObject)
{
    Json arguments = Json::parse(R"({"options":{"title":"Restore","filters":[{"name":"Database Files","extensions":["db"]}],
                                      "defaultPath":"/tmp/x.db","multiple":true,"directory":false}})");
    // value() expects success here; each field of the options object lands on the request.
    FileDialogRequest open = parse_file_dialog_options(arguments, FileDialogRequest::Kind::Open).value();
    EXPECT_EQ(open.kind, FileDialogRequest::Kind::Open);
    EXPECT_EQ(open.title, "Restore");
    ASSERT_EQ(open.filters.size(), 1u);
    EXPECT_EQ(open.filters[0].name, "Database Files");
    EXPECT_EQ(open.filters[0].extensions, std::vector<std::string>{"db"});
    EXPECT_EQ(open.default_path, "/tmp/x.db");
    EXPECT_TRUE(open.multiple);

    // The save dialog has no several-files or folder mode.
    FileDialogRequest save = parse_file_dialog_options(arguments, FileDialogRequest::Kind::Save).value();
    // Same arguments as above, yet multiple: true is dropped for a save.
    EXPECT_FALSE(save.multiple);

    // Missing options, null options and an empty object all give the same blank defaults.
    for (Json defaults : {Json::object(), Json{{"options", nullptr}}, Json{{"options", Json::object()}}}) {
        FileDialogRequest plain = parse_file_dialog_options(defaults, FileDialogRequest::Kind::Save).value();
        EXPECT_EQ(plain.title, "");
        EXPECT_TRUE(plain.filters.empty());
        EXPECT_FALSE(plain.multiple);
        EXPECT_FALSE(plain.directory);
    }
}

TEST(FileDialogOptions, RefuseOptionsOfTheWrongShape)
{
    // A non-object options, a non-text title, a filter without extensions, a non-text extension
    // and a non-flag multiple are each refused.
    for (const char* text : {R"({"options":"x"})", R"({"options":{"title":5}})",
                             R"({"options":{"filters":[{"name":"x"}]}})",
                             R"({"options":{"filters":[{"name":"x","extensions":[1]}]}})",
                             R"({"options":{"multiple":"yes"}})"}) {
        Result<FileDialogRequest> parsed = parse_file_dialog_options(Json::parse(text), FileDialogRequest::Kind::Open);
        ASSERT_FALSE(parsed.ok()) << text;
        EXPECT_TRUE(parsed.error().starts_with("invalid args `")) << parsed.error();
    }
}

std::vector<std::string> answers_of(const std::vector<Button>& buttons)
{
    std::vector<std::string> answers;
    // Joining answer and label lets one comparison check both; in the custom sets below they are
    // the same text.
    for (const Button& button : buttons)
        answers.push_back(button.answer + "=" + button.label);
    return answers;
}

TEST(MessageArguments, DefaultToTheProductNameAnInfoIconAndOneOkButton)
{
    MessageDialogRequest request =
        parse_message_arguments(Json{{"message", "✅ Saved"}}, "tarvo-computer-app").value();
    EXPECT_EQ(request.message, "✅ Saved");
    EXPECT_EQ(request.title, "tarvo-computer-app");
    EXPECT_EQ(request.level, MessageDialogRequest::Level::Info);
    EXPECT_EQ(answers_of(request.buttons), std::vector<std::string>{"Ok=OK"});
    EXPECT_EQ(parse_message_arguments(Json{{"message", "m"}, {"title", nullptr}}, "p").value().title, "p");
    EXPECT_EQ(parse_message_arguments(Json{{"message", "m"}, {"title", "Backup"}}, "p").value().title, "Backup");
}

TEST(MessageArguments, ReadTheKindInAnyLetterCase)
{
    using Level = MessageDialogRequest::Level;
    // The kind is matched in any letter case; question and the empty text both fall to Info.
    for (auto [kind, level] : std::vector<std::pair<const char*, Level>>{
             {"warning", Level::Warning}, {"WARNING", Level::Warning}, {"Error", Level::Error},
             {"info", Level::Info}, {"question", Level::Info}, {"", Level::Info}}) {
        EXPECT_EQ(parse_message_arguments(Json{{"message", "m"}, {"kind", kind}}, "p").value().level, level) << kind;
    }
}

TEST(MessageArguments, ReadEveryButtonSet)
{
    struct Case {
        Json buttons;
        std::vector<std::string> answers;
    };
    for (const Case& c : std::vector<Case>{
             {"Ok", {"Ok=OK"}},
             {"OkCancel", {"Ok=OK", "Cancel=Cancel"}},
             {"YesNo", {"Yes=Yes", "No=No"}},
             {"YesNoCancel", {"Yes=Yes", "No=No", "Cancel=Cancel"}},
             {Json{{"OkCustom", "Got it"}}, {"Got it=Got it"}},
             {Json::parse(R"({"OkCancelCustom":["Delete","Keep"]})"), {"Delete=Delete", "Keep=Keep"}},
             {Json::parse(R"({"YesNoCancelCustom":["Save","Discard","Back"]})"),
              {"Save=Save", "Discard=Discard", "Back=Back"}},
         }) {
        Json arguments{{"message", "m"}, {"buttons", c.buttons}};
        EXPECT_EQ(answers_of(parse_message_arguments(arguments, "p").value().buttons), c.answers) << c.buttons.dump();
    }
}

TEST(MessageArguments, RefuseWhatTheyCannotShow)
{
    // Refused: no message, a non-text message, an unknown button name, a custom set with too few
    // labels, an unknown button object and a non-text title.
    for (Json arguments : {Json::object(), Json{{"message", 5}}, Json{{"message", "m"}, {"buttons", "Maybe"}},
                           Json::parse(R"({"message":"m","buttons":{"OkCancelCustom":["only one"]}})"),
                           Json{{"message", "m"}, {"buttons", Json{{"Other", "x"}}}},
                           Json{{"message", "m"}, {"title", 7}}}) {
        Result<MessageDialogRequest> parsed = parse_message_arguments(arguments, "p");
        ASSERT_FALSE(parsed.ok()) << arguments.dump();
        EXPECT_TRUE(parsed.error().starts_with("invalid args `")) << parsed.error();
    }
}

// Takes each request and keeps its answer callback, so a test plays the user.
class RecordingDialogs final : public DialogLayer {
public:
    std::vector<FileDialogRequest> file_requests;
    std::vector<MessageDialogRequest> message_requests;
    // Only the latest callback is kept, so a second request replaces the first one's.
    std::function<void(std::optional<std::vector<std::string>>)> answer_file;
    std::function<void(std::string)> answer_message;

    void show_file_dialog(FileDialogRequest request,
                          std::function<void(std::optional<std::vector<std::string>>)> done) override
    {
        file_requests.push_back(std::move(request));
        answer_file = std::move(done);
    }
    void show_message(MessageDialogRequest request, std::function<void(std::string)> done) override
    {
        message_requests.push_back(std::move(request));
        answer_message = std::move(done);
    }
};

// Reads the product and permission files from the source tree; the dialogs need no page assets.
AppContext context_from_repository()
{
    std::string product = testing::source_file("config/product.json");
    std::string permissions = testing::source_file("config/permissions.json");
    ContextSources sources{};
    sources.product_json = product;
    sources.permissions_json = permissions;
    return build_app_context(PageAssetTable{}, sources).value();
}

class DialogServiceTest : public ::testing::Test {
protected:
    // Members start in declaration order, so the context, layer and path list must stay above
    // m_service, which is built from them.
    AppContext m_context = context_from_repository();
    RecordingDialogs m_dialogs;
    std::shared_ptr<RuntimeAllowedPaths> m_allowed = std::make_shared<RuntimeAllowedPaths>();
    DialogService m_service{m_allowed, m_dialogs, m_context.config.product_name};
    std::vector<Answer> m_answers;
    // What the picked-path list held when each answer went out.
    std::vector<std::vector<std::filesystem::path>> m_allowed_at_answer;

    void call(const std::string& command, Json arguments)
    {
        HostCall host_call;
        // The key carries the dialog prefix, while the bare command name is passed beside it.
        host_call.command_key = "plugin:dialog|" + command;
        host_call.arguments = std::move(arguments);
        // ASSERT_TRUE fails if the service does not take the command. In this void helper it
        // returns only from call, so the test itself goes on.
        ASSERT_TRUE(m_service.handle_command(command, std::move(host_call), Responder([this](Answer answer) {
            // The snapshot is pushed before the answer, so entry i of m_allowed_at_answer pairs
            // with answer i.
            m_allowed_at_answer.push_back(m_allowed->snapshot());
            m_answers.push_back(std::move(answer));
        })));
    }
};

TEST_F(DialogServiceTest, SaveAddsTheDefaultExtensionAndAllowsThePathBeforeAnswering)
{
    call("save", Json::parse(R"({"options":{"title":"Save Backup","defaultPath":"TarvoComputer_Backup_2026-12-16.db",
                                "filters":[{"name":"Database Files","extensions":["db"]}]}})"));
    ASSERT_EQ(m_dialogs.file_requests.size(), 1u);
    EXPECT_EQ(m_dialogs.file_requests[0].kind, FileDialogRequest::Kind::Save);
    EXPECT_EQ(m_dialogs.file_requests[0].title, "Save Backup");
    EXPECT_TRUE(m_answers.empty()) << "answered before the user did";

    // The pick lacks the extension. The answer and the allowed path both carry .db, and the list
    // already holds it when the answer goes out.
    m_dialogs.answer_file(std::vector<std::string>{"/elsewhere/mybackup"});
    ASSERT_EQ(m_answers.size(), 1u);
    EXPECT_EQ(std::get<Json>(m_answers[0].value), "/elsewhere/mybackup.db");
    EXPECT_EQ(m_allowed_at_answer[0], std::vector<std::filesystem::path>{"/elsewhere/mybackup.db"});
}

TEST_F(DialogServiceTest, SaveAsksBeforeTheAddedExtensionReplacesAFile)
{
    testing::TempFolder folder;
    // Only the extended name exists, so the clash appears only once the service has added the
    // extension.
    testing::write_text(folder / "mybackup.db", "the only backup");
    std::string typed = (folder / "mybackup").string();
    std::string named = (folder / "mybackup.db").string();
    std::string folder_name = folder.path().filename().string();
    call("save", Json::parse(R"({"options":{"title":"Save Backup","filters":[{"name":"Database Files","extensions":["db"]}]}})"));
    m_dialogs.answer_file(std::vector<std::string>{typed});

    EXPECT_TRUE(m_answers.empty()) << "answered before the user was asked";
    // Nothing is allowed while the question is open.
    EXPECT_TRUE(m_allowed->snapshot().empty());
    ASSERT_EQ(m_dialogs.message_requests.size(), 1u);
    const MessageDialogRequest& question = m_dialogs.message_requests[0];
    EXPECT_EQ(question.title, "Save Backup");
    EXPECT_EQ(question.message, "A file named “mybackup.db” already exists.  Do you want to replace it?\n\n"
                                "The file already exists in “" + folder_name +
                                    "”.  Replacing it will overwrite its contents.");
    // Cancel comes first and Replace second, and the comparison checks that order.
    EXPECT_EQ(answers_of(question.buttons), (std::vector<std::string>{"Cancel=Cancel", "Replace=Replace"}));

    // Not replacing goes back to the dialog, offering the name that was refused.
    m_dialogs.answer_message("Cancel");
    EXPECT_TRUE(m_answers.empty());
    ASSERT_EQ(m_dialogs.file_requests.size(), 2u);
    EXPECT_EQ(m_dialogs.file_requests[1].kind, FileDialogRequest::Kind::Save);
    EXPECT_EQ(m_dialogs.file_requests[1].title, "Save Backup");
    // The reopened dialog keeps the title and filters and offers the extended name.
    EXPECT_EQ(m_dialogs.file_requests[1].default_path, named);
    EXPECT_EQ(m_dialogs.file_requests[1].filters.size(), 1u);

    // The same name again, now replaced on purpose.
    m_dialogs.answer_file(std::vector<std::string>{typed});
    ASSERT_EQ(m_dialogs.message_requests.size(), 2u);
    // Replace lets the pending save answer with the extended name and allow it.
    m_dialogs.answer_message("Replace");
    ASSERT_EQ(m_answers.size(), 1u);
    EXPECT_EQ(std::get<Json>(m_answers[0].value), named);
    EXPECT_EQ(m_allowed_at_answer[0], std::vector<std::filesystem::path>{named});
    EXPECT_EQ(testing::read_text(folder / "mybackup.db"), "the only backup") << "the dialog touches no file";
}

TEST_F(DialogServiceTest, SaveAsksNothingMoreWhenTheDialogHadTheWholeName)
{
    testing::TempFolder folder;
    testing::write_text(folder / "mybackup.db", "x");
    // Both the bare and the extended name exist, yet neither case below asks.
    testing::write_text(folder / "mybackup", "x");
    Json options = Json::parse(R"({"options":{"filters":[{"name":"Database Files","extensions":["db"]}]}})");
    struct Case {
        std::string chosen;
        std::string answered;
    };
    // GTK asked about a name the user typed whole; a name that gets the extension and names no
    // file yet replaces nothing.
    for (const Case& c : {Case{(folder / "mybackup.db").string(), (folder / "mybackup.db").string()},
                          Case{(folder / "fresh").string(), (folder / "fresh.db").string()}}) {
        // Cleared per case so that index 0 is this case's answer; the snapshots are left to grow.
        m_answers.clear();
        call("save", options);
        m_dialogs.answer_file(std::vector<std::string>{c.chosen});
        ASSERT_EQ(m_answers.size(), 1u) << c.chosen;
        EXPECT_EQ(std::get<Json>(m_answers[0].value), c.answered);
    }
    EXPECT_TRUE(m_dialogs.message_requests.empty());
}

TEST_F(DialogServiceTest, OpenAnswersThePickedPathOrNullWhenCancelled)
{
    call("open", Json::object());
    m_dialogs.answer_file(std::vector<std::string>{"/elsewhere/restore"});
    call("open", Json::object());
    // A cancelled dialog answers null and allows nothing, so only the first pick is in the list.
    m_dialogs.answer_file(std::nullopt);
    ASSERT_EQ(m_answers.size(), 2u);
    // An open dialog names an existing file: nothing is added to its name.
    EXPECT_EQ(std::get<Json>(m_answers[0].value), "/elsewhere/restore");
    EXPECT_EQ(std::get<Json>(m_answers[1].value), nullptr);
    EXPECT_EQ(m_allowed->snapshot(), std::vector<std::filesystem::path>{"/elsewhere/restore"});
}

TEST_F(DialogServiceTest, OpenWithSeveralFilesAnswersAList)
{
    call("open", Json::parse(R"({"options":{"multiple":true}})"));
    m_dialogs.answer_file(std::vector<std::string>{"/a/1.csv", "/a/2.csv"});
    // With multiple set, the answer is a JSON array in the order picked, and every path is
    // allowed.
    EXPECT_EQ(std::get<Json>(m_answers[0].value), Json::parse(R"(["/a/1.csv","/a/2.csv"])"));
    EXPECT_EQ(m_allowed->snapshot().size(), 2u);
}

TEST_F(DialogServiceTest, MessagePassesTheAnswerThrough)
{
    call("message", Json{{"message", "Delete this course?"}, {"buttons", "OkCancel"}});
    ASSERT_EQ(m_dialogs.message_requests.size(), 1u);
    // No title is given, so the product name from the repository config is used.
    EXPECT_EQ(m_dialogs.message_requests[0].title, "tarvo-computer-app");
    m_dialogs.answer_message("Cancel");
    // The chosen button's answer text goes back unchanged.
    EXPECT_EQ(std::get<Json>(m_answers[0].value), "Cancel");
}

TEST_F(DialogServiceTest, RejectsBadArgumentsWithoutShowingAnything)
{
    // Neither call reaches the layer: each refusal is answered at once with ok false.
    call("message", Json::object());
    call("save", Json{{"options", "x"}});
    EXPECT_TRUE(m_dialogs.message_requests.empty());
    EXPECT_TRUE(m_dialogs.file_requests.empty());
    ASSERT_EQ(m_answers.size(), 2u);
    EXPECT_FALSE(m_answers[0].ok);
    EXPECT_FALSE(m_answers[1].ok);
}

}
}
