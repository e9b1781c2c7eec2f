import { afterEach, describe, expect, it } from "vitest";
import {
  BaseFolder,
  DatabaseHandle,
  askConfirmation,
  checkDatabaseBackup,
  openFileDialog,
  readFileBytes,
  saveFileDialog,
  showMessage,
  showMessageUntilClosed,
  writeFileBytes,
} from "./index";
import { installTestBridge } from "./testBridge";

afterEach(() => {
  delete (globalThis as { window?: unknown }).window;
});

describe("DatabaseHandle", () => {
  it("keeps the text the host answered to load", async () => {
    const calls = installTestBridge(async () => "sqlite:answered.db");
    const db = await DatabaseHandle.load("sqlite:quelna_production.db");
    expect(db.path).toBe("sqlite:answered.db");
    expect(calls).toEqual([
      { command: "plugin:sql|load", args: { db: "sqlite:quelna_production.db" }, options: undefined },
    ]);
  });

  it.each([[undefined], [null]])("sends an empty values list when values is %s", async (values) => {
    const calls = installTestBridge(async () => [1, 42]);
    const result = await DatabaseHandle.get("sqlite:a.db").execute("INSERT INTO t VALUES (1)", values);
    expect(calls[0].args).toEqual({ db: "sqlite:a.db", query: "INSERT INTO t VALUES (1)", values: [] });
    expect(result).toEqual({ rowsAffected: 1, lastInsertId: 42 });
  });

  it("passes select values and answers the rows as sent", async () => {
    const rows = [{ id: 1, name: "Asha" }];
    const calls = installTestBridge(async () => rows);
    const db = DatabaseHandle.get("sqlite:a.db");
    expect(await db.select("SELECT * FROM t WHERE id = $1", [1])).toBe(rows);
    expect(calls[0]).toMatchObject({
      command: "plugin:sql|select",
      args: { db: "sqlite:a.db", query: "SELECT * FROM t WHERE id = $1", values: [1] },
    });
  });

  it("closes the named pool, not its own", async () => {
    const calls = installTestBridge(async () => true);
    expect(await DatabaseHandle.get("sqlite:a.db").close("sqlite:b.db")).toBe(true);
    expect(calls[0]).toMatchObject({ command: "plugin:sql|close", args: { db: "sqlite:b.db" } });
  });

  it("passes the host's error text through", async () => {
    installTestBridge(async () => Promise.reject("database sqlite:a.db not loaded"));
    await expect(DatabaseHandle.get("sqlite:a.db").select("SELECT 1")).rejects.toBe(
      "database sqlite:a.db not loaded",
    );
  });
});

describe("checkDatabaseBackup", () => {
  it("sends the file's bytes themselves as the raw body of the check", async () => {
    const calls = installTestBridge(async () => true);
    const bytes = new Uint8Array([83, 81, 76, 0, 255]);
    await expect(checkDatabaseBackup(bytes)).resolves.toBeUndefined();
    expect(calls).toHaveLength(1);
    expect(calls[0].command).toBe("plugin:sql|check_backup");
    expect(calls[0].args).toBe(bytes);
    expect(calls[0].options).toBeUndefined();
  });

  it("passes the host's refusal through whole, its reason on the first line", async () => {
    installTestBridge(async () => Promise.reject("The file is damaged.\ndatabase disk image is malformed (code 11)"));
    await expect(checkDatabaseBackup(new Uint8Array(600))).rejects.toBe(
      "The file is damaged.\ndatabase disk image is malformed (code 11)",
    );
  });
});

describe("BaseFolder", () => {
  it("maps names and numbers both ways", () => {
    expect(BaseFolder.Audio).toBe(1);
    expect(BaseFolder.AppData).toBe(14);
    expect(BaseFolder.AppLocalData).toBe(15);
    expect(BaseFolder.Template).toBe(23);
    expect(BaseFolder[13]).toBe("AppConfig");
    expect(BaseFolder[16]).toBe("AppCache");
  });
});

