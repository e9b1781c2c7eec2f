import { useCallback, useState } from "react";
import type { RefObject } from "react";
import type { DatabaseHandle } from "../../host";
import { showMessage } from "../../host";
import { confirmThenRun } from "../../shared/confirmThenRun";
import { withDatabase } from "../../shared/database";
import { firstFieldRefusal } from "../../shared/fieldChecks";
import { todayIsoDate } from "../../shared/format";
import { useStatusBanner } from "../../shared/StatusBanner";
import type { Banner } from "../../shared/StatusBanner";
import { useBusyAction } from "../../shared/useBusyAction";
import { useAfterSave, useEntryDraft } from "../../shared/useEntryDraft";
import { useRemovalFocus } from "../../shared/workFocus";
import { useKeyedViewData } from "../../shared/useViewData";
import { parseDecimal } from "../../shared/values";
import { emptyBoard, examChosenAfterLoad, examKey, noLedger, readExamBoard, readExamLedger, startupFailureLabel } from "./examBoardData";
import type { ExamBoardData } from "./examBoardData";
import { addExam, recordScore, removeScore } from "./examData";
import type { CandidateRow, ExamRow, ScoreRow } from "./examData";
import { examFieldRules, type ExamDraft } from "./ExamScheduleForm";
import { exceedsMaximum, gradeForMarks } from "./grading";
import type { ScoreDraft } from "./ScoreEntryCard";

const emptyScoreDraft: ScoreDraft = { studentId: "", marks: "" };

function freshExamDraft(courseTitles: readonly string[]): ExamDraft {
  return { name: "", courseTitle: courseTitles[0] ?? "", maxMarks: "100", date: todayIsoDate() };
}

// The paper chosen in the select ("" for "-- Choose Target Exam --"), the paper whose
// candidates and scores the lists hold (choosing no paper leaves the lists as they were), and
// the score being entered for the chosen paper.
type Selection = { chosenId: string; ledgerId: string; scoreDraft: ScoreDraft };

function choose(selection: Selection, examId: string): Selection {
  return { chosenId: examId, ledgerId: examId === "" ? selection.ledgerId : examId, scoreDraft: emptyScoreDraft };
}

const reportStartupFailure = (error: unknown) => console.error(startupFailureLabel, error);
const reportLedgerFailure = (error: unknown) => console.error("Failed to sync exam context arrays:", error);

// Everything the board draws, and what each of its controls does.
export type ExamBoardModel = {
  loading: boolean;
  banner: Banner;
  exams: readonly ExamRow[];
  courseTitles: readonly string[];
  examDraft: ExamDraft;
  examFormRef: RefObject<HTMLFormElement | null>;
  examSaving: boolean;
  changeExamDraft(draft: ExamDraft): void;
  scheduleExam(): void;
  chosenId: string;
  chooseExam(examId: string): void;
  candidates: readonly CandidateRow[];
  chosenMaxMarks: number;
  scoreDraft: ScoreDraft;
  scoreFormRef: RefObject<HTMLFormElement | null>;
  changeScoreDraft(draft: ScoreDraft): void;
  saveScore(): void;
  scoreSaving: boolean;
  // No paper chosen, or its candidates are still being read.
  scoreEntryDisabled: boolean;
  scores: readonly ScoreRow[];
  ledgerMaxMarks: number | null;
  ledgerPending: "loading" | "failed" | null;
  deleteScore(score: ScoreRow): void;
};

