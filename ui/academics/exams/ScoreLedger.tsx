import { Badge, DataTable, IconButton, Panel } from "../../shared/kit";
import type { Column } from "../../shared/kit";
import type { ScoreRow } from "./examData";
import { isFailingStatus } from "./grading";
import styles from "./ScoreLedger.module.css";

type ScoreLedgerProps = {
  scores: readonly ScoreRow[];
  // The maximum of the paper the scores belong to.
  maxMarks: number | null;
  // Why the chosen paper's scores are not shown yet: still being read, or the read failed.
  pending: "loading" | "failed" | null;
  onDelete(score: ScoreRow): void;
};

const pendingText = {
  loading: "Loading score cards...",
  failed: "The score cards of this exam could not be read.",
  none: "📝 No score cards submitted for this exam checkpoint yet.",
};

export function ScoreLedger({ scores, maxMarks, pending, onDelete }: ScoreLedgerProps) {
  const columns: Column<ScoreRow>[] = [
    { header: "STUDENT NAME", cell: (score) => <strong className="score-student">{score.full_name}</strong> },
    {
      header: "SCORE",
      nowrap: true,
      cell: (score) => (
        <span className="score-marks">
          {score.marks_obtained} <small className={styles.outOf}>/ {maxMarks}</small>
        </span>
      ),
    },
    {
      header: "GRADE",
      nowrap: true,
      cell: (score) => <strong className={`score-grade ${isFailingStatus(score.status) ? styles.failGrade : styles.passGrade}`}>{score.grade}</strong>,
    },
    {
      header: "STATUS",
      nowrap: true,
      cell: (score) => (
        <span className="score-status">
          <Badge tone={isFailingStatus(score.status) ? "red" : "green"}>{score.status}</Badge>
        </span>
      ),
    },
    {
      header: "DROP",
      pinned: 48,
      nowrap: true,
      cell: (score) => <IconButton icon="fas fa-trash-alt" label="Delete Score" tone="red" onClick={() => onDelete(score)} />,
    },
  ];
  return (
    <Panel title="Academic Performance Ledger" lead="Review examination grade summaries and score sheets.">
      <DataTable
        className="score-ledger"
        columns={columns}
        rows={scores}
        rowKey={(score) => score.id}
        rowProps={(score) => ({ "data-score-id": score.id, className: isFailingStatus(score.status) ? styles.failRow : undefined })}
        maxHeight="70vh"
        emptyText={pendingText[pending ?? "none"]}
      />
    </Panel>
  );
}
