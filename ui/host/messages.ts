import { invoke } from "./invoke";

// A native message box titled with the product name. The view goes on at once: the answer and
// any failure are dropped, so an alert can never break the action that shows it.
export function showMessage(text: unknown): void {
  try {
    invoke("plugin:dialog|message", { message: String(text) }).catch(() => {});
  } catch {
    // Nothing to report to: a message that cannot be shown is simply not shown.
  }
}

// The same box, for a caller that must not show it twice: settles (never rejects) once the box
// is closed.
export function showMessageUntilClosed(text: unknown): Promise<void> {
  try {
    return invoke("plugin:dialog|message", { message: String(text) }).then(
      () => undefined,
      () => undefined,
    );
  } catch {
    return Promise.resolve();
  }
}

// A modal OK/Cancel question. Only OK goes ahead; Cancel, Escape, the close box and a question
// that could not be asked all count as no.
export async function askConfirmation(text: unknown): Promise<boolean> {
  try {
    const answer = await invoke<string>("plugin:dialog|message", {
      message: String(text),
      buttons: "OkCancel",
    });
    return answer === "Ok";
  } catch {
    return false;
  }
}