// The exam board's loads and writes: the papers and courses, the chosen paper's candidates and
// scores, a paper scheduled, a score recorded or removed.
export function useExamBoard(): ExamBoardModel {
  const status = useStatusBanner();
  const { show: showStatus } = status;
  const examSaving = useBusyAction();
  const scoreSaving = useBusyAction();
  const examEntry = useEntryDraft<ExamDraft>(() => freshExamDraft([]));
  const { draft: examDraft, setDraft: setExamDraft } = examEntry;
  const [selection, setSelection] = useState<Selection>({ chosenId: "", ledgerId: "", scoreDraft: emptyScoreDraft });
  const { chosenId, ledgerId, scoreDraft } = selection;
  const scoreEntry = useAfterSave(scoreDraft, (change) => setSelection((current) => ({ ...current, scoreDraft: change(current.scoreDraft) })));
  const removal = useRemovalFocus();

  // Each new exam list may choose the latest paper and preset the schedule form's course; a
  // list that is no longer the newest changes neither.
  const loadBoard = useCallback(async (db: DatabaseHandle, show: (data: ExamBoardData) => boolean) => {
    const data = await readExamBoard(db);
    if (show(data)) {
      setSelection((current) => {
        const next = examChosenAfterLoad(current.chosenId, data.exams);
        return next === current.chosenId ? current : choose(current, next);
      });
      setExamDraft((draft) => (draft.courseTitle === "" && data.courseTitles.length > 0 ? { ...draft, courseTitle: data.courseTitles[0] } : draft));
    }
    return data;
  }, [setExamDraft]);
  const board = useKeyedViewData("", loadBoard, emptyBoard, reportStartupFailure);

  const ledgerExam = board.data.exams.find((exam) => String(exam.id) === ledgerId) ?? null;
  const chosenExam = board.data.exams.find((exam) => String(exam.id) === chosenId) ?? null;
  const loadLedger = useCallback((db: DatabaseHandle) => readExamLedger(db, ledgerExam), [ledgerExam]);
  // Keyed by the paper: lists read for another paper (the answer to an earlier choice) are
  // never shown.
  const ledger = useKeyedViewData(ledgerId, loadLedger, noLedger, reportLedgerFailure);
  const shown = ledger.ready && examKey(ledger.data.exam) === ledgerId ? ledger.data : null;
  const ledgerPending = shown !== null ? null : !ledger.loading && ledger.failure !== null ? "failed" : "loading";
  const scoresBelongToChoice = chosenExam !== null && shown !== null && examKey(shown.exam) === chosenId && !ledger.loading;

  const scheduleExam = () =>
    void examSaving.run(async () => {
      const refusal = firstFieldRefusal(examFieldRules, examDraft);
      if (refusal !== "") {
        showStatus("error", `❌ ${refusal}`);
        return;
      }
      try {
        await withDatabase((db) =>
          addExam(db, {
            name: examDraft.name.trim(),
            courseTitle: examDraft.courseTitle,
            maxMarks: Number.parseInt(examDraft.maxMarks, 10),
            date: examDraft.date,
          }),
        );
      } catch (error) {
        console.error("Exam insert failed:", error);
        showStatus("error", "❌ Failed to create exam master entry.");
        return;
      }
      showStatus("success", "✅ Examination paper registered successfully!");
      examEntry.saved(examDraft, freshExamDraft(board.data.courseTitles));
      await board.reload();
    });

  const saveScore = () =>
    void scoreSaving.run(async () => {
      if (!scoresBelongToChoice || chosenExam === null || shown === null || scoreDraft.studentId === "") return;
      const studentId = Number(scoreDraft.studentId);
      // Only a candidate of the paper on screen can be scored for it.
      if (!shown.candidates.some((candidate) => candidate.id === studentId)) return;
      const marks = parseDecimal(scoreDraft.marks);
      const maxMarks = chosenExam.max_marks;
      if (exceedsMaximum(marks, maxMarks)) {
        showMessage(`⛔ Input Error: Obtained marks cannot exceed Maximum marks (${maxMarks}).`);
        return;
      }
      try {
        await withDatabase((db) => recordScore(db, { examId: chosenExam.id, studentId, marks, ...gradeForMarks(marks, maxMarks) }));
      } catch (error) {
        console.error("Score upsert failed:", error);
        showStatus("error", "❌ Failed to record performance score data.");
        return;
      }
      showStatus("success", "🎉 Student mark sheet record synchronized!");
      scoreEntry.saved(scoreDraft, emptyScoreDraft);
      await ledger.reload();
    });

  const deleteScore = (score: ScoreRow) =>
    void (async () => {
      const place = removal.starting();
      const deleted = await confirmThenRun({
        question: "Permanently wipe this score card entry from the register?",
        action: () => withDatabase((db) => removeScore(db, score.id)),
        failureMessage: "Delete action rejected.",
      });
      if (deleted) {
        removal.removed(place);
        await ledger.reload();
      }
    })();

  return {
    loading: board.loading || ledger.loading,
    banner: status.banner,
    exams: board.data.exams,
    courseTitles: board.data.courseTitles,
    examDraft,
    examFormRef: examEntry.formRef,
    examSaving: examSaving.busy,
    changeExamDraft: setExamDraft,
    scheduleExam,
    chosenId,
    chooseExam: (examId) => setSelection((current) => choose(current, examId)),
    candidates: shown?.candidates ?? [],
    chosenMaxMarks: chosenExam?.max_marks ?? 100,
    scoreDraft,
    scoreFormRef: scoreEntry.formRef,
    changeScoreDraft: (draft) => setSelection((current) => ({ ...current, scoreDraft: draft })),
    saveScore,
    scoreSaving: scoreSaving.busy,
    scoreEntryDisabled: !scoresBelongToChoice,
    scores: shown?.scores ?? [],
    ledgerMaxMarks: shown?.exam?.max_marks ?? null,
    ledgerPending,
    deleteScore,
  };
}
