import { afterEach, describe, expect, test, vi } from "vitest";
import { installTestBridge, type RecordedCall } from "../../host/testBridge";
import type { DirectoryRow } from "./directoryRows";
import { copyGroupReminder, exportDirectoryCsv } from "./directoryOutputActions";

const owing: DirectoryRow = { id: 1, full_name: "Asha", course: "Tally", total_fee: 500, paid_amount: 0, payment_count: 0 };
const paid: DirectoryRow = { ...owing, id: 2, paid_amount: 500 };

type HostAnswers = Record<string, (call: RecordedCall) => Promise<unknown>>;

// The host's answers by command; a message box answers at once and is not waited for.
function hostAnswering(answers: HostAnswers) {
  return installTestBridge((call) => (answers[call.command] ?? (async () => null))(call));
}

const messagesOf = (calls: RecordedCall[]) =>
  calls.filter((call) => call.command === "plugin:dialog|message").map((call) => (call.args as { message: string }).message);

afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe("the group reminder", () => {
  test.each([
    { name: "a refused write", rows: [owing], refuse: true, message: "❌ Failed to copy to clipboard.", logged: true },
    { name: "no row with dues", rows: [paid], refuse: false, message: "🎉 Awesome! No students have pending dues right now.", logged: false },
    {
      name: "a write that succeeds",
      rows: [owing, paid],
      refuse: false,
      message: "✅ Message copied to clipboard!\n\nYou can now open your WhatsApp class group, right-click, and Paste.",
      logged: false,
    },
  ])("$name", async ({ rows, refuse, message, logged }) => {
    const calls = hostAnswering({});
    const writeText = vi.fn(async () => {
      if (refuse) throw new DOMException("denied", "NotAllowedError");
    });
    vi.stubGlobal("navigator", { clipboard: { writeText } });
    const errors = vi.spyOn(console, "error").mockImplementation(() => {});
    await copyGroupReminder(rows);
    expect(messagesOf(calls)).toEqual([message]);
    expect(errors.mock.calls.map((args) => args[0])).toEqual(logged ? ["Failed to copy:"] : []);
    expect(writeText).toHaveBeenCalledTimes(message.startsWith("🎉") ? 0 : 1);
  });
});

test("a second click while the reminder's message is open copies and tells nothing more", async () => {
  let close: (answer: string) => void = () => {};
  const calls = hostAnswering({ "plugin:dialog|message": () => new Promise((resolve) => (close = resolve)) });
  const writeText = vi.fn(async () => {});
  vi.stubGlobal("navigator", { clipboard: { writeText } });
  const first = copyGroupReminder([owing]);
  await vi.waitFor(() => expect(messagesOf(calls)).toHaveLength(1));
  await copyGroupReminder([owing]);
  close("Ok");
  await first;
  expect(writeText).toHaveBeenCalledTimes(1);
  expect(messagesOf(calls)).toHaveLength(1);
  const again = copyGroupReminder([owing]);
  await vi.waitFor(() => expect(messagesOf(calls)).toHaveLength(2));
  close("Ok");
  await again;
  expect(writeText).toHaveBeenCalledTimes(2);
});

describe("the export", () => {
  test("asks for the file with its default name and filter, and writes the bytes to the chosen path", async () => {
    const calls = hostAnswering({ "plugin:dialog|save": async () => "/home/desk/list.csv" });
    await exportDirectoryCsv([owing]);
    const save = calls.find((call) => call.command === "plugin:dialog|save");
    expect(save?.args).toEqual({ options: { defaultPath: "Student_Directory.csv", filters: [{ name: "Excel (CSV)", extensions: ["csv"] }] } });
    const write = calls.find((call) => call.command === "plugin:fs|write_file");
    expect(write?.options).toMatchObject({ headers: { path: encodeURIComponent("/home/desk/list.csv") } });
    expect(new TextDecoder().decode(write?.args as Uint8Array).split("\n")).toHaveLength(2);
    expect(messagesOf(calls)).toEqual(["✅ Exported to Excel successfully!"]);
  });

  const outcomes: { name: string; rows: DirectoryRow[]; answers: HostAnswers; messages: string[] }[] = [
    { name: "no rows", rows: [], answers: {}, messages: ["No data to export"] },
    { name: "a cancelled dialog", rows: [owing], answers: { "plugin:dialog|save": async () => null }, messages: [] },
    {
      name: "a dialog that fails",
      rows: [owing],
      answers: {
        "plugin:dialog|save": async () => {
          throw "no display";
        },
      },
      messages: ["❌ Failed to export Excel."],
    },
    {
      name: "a write that fails",
      rows: [owing],
      answers: {
        "plugin:dialog|save": async () => "/home/desk/list.csv",
        "plugin:fs|write_file": async () => {
          throw "forbidden path";
        },
      },
      messages: ["❌ Failed to export Excel."],
    },
  ];
  test.each(outcomes)("$name", async ({ rows, answers, messages }) => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    const calls = hostAnswering(answers);
    await exportDirectoryCsv(rows);
    expect(messagesOf(calls)).toEqual(messages);
    if (rows.length === 0) expect(calls.map((call) => call.command)).toEqual(["plugin:dialog|message"]);
  });
});
