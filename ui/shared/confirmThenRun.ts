import { askConfirmation, showMessage } from "../host";
import { askingOnce } from "./singleFlight";
import { trackWork } from "./workMarks";

type ConfirmedAction = {
  // The OK/Cancel question; nothing happens on Cancel.
  question: string;
  action(): Promise<void>;
  // Shown in a message box when the action fails; the failure itself goes to the console.
  failureMessage: string;
  consoleLabel?: string;
};

// The guarded delete of every list: ask, act only on OK, report a failure in a message box.
// Answers true when the action ran and worked, so the caller reads its list again.
// From the question to the action's end it counts as a save under way (see workMarks), and no
// other question is asked (see askingOnce): a second click meanwhile answers false at once.
export async function confirmThenRun({ question, action, failureMessage, consoleLabel = "Delete Error:" }: ConfirmedAction): Promise<boolean> {
  const ran = await askingOnce(() =>
    trackWork(
      "saving",
      (async () => {
        if (!(await askConfirmation(question))) return false;
        try {
          await action();
          return true;
        } catch (error) {
          console.error(consoleLabel, error);
          showMessage(failureMessage);
          return false;
        }
      })(),
    ),
  );
  return ran === true;
}
