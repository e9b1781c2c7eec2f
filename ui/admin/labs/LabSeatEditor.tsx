import { useMemo, useState, type FormEvent } from "react";
import { Button, FormActions, FormGrid, SelectField, Modal, FieldDisplay } from "../../shared/kit";
import { textOf } from "../../shared/values";
import type { LabSeatRow, LabStudent } from "./labData";
import { editorChoices, keepSeatedStudent, seatConditions } from "./labRules";
import styles from "./LabSeatEditor.module.css";

type LabSeatEditorProps = {
  seat: LabSeatRow;
  students: readonly LabStudent[];
  busy: boolean;
  onSave: (condition: string, studentChoice: string) => void;
  onDismiss: () => void;
};

export function LabSeatEditor({ seat, students, busy, onSave, onDismiss }: LabSeatEditorProps) {
  const [choices, setChoices] = useState(() => editorChoices(seat));
  const studentOptions = useMemo(
    () => students.map((student) => ({ value: String(student.id), label: `${textOf(student.full_name)} [${textOf(student.course)}]` })),
    [students],
  );
  const keepsSeated = choices.student === keepSeatedStudent && textOf(seat.assigned_student) !== "";
  const submit = (event: FormEvent) => {
    event.preventDefault();
    onSave(choices.condition, choices.student);
  };

  return (
    <Modal title={`Configure Terminal: ${textOf(seat.system_code)}`} onClose={onDismiss} busy={busy} width={460} veil="rgba(0, 0, 0, 0.5)">
      <form className="lab-seat-editor" onSubmit={submit}>
        <FormGrid stacked>
          <SelectField
            label="Machine Working Condition"
            name="condition"
            value={choices.condition}
            options={seatConditions}
            onChange={(condition) => setChoices({ ...choices, condition })}
          />
          {choices.condition === "Occupied" &&
            (keepsSeated ? (
              <FieldDisplay label="Assign Sitting Student">
                <span className={styles.seated}>
                  <span className={`seated-student ${styles.name}`}>{textOf(seat.assigned_student)}</span>
                  <Button tone="danger" onClick={() => setChoices({ ...choices, student: "" })}>
                    Evict
                  </Button>
                </span>
              </FieldDisplay>
            ) : (
              <SelectField
                label="Assign Sitting Student"
                name="student"
                required
                value={choices.student === keepSeatedStudent ? "" : choices.student}
                emptyOption="-- Select Active Seat User --"
                options={studentOptions}
                onChange={(student) => setChoices({ ...choices, student })}
              />
            ))}
        </FormGrid>
        <FormActions>
          <Button tone="plain" onClick={onDismiss} disabled={busy}>
            Dismiss
          </Button>
          <Button type="submit" busy={busy}>
            Preserve State
          </Button>
        </FormActions>
      </form>
    </Modal>
  );
}
