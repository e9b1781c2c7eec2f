import type { DatabaseHandle } from "../../host";
import { openDatabase } from "../../shared/database";

export type DashboardStats = { students: number; revenue: number; expenses: number; profit: number };
export type BirthdayStudent = { id: number; full_name: string; dob: string | null };
export type UrgentTask = { id: number; title: string; assigned_to: string | null };

// Held by the shell, so the last figures stay on screen between visits and across a logout.
export type DashboardData = { stats: DashboardStats; birthdays: BirthdayStudent[]; urgentTasks: UrgentTask[] };

export const initialDashboardData: DashboardData = {
  stats: { students: 0, revenue: 0, expenses: 0, profit: 0 },
  birthdays: [],
  urgentTasks: [],
};

// Receives each part of the data as soon as it is read; a part not received keeps its value.
export type DashboardUpdate = (update: Partial<DashboardData>) => void;

// Students whose stored dob has today's UTC month and day at characters 5 to 9 (after the
// four-digit year and its hyphen), in the order given. An empty dob never matches.
export function birthdaysOn(students: readonly BirthdayStudent[], now: Date): BirthdayStudent[] {
  const today = now.toISOString().slice(5, 10);
  return students.filter((student) => typeof student.dob === "string" && student.dob !== "" && student.dob.slice(5, 10) === today);
}

const countStudents = "SELECT COUNT(*) as count FROM students";
const sumFees = "SELECT COALESCE(SUM(amount), 0) as total FROM fees";
const sumExpenses = "SELECT COALESCE(SUM(amount), 0) as total FROM expenses";
const selectBirthDates = "SELECT id, full_name, dob FROM students";
const selectUrgentTasks = "SELECT * FROM erp_tasks WHERE priority = 'High' AND status = 'Pending' ORDER BY id ASC LIMIT 3";

async function sumOf(db: DatabaseHandle, query: string): Promise<number> {
  const [row] = await db.select<{ total: number | null }>(query);
  return Number(row?.total ?? 0);
}

// Reads the four totals, today's birthdays and up to three urgent tasks. The expense sum and
// the task list may fail on their own (the task desk creates erp_tasks when first opened);
// any other failure ends the load and leaves what was not yet replaced as it was.
export async function loadDashboardStats(update: DashboardUpdate, now: Date = new Date()): Promise<void> {
  try {
    const db = await openDatabase();
    const [{ count }] = await db.select<{ count: number }>(countStudents);
    const revenue = await sumOf(db, sumFees);
    const expenses = await sumOf(db, sumExpenses).catch(() => 0);
    update({ stats: { students: Number(count), revenue, expenses, profit: revenue - expenses } });

    const students = await db.select<BirthdayStudent>(selectBirthDates);
    update({ birthdays: birthdaysOn(students, now) });

    try {
      const tasks = await db.select<UrgentTask>(selectUrgentTasks);
      update({ urgentTasks: tasks });
    } catch {
      // No task desk yet: the panel keeps what it showed.
    }
  } catch (error) {
    console.error("Error loading dashboard stats:", error);
  }
}
