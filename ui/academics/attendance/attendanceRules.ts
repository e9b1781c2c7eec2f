import { numberOf, textOf } from "../../shared/values";

// The two marks a day's sheet holds for a student, stored as these letters.
export type Mark = "P" | "A";

// Marks by student id.
export type Marks = Readonly<Record<number, Mark>>;

export type AttendanceStudent = {
  id: number;
  full_name: string;
  contact_number: string | null;
  whatsapp: string | null;
};

// A saved row of the chosen day, as the day's-marks statement answers it.
export type DayMarkRow = { student_id: number; status: unknown };

// A student's saved absences in the course, as the totals statement answers them.
export type AbsenceTotalRow = { student_id: number; total_absences: unknown };

// The day's marks on opening the sheet: a student with a saved row shows that row's mark, every
// other listed student shows present. Only a stored "A" reads as absent, so an unexpected
// letter is never shown (and then saved) as an absence nobody marked.
export function marksForDay(students: readonly AttendanceStudent[], dayRows: readonly DayMarkRow[]): Marks {
  const saved = new Map(dayRows.map((row) => [Number(row.student_id), textOf(row.status)]));
  return Object.fromEntries(students.map((student) => [student.id, saved.get(student.id) === "A" ? "A" : "P"]));
}

// Every listed student given the same mark ("Mark All Present" / "Mark All Absent").
export function markEveryone(students: readonly AttendanceStudent[], mark: Mark): Marks {
  return Object.fromEntries(students.map((student) => [student.id, mark]));
}

export function absenceTotalsById(rows: readonly AbsenceTotalRow[]): ReadonlyMap<number, number> {
  return new Map(rows.map((row) => [Number(row.student_id), numberOf(row.total_absences)]));
}

// The number a student can be reached on: the messaging number when there is one.
export function phoneOf(student: AttendanceStudent): string {
  const whatsapp = textOf(student.whatsapp);
  return whatsapp !== "" ? whatsapp : textOf(student.contact_number);
}

export type BadgeColours = { background: string; color: string; border: string };

export type AbsenceBadge = { text: string; colours: BadgeColours };

const regular: BadgeColours = { background: "#dcfce7", color: "#15803d", border: "#86efac" };
const warning: BadgeColours = { background: "#fef8ee", color: "#b45309", border: "#fde68a" };
const alarming: BadgeColours = { background: "#fee2e2", color: "#b91c1c", border: "#fca5a5" };

// Four absences are where the institute starts to worry; one to three is a warning only.
const alarmingFrom = 4;

export function absenceBadge(total: number): AbsenceBadge {
  if (total <= 0) return { text: "🟢 Regular", colours: regular };
  const noun = total === 1 ? "Absence" : "Absences";
  return { text: `⚠️ ${total} Total ${noun}`, colours: total >= alarmingFrom ? alarming : warning };
}

// The register's day, for its field and for the save: a day typed with a short year would
// file the marks under year 5.
export const attendanceDateRule = { fieldName: "Attendance Date", span: "record" } as const;
