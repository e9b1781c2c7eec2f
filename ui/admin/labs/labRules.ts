import { textOf } from "../../shared/values";
import type { LabSeatRow, LabStudent } from "./labData";

export const labNames = [
  { value: "Lab 1", label: "Primary Lab [Lab 1]" },
  { value: "Lab 2", label: "Advanced Coding Hub [Lab 2]" },
] as const;

export const firstLab = labNames[0].value;

// The editor's student choice that keeps the student seated now; no student id is this text.
export const keepSeatedStudent = "ASSIGNED";

export const seatConditions = [
  { value: "Available", label: "Available for Use" },
  { value: "Occupied", label: "Active / Student Logging" },
  { value: "Maintenance", label: "Hardware Maintenance / Faulty" },
] as const;

export type SeatLook = "available" | "occupied" | "maintenance";

// Any status but the two named ones is drawn as in use.
export function seatLook(status: unknown): SeatLook {
  if (status === "Available") return "available";
  if (status === "Maintenance") return "maintenance";
  return "occupied";
}

export function seatCaption(seat: LabSeatRow): string {
  const look = seatLook(seat.status);
  if (look === "available") return "Available";
  if (look === "maintenance") return "Offline";
  return textOf(seat.assigned_student);
}

export function hasSeatedStudent(seat: LabSeatRow): boolean {
  return textOf(seat.assigned_student) !== "";
}

// The editor's first choices for a workstation.
export function editorChoices(seat: LabSeatRow): { condition: string; student: string } {
  return { condition: textOf(seat.status), student: hasSeatedStudent(seat) ? keepSeatedStudent : "" };
}

// What a save writes. "Occupied" takes the chosen student (found by id compared as text, as a
// select's value is text), else the student seated now, else it falls back to "Available": a
// workstation is never written in use without a student. Any other condition frees the seat.
export function seatToSave(
  seat: LabSeatRow,
  condition: string,
  studentChoice: string,
  students: readonly LabStudent[],
): { status: string; student: string | null } {
  if (condition !== "Occupied") return { status: condition, student: null };
  if (studentChoice !== "" && studentChoice !== keepSeatedStudent) {
    const chosen = students.find((student) => String(student.id) === studentChoice);
    if (chosen) return { status: condition, student: textOf(chosen.full_name) };
  }
  if (hasSeatedStudent(seat)) return { status: condition, student: textOf(seat.assigned_student) };
  return { status: "Available", student: null };
}

export function labCounters(seats: readonly LabSeatRow[]): { totalCount: number; available: number; maintenance: number } {
  return {
    totalCount: seats.length,
    available: seats.filter((seat) => seat.status === "Available").length,
    maintenance: seats.filter((seat) => seat.status === "Maintenance").length,
  };
}
