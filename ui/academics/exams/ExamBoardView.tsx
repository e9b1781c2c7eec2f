import { RegisterLayout } from "../../shared/kit";
import { StatusBanner } from "../../shared/StatusBanner";
import { ExamScheduleForm } from "./ExamScheduleForm";
import { ScoreEntryCard } from "./ScoreEntryCard";
import { ScoreLedger } from "./ScoreLedger";
import type { ExamBoardModel } from "./useExamBoard";
import styles from "./ExamBoard.module.css";

// The board as drawn: the schedule and score forms beside the chosen paper's score sheet.
export function ExamBoardView({ board }: { board: ExamBoardModel }) {
  return (
    <div className="exam-board" data-loading={board.loading}>
      <RegisterLayout
        form={
          <div className={styles.cards}>
            <ExamScheduleForm
              formRef={board.examFormRef}
              draft={board.examDraft}
              courseTitles={board.courseTitles}
              busy={board.examSaving}
              onChange={board.changeExamDraft}
              onSubmit={board.scheduleExam}
            />
            <ScoreEntryCard
              formRef={board.scoreFormRef}
              exams={board.exams}
              chosenId={board.chosenId}
              onChoose={board.chooseExam}
              candidates={board.candidates}
              maxMarks={board.chosenMaxMarks}
              draft={board.scoreDraft}
              onChange={board.changeScoreDraft}
              onSubmit={board.saveScore}
              busy={board.scoreSaving}
              disabled={board.scoreEntryDisabled}
            />
            <StatusBanner banner={board.banner} />
          </div>
        }
        list={<ScoreLedger scores={board.scores} maxMarks={board.ledgerMaxMarks} pending={board.ledgerPending} onDelete={board.deleteScore} />}
      />
    </div>
  );
}
