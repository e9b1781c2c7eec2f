import { afterEach, describe, expect, it, vi } from "vitest";
import { installTestBridge } from "../host/testBridge";
import { confirmThenRun } from "./confirmThenRun";

afterEach(() => vi.restoreAllMocks());

describe("confirmThenRun", () => {
  it.each([
    ["Cancel", false],
    ["Ok", true],
  ])("on %s runs the action only when confirmed", async (answer, runs) => {
    const calls = installTestBridge(async () => answer);
    const action = vi.fn(async () => undefined);
    const done = await confirmThenRun({ question: "Remove Asha?", action, failureMessage: "Database mutation request rejected." });
    expect(done).toBe(runs);
    expect(action).toHaveBeenCalledTimes(runs ? 1 : 0);
    expect(calls).toHaveLength(1);
    expect(calls[0].args).toEqual({ message: "Remove Asha?", buttons: "OkCancel" });
  });

  it("reports a failed action in a message box and answers false", async () => {
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    const calls = installTestBridge(async (call) => ((call.args as { buttons?: string }).buttons ? "Ok" : null));
    const done = await confirmThenRun({
      question: "Remove?",
      action: async () => Promise.reject("error returned from database: (code: 787) FOREIGN KEY constraint failed"),
      failureMessage: "Database mutation request rejected.",
    });
    expect(done).toBe(false);
    expect(calls.map((call) => call.args)).toEqual([
      { message: "Remove?", buttons: "OkCancel" },
      { message: "Database mutation request rejected." },
    ]);
  });

  it("asks once when a second delete is asked for while the question is open", async () => {
    let answer: (text: string) => void = () => {};
    const calls = installTestBridge(() => new Promise((resolve) => (answer = resolve)));
    const action = vi.fn(async () => undefined);
    const ask = () => confirmThenRun({ question: "Remove Asha?", action, failureMessage: "Delete action rejected." });
    const first = ask();
    expect(await ask()).toBe(false);
    answer("Ok");
    expect(await first).toBe(true);
    expect(action).toHaveBeenCalledTimes(1);
    expect(calls).toHaveLength(1);
  });
});
