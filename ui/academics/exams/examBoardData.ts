import type { DatabaseHandle } from "../../host";
import { ensureExamTables, selectCandidatesOf, selectExamCourses, selectExamList, selectScoresOf } from "./examData";
import type { CandidateRow, ExamRow, ScoreRow } from "./examData";

export type ExamBoardData = { exams: readonly ExamRow[]; courseTitles: readonly string[] };

export const emptyBoard: ExamBoardData = { exams: [], courseTitles: [] };

export const startupFailureLabel = "Exam system startup error:";

// The papers come first: without their tables nothing is listed. Courses that cannot be read
// leave the list shown, with no course to schedule a paper for.
export async function readExamBoard(db: DatabaseHandle): Promise<ExamBoardData> {
  await ensureExamTables(db);
  const exams = await selectExamList(db);
  let courseTitles: string[] = [];
  try {
    courseTitles = await selectExamCourses(db);
  } catch (error) {
    console.error(startupFailureLabel, error);
  }
  return { exams, courseTitles };
}

// The candidates and scores of one paper, with the paper they were read for: the board shows
// them only while that paper is still the one the lists belong to.
export type ExamLedger = {
  exam: ExamRow | null;
  candidates: readonly CandidateRow[];
  scores: readonly ScoreRow[];
};

export const noLedger: ExamLedger = { exam: null, candidates: [], scores: [] };

export async function readExamLedger(db: DatabaseHandle, exam: ExamRow | null): Promise<ExamLedger> {
  if (exam === null) return noLedger;
  const candidates = await selectCandidatesOf(db, exam.course_title);
  const scores = await selectScoresOf(db, exam.id);
  return { exam, candidates, scores };
}

export function examKey(exam: ExamRow | null): string {
  return exam === null ? "" : String(exam.id);
}

// The paper chosen after a load: the one already chosen stays; with none chosen, the latest.
export function examChosenAfterLoad(chosenId: string, exams: readonly ExamRow[]): string {
  if (chosenId !== "" || exams.length === 0) return chosenId;
  return String(exams[0].id);
}
