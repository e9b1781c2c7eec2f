import { describe, expect, it } from "vitest";
import { builtIconName, iconCodePoints, iconNamesIn, keepIconRules } from "./iconFont";

// The package sheet's shape: base rules, an icon with its alias in one rule, icons one rule each.
const sheet = `.fa { font-family: var(--fa-style-family, "Font Awesome 6 Free"); }
.fa-spin { animation-name: fa-spin; }
.fa-user::before {
  content: "\\f007"; }
.fa-trash-can::before,
.fa-trash-alt::before {
  content: "\\f2ed"; }
.fa-bell::before {
  content: "\\f0f3"; }
`;

describe("the icon font's reduction", () => {
  it("reads each icon's code point, aliases included", () => {
    expect([...iconCodePoints(sheet)]).toEqual([
      ["user", 0xf007],
      ["trash-can", 0xf2ed],
      ["trash-alt", 0xf2ed],
      ["bell", 0xf0f3],
    ]);
  });

  it("finds the class names a source names, and none in other words", () => {
    expect(iconNamesIn(`<i className="fas fa-user-plus" /> icon: "fas fa-trash-alt fa-spin", sofa-bed`)).toEqual([
      "user-plus",
      "trash-alt",
      "spin",
    ]);
  });

  it.each(['className={"fas fa-" + name}', "className={`fas fa-${name}`}", "const prefix = 'fa-';"])(
    "finds an icon class built at run time: %s",
    (line) => {
      expect(builtIconName(`const a = 1;\n  ${line}\n`)).toBe(line);
    },
  );

  it("leaves whole icon names alone", () => {
    expect(builtIconName('<i className="fas fa-user" />; const name = "fa-user";')).toBeNull();
  });

  it("keeps the rules of the kept icons, each alias by itself, and every other rule", () => {
    const kept = keepIconRules(sheet, new Set(["trash-alt", "spin"]));
    expect(kept).toContain(".fa-spin { animation-name: fa-spin; }");
    expect(kept).toContain('.fa-trash-alt::before {\n  content: "\\f2ed"; }');
    expect(kept).not.toContain("fa-trash-can");
    expect(kept).not.toContain("fa-user");
    expect(kept).not.toContain("fa-bell");
    expect(iconCodePoints(kept)).toEqual(new Map([["trash-alt", 0xf2ed]]));
  });
});
