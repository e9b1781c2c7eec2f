import { describe, expect, it } from "vitest";
import { completionColours, completionPercent, createKeyedQueue, defaultSyllabusTopics, topicsFromBrief } from "./syllabusRules";

describe("topicsFromBrief", () => {
  it.each<[string, unknown, string[]]>([
    ["trims names and drops empty pieces", " a, ,b ,,", ["a", "b"]],
    ["keeps the brief's order", "Loops,Arrays , Files", ["Loops", "Arrays", "Files"]],
    ["gives the defaults for commas and blanks only", " , ,, ", [...defaultSyllabusTopics]],
    ["gives the defaults for an empty brief", "", [...defaultSyllabusTopics]],
    ["gives the defaults for no brief", null, [...defaultSyllabusTopics]],
  ])("%s", (_, brief, topics) => {
    expect(topicsFromBrief(brief)).toEqual(topics);
  });
});

describe("completionPercent and its colour", () => {
  const five = [...defaultSyllabusTopics];
  const ticked = (count: number) => Object.fromEntries(five.map((topic, index) => [topic, index < count]));
  it.each([
    [0, 0, "#0369a1"],
    [3, 60, "#0369a1"],
    [4, 80, "#0369a1"],
    [5, 100, "#15803d"],
  ])("%i of five ticked gives %i %% in %s", (count, percent, color) => {
    expect(completionPercent(five, ticked(count))).toBe(percent);
    expect(completionColours(completionPercent(five, ticked(count))).color).toBe(color);
  });

  it("rounds halves up and counts only listed topics", () => {
    expect(completionPercent(["a", "b", "c"], { a: true })).toBe(33);
    expect(completionPercent(["a", "b", "c"], { a: true, b: true })).toBe(67);
    expect(completionPercent(["a", "b", "c", "d", "e", "f", "g", "h"], { a: true, b: true, c: true })).toBe(38);
    expect(completionPercent(["a", "b"], { a: true, gone: true, other: true })).toBe(50);
    expect(completionPercent([], { a: true })).toBe(0);
  });

  it("is blue just below 100", () => {
    expect(completionColours(99).color).toBe("#0369a1");
  });
});

function deferred() {
  let resolve!: () => void;
  let reject!: (error: Error) => void;
  const promise = new Promise<void>((ok, fail) => {
    resolve = ok;
    reject = fail;
  });
  return { promise, resolve, reject };
}

describe("createKeyedQueue", () => {
  it("runs one key's works in order, even when an earlier one fails, and other keys at once", async () => {
    const queue = createKeyedQueue();
    const order: string[] = [];
    const first = deferred();
    const a1 = queue.run("a", async () => {
      order.push("a1 start");
      await first.promise;
      order.push("a1 end");
    });
    const a2 = queue.run("a", async () => {
      order.push("a2");
    });
    const b1 = queue.run("b", async () => {
      order.push("b1");
    });
    await b1;
    expect(order).toEqual(["a1 start", "b1"]);
    first.reject(new Error("refused"));
    await expect(a1).rejects.toThrow("refused");
    await a2;
    expect(order).toEqual(["a1 start", "b1", "a2"]);
  });
});
