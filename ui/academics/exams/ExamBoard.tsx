import { useCallback, useState } from "react";
import type { DatabaseHandle } from "../../host";
import { showMessage } from "../../host";
import { confirmThenRun } from "../../shared/confirmThenRun";
import { withDatabase } from "../../shared/database";
import { todayIsoDate } from "../../shared/format";
import { RegisterLayout } from "../../shared/kit";
import { StatusBanner, useStatusBanner } from "../../shared/StatusBanner";
import { useBusyAction } from "../../shared/useBusyAction";
import { useKeyedViewData, useViewData } from "../../shared/useViewData";
import { numberOf, parseDecimal } from "../../shared/values";
import { emptyBoard, examChosenAfterLoad, examKey, noLedger, readExamBoard, readExamLedger, startupFailureLabel } from "./examBoardData";
import { addExam, recordScore, removeScore } from "./examData";
import type { ScoreRow } from "./examData";
import { ExamScheduleForm } from "./ExamScheduleForm";
import type { ExamDraft } from "./ExamScheduleForm";
import { exceedsMaximum, gradeForMarks } from "./grading";
import { ScoreEntryCard } from "./ScoreEntryCard";
import type { ScoreDraft } from "./ScoreEntryCard";
import { ScoreLedger } from "./ScoreLedger";
import styles from "./ExamBoard.module.css";

const emptyScoreDraft: ScoreDraft = { studentId: "", marks: "" };

function freshExamDraft(courseTitles: readonly string[]): ExamDraft {
  return { name: "", courseTitle: courseTitles[0] ?? "", maxMarks: "100", date: todayIsoDate() };
}

const reportStartupFailure = (error: unknown) => console.error(startupFailureLabel, error);
const reportLedgerFailure = (error: unknown) => console.error("Failed to sync exam context arrays:", error);

// The view "Exam & Marks": papers scheduled for a course, one graded score per student and
// paper, and the score sheet of the chosen paper.
export function ExamBoard() {
  const status = useStatusBanner();
  const { show: showStatus } = status;
  const examSaving = useBusyAction();
  const scoreSaving = useBusyAction();
  const [examDraft, setExamDraft] = useState<ExamDraft>(() => freshExamDraft([]));
  const [scoreDraft, setScoreDraft] = useState<ScoreDraft>(emptyScoreDraft);

  const board = useViewData(readExamBoard, emptyBoard, reportStartupFailure);
  // The paper chosen in the select ("" for "-- Choose Target Exam --"), and the paper whose
  // candidates and scores the lists hold: choosing no paper leaves the lists as they were.
  const [chosenId, setChosenId] = useState("");
  const [ledgerId, setLedgerId] = useState("");
  const choose = (examId: string) => {
    setChosenId(examId);
    setScoreDraft(emptyScoreDraft);
    if (examId !== "") setLedgerId(examId);
  };

  // Each new exam list may choose the latest paper and preset the schedule form's course.
  const [boardSeen, setBoardSeen] = useState(board.data);
  if (boardSeen !== board.data) {
    setBoardSeen(board.data);
    const next = examChosenAfterLoad(chosenId, board.data.exams);
    if (next !== chosenId) choose(next);
    if (examDraft.courseTitle === "" && board.data.courseTitles.length > 0) {
      setExamDraft({ ...examDraft, courseTitle: board.data.courseTitles[0] });
    }
  }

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
    examSaving.run(async () => {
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
      setExamDraft(freshExamDraft(board.data.courseTitles));
      await board.reload();
    });

  const saveScore = () =>
    scoreSaving.run(async () => {
      if (!scoresBelongToChoice || chosenExam === null || shown === null || scoreDraft.studentId === "") return;
      const studentId = Number(scoreDraft.studentId);
      // Only a candidate of the paper on screen can be scored for it.
      if (!shown.candidates.some((candidate) => Number(candidate.id) === studentId)) return;
      const marks = parseDecimal(scoreDraft.marks);
      const maxMarks = numberOf(chosenExam.max_marks);
      if (exceedsMaximum(marks, maxMarks)) {
        showMessage(`⛔ Input Error: Obtained marks cannot exceed Maximum marks (${chosenExam.max_marks}).`);
        return;
      }
      try {
        await withDatabase((db) => recordScore(db, { examId: Number(chosenExam.id), studentId, marks, ...gradeForMarks(marks, maxMarks) }));
      } catch (error) {
        console.error("Score upsert failed:", error);
        showStatus("error", "❌ Failed to record performance score data.");
        return;
      }
      showStatus("success", "🎉 Student mark sheet record synchronized!");
      setScoreDraft(emptyScoreDraft);
      await ledger.reload();
    });

  const deleteScore = async (score: ScoreRow) => {
    const deleted = await confirmThenRun({
      question: "Permanently wipe this score card entry from the register?",
      action: () => withDatabase((db) => removeScore(db, Number(score.id))),
      failureMessage: "Delete action rejected.",
    });
    if (deleted) await ledger.reload();
  };

  return (
    <div className="exam-board" data-loading={board.loading || ledger.loading}>
      <RegisterLayout
        form={
          <div className={styles.cards}>
            <ExamScheduleForm
              draft={examDraft}
              courseTitles={board.data.courseTitles}
              busy={examSaving.busy}
              onChange={setExamDraft}
              onSubmit={scheduleExam}
            />
            <ScoreEntryCard
              exams={board.data.exams}
              chosenId={chosenId}
              onChoose={choose}
              candidates={shown?.candidates ?? []}
              maxMarks={chosenExam?.max_marks ?? 100}
              draft={scoreDraft}
              onChange={setScoreDraft}
              onSubmit={saveScore}
              busy={scoreSaving.busy}
              disabled={!scoresBelongToChoice}
            />
            <StatusBanner banner={status.banner} />
          </div>
        }
        list={
          <ScoreLedger
            scores={shown?.scores ?? []}
            maxMarks={shown?.exam?.max_marks ?? null}
            pending={ledgerPending}
            onDelete={deleteScore}
          />
        }
      />
    </div>
  );
}
