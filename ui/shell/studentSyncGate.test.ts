import { expect, test } from "vitest";
import { createStudentSyncGate, withSyncPaused } from "./studentSyncGate";

// A pass that runs until the test lets it end.
function heldPass() {
  let finish: () => void = () => {};
  const ended = new Promise<void>((done) => (finish = done));
  let started = false;
  return {
    pass: async () => {
      started = true;
      await ended;
    },
    finish: () => finish(),
    started: () => started,
  };
}

test("a pause waits for the pass under way and holds back new passes until it is lifted", async () => {
  const gate = createStudentSyncGate();
  const first = heldPass();
  const firstRun = gate.runPass(first.pass);
  expect(first.started()).toBe(true);

  let paused = false;
  const pausing = gate.pause().then((resume) => {
    paused = true;
    return resume;
  });
  await Promise.resolve();
  expect(paused).toBe(false);
  first.finish();
  expect(await firstRun).toBe(true);
  const resume = await pausing;
  expect(paused).toBe(true);

  const skipped = heldPass();
  expect(await gate.runPass(skipped.pass)).toBe(false);
  expect(skipped.started()).toBe(false);

  resume();
  resume();
  expect(await gate.runPass(async () => {})).toBe(true);
});

test("passes wait for every pause to be lifted, and a second pass never overlaps the first", async () => {
  const gate = createStudentSyncGate();
  const resumeOne = await gate.pause();
  const resumeTwo = await gate.pause();
  resumeOne();
  expect(await gate.runPass(async () => {})).toBe(false);
  resumeTwo();

  const held = heldPass();
  const running = gate.runPass(held.pass);
  expect(await gate.runPass(async () => {})).toBe(false);
  held.finish();
  expect(await running).toBe(true);
});

test("a pass that fails still ends, so a pause does not wait for ever", async () => {
  const gate = createStudentSyncGate();
  const failing = gate.runPass(async () => {
    throw new Error("network down");
  });
  const resume = await gate.pause();
  await expect(failing).rejects.toThrow("network down");
  resume();
  expect(await gate.runPass(async () => {})).toBe(true);
});

test("a stopped sync never runs again, also after a pause is lifted", async () => {
  const gate = createStudentSyncGate();
  await withSyncPaused(gate, async () => gate.stop());
  expect(gate.stopped).toBe(true);
  let ran = false;
  expect(await gate.runPass(async () => void (ran = true))).toBe(false);
  expect(ran).toBe(false);
});

test("withSyncPaused lifts the pause when the work fails", async () => {
  const gate = createStudentSyncGate();
  await expect(
    withSyncPaused(gate, async () => {
      expect(await gate.runPass(async () => {})).toBe(false);
      throw new Error("copy failed");
    }),
  ).rejects.toThrow("copy failed");
  expect(await gate.runPass(async () => {})).toBe(true);
});
