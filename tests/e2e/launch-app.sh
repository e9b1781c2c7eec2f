#!/bin/sh
# Started by WebKitWebDriver in place of the test executable: runs it and keeps its exit status
# beside the run's data folder, so that a test can check how the program ended.
"$QVX_TEST_EXECUTABLE" "$@"
status=$?
echo "$status" > "$QVX_TEST_ROOT/exit-status"
exit "$status"
