import type { DatabaseHandle } from "../../host";
import { numberOf, textOf } from "../../shared/values";
import type { GradeResult } from "./grading";
import { pageTableStatement } from "../../shared/tables/pageTables";

// The exam board's tables and statements: exam papers of a course (by its title) and one score
// per student and paper. Papers are never changed or removed; scores are removed one at a time.

export type ExamRow = {
  id: number;
  exam_name: string;
  course_title: string;
  max_marks: number;
  exam_date: string;
};

export type CandidateRow = { id: number; full_name: string };

export type ScoreRow = {
  id: number;
  marks_obtained: number;
  grade: string;
  status: string;
  full_name: string;
};

type StoredRow = Record<string, unknown>;

// The rows as read: keys and marks as numbers (a number stored as text counts as its number, a
// missing one as 0) and texts never null, so the board compares and draws them as they are.
export function readExamRow(row: StoredRow): ExamRow {
  return {
    id: numberOf(row.id),
    exam_name: textOf(row.exam_name),
    course_title: textOf(row.course_title),
    max_marks: numberOf(row.max_marks),
    exam_date: textOf(row.exam_date),
  };
}

export function readCandidateRow(row: StoredRow): CandidateRow {
  return { id: numberOf(row.id), full_name: textOf(row.full_name) };
}

export function readScoreRow(row: StoredRow): ScoreRow {
  return {
    id: numberOf(row.id),
    marks_obtained: numberOf(row.marks_obtained),
    grade: textOf(row.grade),
    status: textOf(row.status),
    full_name: textOf(row.full_name),
  };
}

const createExamsTable = pageTableStatement("erp_exams");

const createScoresTable = pageTableStatement("erp_exam_marks");

// ISO date text sorts as the dates do: the latest paper first.
const selectExams = "SELECT * FROM erp_exams ORDER BY exam_date DESC";

const selectCourseTitles = "SELECT title FROM courses ORDER BY title ASC";

const selectCandidates = "SELECT id, full_name FROM students WHERE course = $1 ORDER BY full_name ASC";

// Scores of students who are gone stay stored but are not listed.
const selectScores = `SELECT m.id, m.marks_obtained, m.grade, m.status, s.full_name
  FROM erp_exam_marks m JOIN students s ON m.student_id = s.id
  WHERE m.exam_id = $1
  ORDER BY s.full_name ASC`;

const insertExam = "INSERT INTO erp_exams (exam_name, course_title, max_marks, exam_date) VALUES ($1, $2, $3, $4)";

const upsertScore = `INSERT INTO erp_exam_marks (exam_id, student_id, marks_obtained, grade, status) VALUES ($1, $2, $3, $4, $5)
  ON CONFLICT(exam_id, student_id) DO UPDATE SET marks_obtained = $3, grade = $4, status = $5`;

const deleteScore = "DELETE FROM erp_exam_marks WHERE id = $1";

// The scores table is created after the papers' table, and only once that one exists.
export async function ensureExamTables(db: DatabaseHandle): Promise<void> {
  await db.execute(createExamsTable);
  await db.execute(createScoresTable);
}

export async function selectExamList(db: DatabaseHandle): Promise<ExamRow[]> {
  return (await db.select<StoredRow>(selectExams)).map(readExamRow);
}

export async function selectExamCourses(db: DatabaseHandle): Promise<string[]> {
  const rows = await db.select<{ title: unknown }>(selectCourseTitles);
  return rows.map((row) => String(row.title));
}

export async function selectCandidatesOf(db: DatabaseHandle, courseTitle: string): Promise<CandidateRow[]> {
  return (await db.select<StoredRow>(selectCandidates, [courseTitle])).map(readCandidateRow);
}

export async function selectScoresOf(db: DatabaseHandle, examId: number): Promise<ScoreRow[]> {
  return (await db.select<StoredRow>(selectScores, [examId])).map(readScoreRow);
}

export type NewExam = { name: string; courseTitle: string; maxMarks: number; date: string };

export async function addExam(db: DatabaseHandle, exam: NewExam): Promise<void> {
  await db.execute(insertExam, [exam.name, exam.courseTitle, exam.maxMarks, exam.date]);
}

// A first score of the student on this paper inserts; a later one replaces marks and grade.
export async function recordScore(
  db: DatabaseHandle,
  score: { examId: number; studentId: number; marks: number } & GradeResult,
): Promise<void> {
  await db.execute(upsertScore, [score.examId, score.studentId, score.marks, score.grade, score.status]);
}

export async function removeScore(db: DatabaseHandle, scoreId: number): Promise<void> {
  await db.execute(deleteScore, [scoreId]);
}
