import { describe, expect, it } from "vitest";
import { pageWasRestarted } from "./pageRestart";

describe("pageWasRestarted", () => {
  it.each([
    ["", false],
    ["?", false],
    ["?restarted=1", true],
    ["?restarted", true],
    ["?other=1&restarted=1", true],
    ["?restartedx=1", false],
    ["?x=restarted", false],
  ])("reads %j as %s", (search, restarted) => {
    expect(pageWasRestarted(search)).toBe(restarted);
  });
});
