import { textLimits, type FieldRules } from "../../shared/fieldChecks";
// The timetable's pure rules: the day patterns offered, the empty form and the clock text.

// Labels only: no day is worked out from them, and "Custom" asks for nothing more.
export const batchDayPatterns = ["Mon-Wed-Fri", "Tue-Thu-Sat", "Monday to Saturday", "Weekends Only", "Custom"] as const;

export type BatchDraft = {
  batch_name: string;
  course: string;
  teacher: string;
  room: string;
  start_time: string;
  end_time: string;
  days: string;
};

// What each field takes, for the field and for the save.
export const batchFieldRules = {
  batch_name: { fieldName: "Batch Name", maxLength: textLimits.shortText },
  teacher: { fieldName: "Assigned Teacher", maxLength: textLimits.name },
  room: { fieldName: "Room / Lab No.", maxLength: textLimits.shortText },
} as const satisfies FieldRules<BatchDraft>;

export const emptyBatchDraft: BatchDraft = {
  batch_name: "",
  course: "",
  teacher: "",
  room: "",
  start_time: "10:00",
  end_time: "11:00",
  days: batchDayPatterns[0],
};

// A stored 24-hour "HH:MM" as 12-hour text: "13:45" gives "1:45 PM". The minutes are shown as
// stored.
export function formatClockTime(time: string): string {
  const [hourText = "", minutes = ""] = time.split(":");
  const hour = Number.parseInt(hourText, 10);
  const suffix = hour >= 12 ? "PM" : "AM";
  const shownHour = hour % 12 === 0 ? 12 : hour % 12;
  return `${shownHour}:${minutes} ${suffix}`;
}
