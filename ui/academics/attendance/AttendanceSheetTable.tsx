import { Badge, Button, DataTable, RowActions } from "../../shared/kit";
import type { Column } from "../../shared/kit";
import type { SheetStudent } from "./attendanceData";
import { absenceBadge } from "./attendanceRules";
import type { Mark, Marks } from "./attendanceRules";
import styles from "./AttendanceSheetTable.module.css";

type AttendanceSheetTableProps = {
  course: string;
  date: string;
  students: readonly SheetStudent[];
  marks: Marks;
  totals: ReadonlyMap<number, number>;
  onMark(studentId: number, mark: Mark): void;
  onMarkAll(mark: Mark): void;
  onSave(): void;
  saving: boolean;
  // A newer sheet is being read: what is shown may be about to change.
  saveDisabled: boolean;
};

export function AttendanceSheetTable({ course, date, students, marks, totals, onMark, onMarkAll, onSave, saving, saveDisabled }: AttendanceSheetTableProps) {
  const markOf = (student: SheetStudent): Mark => marks[student.id] ?? "P";
  const columns: Column<SheetStudent>[] = [
    { header: "STUDENT NAME", cell: (student) => <strong className="attendance-name">{student.full_name}</strong> },
    { header: "PHONE", nowrap: true, cell: (student) => <span className="attendance-phone">{student.phone}</span> },
    {
      header: "STATUS",
      nowrap: true,
      cell: (student) => {
        const mark = markOf(student);
        return (
          <RowActions>
            <Button tone={mark === "P" ? "success" : "plain"} aria-pressed={mark === "P"} onClick={() => onMark(student.id, "P")}>
              Present
            </Button>
            <Button tone={mark === "A" ? "danger" : "plain"} aria-pressed={mark === "A"} onClick={() => onMark(student.id, "A")}>
              Absent
            </Button>
          </RowActions>
        );
      },
    },
    {
      header: "ABSENCE METRICS",
      nowrap: true,
      cell: (student) => {
        const badge = absenceBadge(totals.get(student.id) ?? 0);
        return (
          <span className="attendance-absences">
            <Badge colours={badge.colours}>{badge.text}</Badge>
          </span>
        );
      },
    },
  ];

  return (
    <div className="attendance-sheet" data-course={course} data-date={date}>
      <div className={styles.toolbar}>
        <div className={styles.markAll}>
          <Button tone="plain" icon="fas fa-check-double" onClick={() => onMarkAll("P")}>
            Mark All Present
          </Button>
          <Button tone="plain" icon="fas fa-user-times" onClick={() => onMarkAll("A")}>
            Mark All Absent
          </Button>
        </div>
        <Button data-action="save-attendance" icon="fas fa-save" busy={saving} disabled={saveDisabled} onClick={onSave}>
          {" Save Attendance"}
        </Button>
      </div>
      <DataTable
        className="attendance-table"
        columns={columns}
        rows={students}
        rowKey={(student) => student.id}
        rowProps={(student) => ({
          "data-student-id": student.id,
          "data-mark": markOf(student),
          className: markOf(student) === "A" ? styles.absent : undefined,
        })}
        emptyText=""
      />
    </div>
  );
}
