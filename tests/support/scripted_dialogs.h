#pragma once

#include <filesystem>
#include <memory>

#include "platform/dialog_layer.h"

namespace qvx {

class GtkPlatform;

// The test executable's dialogs. WebDriver cannot reach native dialogs, so a test answers them
// through files under the run's test folder (`$XDG_STATE_HOME/qvx-test`):
// - every request is appended, as one JSON object a line, to `dialog-requests.jsonl`:
//   {"kind":"open"|"save","title","filters":[{"name","extensions"}],"defaultPath","multiple","directory"}
//   {"kind":"message","title","message","level":"info"|"warning"|"error","buttons":[{"answer","label"}]}
// - answers are files `dialog-answers/*.json` holding {"answer": value}, taken in name order, one
//   per request, and removed when used. A file dialog takes a path, a list of paths or null
//   (cancelled); a message takes the pressed button's answer ("Ok", "Cancel", a label) or
//   null ("Cancel"). A request without a queued answer waits for one, like an open dialog
//   waits for the user.
// When the file `real-dialogs` exists in the test folder at start-up, GTK's own dialogs are
// shown instead, for the tests that answer them with key presses.
std::unique_ptr<DialogLayer> make_test_dialogs(GtkPlatform& platform);

std::filesystem::path test_state_folder();

// A message box shown with no window, by a start that stops: logged as a request like the
// others, and answered at once, since the process ends right after it.
void record_message_alone(const MessageDialogRequest& request);

}
