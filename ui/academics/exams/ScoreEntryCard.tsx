import { useMemo, type FormEvent, type Ref } from "react";
import { Button, FormGrid, NumberField, Panel, SelectField } from "../../shared/kit";
import type { CandidateRow, ExamRow } from "./examData";

export type ScoreDraft = { studentId: string; marks: string };

type ScoreEntryCardProps = {
  exams: readonly ExamRow[];
  chosenId: string;
  onChoose(examId: string): void;
  candidates: readonly CandidateRow[];
  maxMarks: number;
  draft: ScoreDraft;
  onChange(draft: ScoreDraft): void;
  onSubmit(): void;
  busy: boolean;
  // No paper chosen, or its candidates are still being read.
  disabled: boolean;
  // The form element, for the focus after a save.
  formRef?: Ref<HTMLFormElement>;
};

export function ScoreEntryCard({ exams, chosenId, onChoose, candidates, maxMarks, draft, onChange, onSubmit, busy, disabled, formRef }: ScoreEntryCardProps) {
  const submit = (event: FormEvent) => {
    event.preventDefault();
    onSubmit();
  };
  const examOptions = useMemo(() => exams.map((exam) => ({ value: String(exam.id), label: `${exam.exam_name} (${exam.course_title})` })), [exams]);
  const candidateOptions = useMemo(() => candidates.map((candidate) => ({ value: String(candidate.id), label: candidate.full_name })), [candidates]);
  return (
    <Panel title="Record Student Score" icon="fas fa-marker">
      <FormGrid stacked>
        <SelectField
          label="Active Exam Register:"
          name="exam_id"
          value={chosenId}
          emptyOption="-- Choose Target Exam --"
          options={examOptions}
          onChange={onChoose}
        />
        <form ref={formRef} className="score-entry-form" onSubmit={submit}>
          <FormGrid stacked>
            <SelectField
              label="Select Eligible Candidate"
              name="student_id"
              required
              value={draft.studentId}
              emptyOption="-- Choose Enrolled Student --"
              options={candidateOptions}
              onChange={(studentId) => onChange({ ...draft, studentId })}
            />
            <NumberField
              label={`Marks Obtained (Max: ${maxMarks})`}
              name="marks_obtained"
              required
              step={0.5}
              placeholder="Enter marks"
              value={draft.marks}
              onChange={(marks) => onChange({ ...draft, marks })}
            />
            <Button type="submit" tone="success" busy={busy} disabled={disabled} block>
              Sync Score Entry
            </Button>
          </FormGrid>
        </form>
      </FormGrid>
    </Panel>
  );
}
