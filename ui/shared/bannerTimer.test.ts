import { afterEach, beforeEach, expect, test, vi } from "vitest";
import { bannerKind, createBannerController } from "./bannerTimer";
import type { Banner } from "./bannerTimer";

let shown: Banner[];
let controller: ReturnType<typeof createBannerController>;
const current = () => shown[shown.length - 1];

beforeEach(() => {
  vi.useFakeTimers();
  shown = [];
  controller = createBannerController((banner) => shown.push(banner));
});
afterEach(() => {
  vi.useRealTimers();
});

test("a success is cleared after 3,000 ms by default", () => {
  controller.show("success", "✅ Saved");
  vi.advanceTimersByTime(2999);
  expect(current()).toEqual({ type: "success", message: "✅ Saved" });
  vi.advanceTimersByTime(1);
  expect(current().message).toBe("");
});

test("the caller may ask for 4,000 ms", () => {
  controller.show("success", "🎉 Enrolled", 4000);
  vi.advanceTimersByTime(3999);
  expect(current().message).toBe("🎉 Enrolled");
  vi.advanceTimersByTime(1);
  expect(current().message).toBe("");
});

test.each(["error", "info"] as const)("an %s message stays until the next one", (type) => {
  controller.show(type, "kept");
  vi.advanceTimersByTime(60_000);
  expect(current()).toEqual({ type, message: "kept" });
});

test("a newer error is never wiped by an older success's timer", () => {
  controller.show("success", "✅ First");
  vi.advanceTimersByTime(2000);
  controller.show("error", "❌ Second");
  vi.advanceTimersByTime(10_000);
  expect(current()).toEqual({ type: "error", message: "❌ Second" });
});

test("a newer success gets its full time, not what was left of the older one", () => {
  controller.show("success", "✅ Course added");
  vi.advanceTimersByTime(2500);
  controller.show("success", "🎉 Enrolled", 4000);
  vi.advanceTimersByTime(3999);
  expect(current().message).toBe("🎉 Enrolled");
  vi.advanceTimersByTime(1);
  expect(current().message).toBe("");
  expect(vi.getTimerCount()).toBe(0);
});

test("clear and dispose cancel the pending timer", () => {
  controller.show("success", "✅ Saved");
  controller.clear();
  expect(current().message).toBe("");
  expect(vi.getTimerCount()).toBe(0);

  controller.show("success", "✅ Again");
  controller.dispose();
  const count = shown.length;
  vi.advanceTimersByTime(5000);
  expect(shown.length).toBe(count);
});

test.each([
  ["success", false, "success"],
  ["error", false, "error"],
  ["info", false, "error"],
  ["success", true, "success"],
  ["error", true, "error"],
  ["info", true, "info"],
] as const)("a %s message on a page that shows info: %s is drawn as %s", (type, showsInfo, kind) => {
  expect(bannerKind(type, showsInfo)).toBe(kind);
});

test("only a timer's departure is marked expired; a clear or a newer message is not", () => {
  controller.show("success", "✅ Saved");
  vi.advanceTimersByTime(3000);
  expect(current()).toEqual({ type: "info", message: "", expired: true });

  controller.show("success", "✅ Again");
  controller.clear();
  expect(current().expired).toBeUndefined();

  controller.show("error", "❌ Kept");
  vi.advanceTimersByTime(60_000);
  expect(current()).toEqual({ type: "error", message: "❌ Kept" });
});
