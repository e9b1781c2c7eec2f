import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { createStudentSyncGate } from "../studentSyncGate";
import type { PendingStudent } from "./studentSyncRecord";
import {
  PostTimedOut,
  postTimeLimitMs,
  runStudentSyncPassWith,
  startSyncSchedule,
  syncIntervalMs,
  type StudentSyncPassDeps,
} from "./studentSyncPass";

const student = (id: number): PendingStudent => ({ id, full_name: `S${id}`, contact_number: "1", course: "C", total_fee: 100 });

// A fake world for the pass: pending rows, an endpoint whose answers the test decides one by
// one, and a log of everything in the order it happened.
function fakeWorld(pending: PendingStudent[]) {
  const events: string[] = [];
  const waiting: { id: number; answer(status: number): void; fail(error: Error): void; signal: AbortSignal }[] = [];
  const deps: StudentSyncPassDeps = {
    openStore: async () => ({
      selectPending: async () => {
        events.push("select");
        return pending.slice();
      },
      markSynced: async (row) => {
        events.push(`mark ${row.id}`);
      },
    }),
    post: (body, signal) =>
      new Promise((resolve, reject) => {
        const id = JSON.parse(body).id as number;
        events.push(`post ${id}`);
        waiting.push({ id, answer: (status) => resolve({ status }), fail: reject, signal });
      }),
    onPassChange: (running) => events.push(running ? "start" : "end"),
    reportFailure: (error) => events.push(`failed: ${(error as Error).message}`),
  };
  return { deps, events, waiting };
}

// Lets every settled promise run its continuations.
const settle = () => vi.advanceTimersByTimeAsync(0);

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
});

describe("one pass", () => {
  test("posts one student at a time, marks only what the endpoint took, and goes on after a refusal", async () => {
    const world = fakeWorld([student(1), student(2), student(3)]);
    const pass = runStudentSyncPassWith(world.deps);
    await settle();
    expect(world.waiting.map((post) => post.id)).toEqual([1]);
    world.waiting[0].answer(200);
    await settle();
    expect(world.waiting.map((post) => post.id)).toEqual([1, 2]);
    world.waiting[1].answer(500);
    await settle();
    world.waiting[2].answer(204);
    await pass;
    expect(world.events).toEqual(["start", "select", "post 1", "mark 1", "post 2", "post 3", "mark 3", "end"]);
  });

  test.each([199, 300, 404])("a status of %i leaves the student pending", async (status) => {
    const world = fakeWorld([student(1)]);
    const pass = runStudentSyncPassWith(world.deps);
    await settle();
    world.waiting[0].answer(status);
    await pass;
    expect(world.events).toEqual(["start", "select", "post 1", "end"]);
  });

  test("a post that never answers is abandoned after 30 s and ends the pass", async () => {
    const world = fakeWorld([student(1), student(2)]);
    const pass = runStudentSyncPassWith(world.deps);
    await settle();
    await vi.advanceTimersByTimeAsync(postTimeLimitMs - 1);
    expect(world.events).toEqual(["start", "select", "post 1"]);
    expect(world.waiting[0].signal.aborted).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    await pass;
    expect(world.waiting[0].signal.aborted).toBe(true);
    expect(world.events).toEqual(["start", "select", "post 1", `failed: ${new PostTimedOut().message}`, "end"]);
  });

  test("a post that fails without an answer ends the pass and leaves the rest for the next one", async () => {
    const world = fakeWorld([student(1), student(2)]);
    const pass = runStudentSyncPassWith(world.deps);
    await settle();
    world.waiting[0].fail(new TypeError("Load failed"));
    await pass;
    expect(world.events).toEqual(["start", "select", "post 1", "failed: Load failed", "end"]);
  });

  test("a database failure ends the pass before anything is posted", async () => {
    const world = fakeWorld([student(1)]);
    world.deps.openStore = async () => {
      throw new Error("database is locked");
    };
    await runStudentSyncPassWith(world.deps);
    expect(world.events).toEqual(["start", "failed: database is locked", "end"]);
  });
});

describe("the schedule", () => {
  function scheduledWorld(pending = [student(1), student(2)]) {
    const gate = createStudentSyncGate();
    const world = fakeWorld(pending);
    const stop = startSyncSchedule(() => gate.runPass(() => runStudentSyncPassWith(world.deps)));
    return { ...world, stop };
  }
  const selects = (events: string[]) => events.filter((event) => event === "select").length;

  test("a pass at once and one at every interval, and none after logout", async () => {
    const world = scheduledWorld();
    await settle();
    world.waiting[0].answer(200);
    await settle();
    world.waiting[1].answer(200);
    await settle();
    expect(selects(world.events)).toBe(1);
    await vi.advanceTimersByTimeAsync(syncIntervalMs - 1);
    expect(selects(world.events)).toBe(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(selects(world.events)).toBe(2);
    world.waiting[2].answer(200);
    await settle();
    world.waiting[3].answer(200);
    await settle();
    world.stop();
    await vi.advanceTimersByTimeAsync(3 * syncIntervalMs);
    expect(selects(world.events)).toBe(2);
  });

  test("a pass that falls due while one is running is skipped", async () => {
    const world = scheduledWorld(Array.from({ length: 20 }, (_, index) => student(index + 1)));
    await settle();
    // The first pass is still posting when the next one falls due: each post answers just
    // inside its time limit, so the pass outlives the interval.
    const answerEachAfter = postTimeLimitMs - 1;
    let elapsed = 0;
    for (let answered = 0; elapsed < syncIntervalMs + answerEachAfter; answered++) {
      await vi.advanceTimersByTimeAsync(answerEachAfter);
      elapsed += answerEachAfter;
      world.waiting[answered].answer(500);
      await settle();
    }
    expect(elapsed).toBeGreaterThan(syncIntervalMs);
    expect(world.events.filter((event) => event === "start")).toHaveLength(1);
    expect(world.events).not.toContain("end");
    expect(selects(world.events)).toBe(1);
    world.stop();
  });

  test("logout mid-pass stops the timer but the pass posts and marks the rest", async () => {
    const world = scheduledWorld();
    await settle();
    world.stop();
    world.waiting[0].answer(200);
    await settle();
    world.waiting[1].answer(200);
    await settle();
    expect(world.events).toEqual(["start", "select", "post 1", "mark 1", "post 2", "mark 2", "end"]);
    await vi.advanceTimersByTimeAsync(2 * syncIntervalMs);
    expect(selects(world.events)).toBe(1);
  });
});
