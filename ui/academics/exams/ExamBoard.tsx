import { ExamBoardView } from "./ExamBoardView";
import { useExamBoard } from "./useExamBoard";

// The view "Exam & Marks": papers scheduled for a course, one graded score per student and
// paper, and the score sheet of the chosen paper.
export function ExamBoard() {
  return <ExamBoardView board={useExamBoard()} />;
}
