import { dateRangeRefusal, localIsoDate, type DateSpan } from "./dateRange";

// What a form's fields take, written once per form: the field reads its maxLength or its date
// span from the table, and the save checks the draft against the same table, since a value can
// reach the draft without passing the field (a script, a paste the browser let through).

// The longest text each kind of field takes: room for any real entry, and a bound on what a
// list must draw.
export const textLimits = {
  name: 200,
  phone: 20,
  address: 500,
  shortText: 200,
  remarks: 1000,
} as const;

export type FieldRule = { fieldName: string } & ({ maxLength: number } | { span: DateSpan });

export type FieldRules<Draft> = { readonly [Key in keyof Draft]?: FieldRule };

// The complaint about a text longer than its field takes, naming the field, or "".
export function lengthRefusal(fieldName: string, value: string, maxLength: number): string {
  if (value.length <= maxLength) return "";
  return `${fieldName} takes at most ${maxLength.toLocaleString("en-IN")} characters; this one has ${value.length.toLocaleString("en-IN")}.`;
}

function refusalOf(rule: FieldRule, value: unknown, today: string): string {
  const text = value === null || value === undefined ? "" : String(value);
  if ("maxLength" in rule) return lengthRefusal(rule.fieldName, text, rule.maxLength);
  return dateRangeRefusal(rule.fieldName, text, rule.span, today);
}

// The first complaint about a draft's fields, in the table's order, or "" when all are fine.
export function firstFieldRefusal<Draft>(rules: FieldRules<Draft>, draft: Draft, today: string = localIsoDate()): string {
  for (const key of Object.keys(rules) as (keyof Draft)[]) {
    const rule = rules[key];
    if (!rule) continue;
    const refusal = refusalOf(rule, draft[key], today);
    if (refusal !== "") return refusal;
  }
  return "";
}