describe("file bindings", () => {
  it("reads into a byte array over the answered buffer", async () => {
    const buffer = new Uint8Array([0, 255, 7]).buffer;
    const calls = installTestBridge(async () => buffer);
    const bytes = await readFileBytes("quelna_production.db", { baseDir: BaseFolder.AppData });
    expect(bytes).toBeInstanceOf(Uint8Array);
    expect(bytes.buffer).toBe(buffer);
    expect(calls[0]).toMatchObject({
      command: "plugin:fs|read_file",
      args: { path: "quelna_production.db", options: { baseDir: 14 } },
    });
  });

  it("accepts an answer given as a list of numbers", async () => {
    installTestBridge(async () => [1, 2, 3]);
    expect(Array.from(await readFileBytes("/tmp/x"))).toEqual([1, 2, 3]);
  });

  it("reads a zero-byte answer as an empty byte array", async () => {
    installTestBridge(async () => new ArrayBuffer(0));
    expect((await readFileBytes("/tmp/empty")).length).toBe(0);
  });

  it("sends a file URL as its text and refuses other URLs before calling the host", async () => {
    const calls = installTestBridge(async () => new ArrayBuffer(0));
    await readFileBytes(new URL("file:///tmp/a%20b.txt"));
    expect(calls[0].args).toEqual({ path: "file:///tmp/a%20b.txt", options: undefined });
    await expect(readFileBytes(new URL("https://example.com/x"))).rejects.toThrow("Must be a file URL.");
    await expect(writeFileBytes(new URL("data:,x"), new Uint8Array())).rejects.toThrow("Must be a file URL.");
    expect(calls).toHaveLength(1);
  });

  it("writes the bytes as the body with a percent-encoded path and the text undefined for no options", async () => {
    const calls = installTestBridge(async () => null);
    const bytes = new Uint8Array([104, 105]);
    await writeFileBytes("/tmp/Rāj Kumar/list 1.csv", bytes);
    expect(calls[0].command).toBe("plugin:fs|write_file");
    expect(calls[0].args).toBe(bytes);
    expect(calls[0].options).toEqual({
      headers: { path: "%2Ftmp%2FR%C4%81j%20Kumar%2Flist%201.csv", options: "undefined" },
    });
  });

  it("writes the options as JSON text", async () => {
    const calls = installTestBridge(async () => null);
    await writeFileBytes("x.db", new Uint8Array(), { baseDir: BaseFolder.AppData, append: true });
    expect(calls[0].options).toEqual({ headers: { path: "x.db", options: '{"baseDir":14,"append":true}' } });
  });

  it("passes a refusal through", async () => {
    installTestBridge(async () => Promise.reject("forbidden path: /etc/passwd"));
    await expect(readFileBytes("/etc/passwd")).rejects.toBe("forbidden path: /etc/passwd");
  });
});

describe("dialog bindings", () => {
  it("sends open and save options, defaulting to an empty object", async () => {
    const calls = installTestBridge(async (call) => (call.command.endsWith("open") ? "/tmp/a.db" : null));
    const filters = [{ name: "Database Files", extensions: ["db"] }];
    expect(await openFileDialog({ title: "Restore", filters })).toBe("/tmp/a.db");
    expect(await saveFileDialog()).toBeNull();
    expect(calls[0]).toMatchObject({ command: "plugin:dialog|open", args: { options: { title: "Restore", filters } } });
    expect(calls[1]).toMatchObject({ command: "plugin:dialog|save", args: { options: {} } });
    expect(Object.isFrozen((calls[0].args as { options: object }).options)).toBe(true);
  });

  it.each([
    ["Ok", true],
    ["Cancel", false],
    ["Yes", false],
    [null, false],
  ])("askConfirmation maps the answer %s to %s", async (answer, expected) => {
    const calls = installTestBridge(async () => answer);
    expect(await askConfirmation("Delete it?")).toBe(expected);
    expect(calls[0]).toEqual({
      command: "plugin:dialog|message",
      args: { message: "Delete it?", buttons: "OkCancel" },
      options: undefined,
    });
  });

  it("askConfirmation counts a failed question as no", async () => {
    installTestBridge(async () => Promise.reject("Command message not found"));
    expect(await askConfirmation(42)).toBe(false);
  });

  it("showMessage returns before the box is answered and sends only the text", () => {
    let answered = false;
    const calls = installTestBridge(() => new Promise(() => {}).then(() => (answered = true)));
    expect(showMessage({ toString: () => "✅ Saved" })).toBeUndefined();
    expect(answered).toBe(false);
    expect(calls[0]).toEqual({ command: "plugin:dialog|message", args: { message: "✅ Saved" }, options: undefined });
  });

  it("showMessage swallows a rejection and a missing bridge", async () => {
    installTestBridge(async () => Promise.reject("boom"));
    expect(() => showMessage("x")).not.toThrow();
    delete (globalThis as { window?: unknown }).window;
    expect(() => showMessage("x")).not.toThrow();
    await new Promise((resolve) => setTimeout(resolve, 0));
  });

  it("showMessageUntilClosed settles once the box is closed, and on a failure too", async () => {
    let close: (answer: string) => void = () => {};
    installTestBridge(() => new Promise((resolve) => (close = resolve)));
    let closed = false;
    const shown = showMessageUntilClosed("✅ Copied").then(() => (closed = true));
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(closed).toBe(false);
    close("Ok");
    await shown;
    expect(closed).toBe(true);
    installTestBridge(async () => Promise.reject("boom"));
    await expect(showMessageUntilClosed("x")).resolves.toBeUndefined();
  });
});
