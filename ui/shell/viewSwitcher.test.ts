import { expect, test } from "vitest";
import { createViewSwitcher } from "./viewSwitcher";

// A switcher over views whose scripts answer when the test says; `shown` and `failures` record
// what reached the screen.
function switcherOver(initiallyLoaded: string[]) {
  const loaded = new Set(initiallyLoaded);
  const arrivals = new Map<string, { arrive(): void; fail(error: Error): void }>();
  const shown: string[] = [];
  const failures: string[] = [];
  const switcher = createViewSwitcher<string>({
    isLoaded: (key) => loaded.has(key),
    load: (key) =>
      loaded.has(key)
        ? Promise.resolve()
        : new Promise<void>((done, fail) => {
            arrivals.set(key, {
              arrive: () => {
                loaded.add(key);
                done();
              },
              fail,
            });
          }),
    show: (key) => shown.push(key),
    onFailure: (key, error) => failures.push(`${key}: ${(error as Error).message}`),
  });
  const settle = () => new Promise((done) => setTimeout(done, 0));
  return { switcher, arrivals, shown, failures, settle };
}

test("a loaded view is shown in the choice itself", () => {
  const { switcher, shown } = switcherOver(["Dashboard", "Expenses"]);
  switcher.choose("Expenses");
  expect(shown).toEqual(["Expenses"]);
  switcher.choose("Dashboard");
  expect(shown).toEqual(["Expenses", "Dashboard"]);
});

test("a view still to come is shown when its script arrives, the one before staying until then", async () => {
  const { switcher, arrivals, shown, settle } = switcherOver(["Dashboard"]);
  switcher.choose("Expenses");
  await settle();
  expect(shown).toEqual([]);
  arrivals.get("Expenses")!.arrive();
  await settle();
  expect(shown).toEqual(["Expenses"]);
  // Once in, it is shown at once the next time.
  switcher.choose("Dashboard");
  switcher.choose("Expenses");
  expect(shown).toEqual(["Expenses", "Dashboard", "Expenses"]);
});

test("quick choices are all shown in the order made, a loaded one waiting for one still to come", async () => {
  const { switcher, arrivals, shown, settle } = switcherOver(["Dashboard"]);
  switcher.choose("Student Directory");
  switcher.choose("Dashboard");
  switcher.choose("Expenses");
  await settle();
  expect(shown).toEqual([]);
  expect(arrivals.has("Expenses")).toBe(false);
  arrivals.get("Student Directory")!.arrive();
  await settle();
  expect(shown).toEqual(["Student Directory", "Dashboard"]);
  arrivals.get("Expenses")!.arrive();
  await settle();
  expect(shown).toEqual(["Student Directory", "Dashboard", "Expenses"]);
  // With nothing waiting any more, a loaded view is shown in the choice again.
  switcher.choose("Dashboard");
  expect(shown.at(-1)).toBe("Dashboard");
});

test("a script that fails is reported, the view before stays, and later choices are still shown", async () => {
  const { switcher, arrivals, shown, failures, settle } = switcherOver(["Dashboard"]);
  switcher.choose("Inventory");
  switcher.choose("Dashboard");
  await settle();
  arrivals.get("Inventory")!.fail(new Error("gone"));
  await settle();
  await settle();
  expect(failures).toEqual(["Inventory: gone"]);
  expect(shown).toEqual(["Dashboard"]);
  switcher.choose("Dashboard");
  expect(shown).toEqual(["Dashboard", "Dashboard"]);
});
