import { Badge, Button, FormActions } from "../../shared/kit";
import { completionColours } from "./syllabusRules";
import styles from "./SyllabusTracker.module.css";

type TopicChecklistProps = {
  topics: readonly string[];
  completed: Readonly<Record<string, boolean>>;
  percent: number;
  onFlip(topic: string): void;
  onConfirm(): void;
};

export function CompletionBadge({ percent }: { percent: number }) {
  return (
    <span className="syllabus-percent">
      <Badge colours={completionColours(percent)}>{`${percent}% Completed`}</Badge>
    </span>
  );
}

// A click anywhere on a topic's row flips its tick.
export function TopicChecklist({ topics, completed, percent, onFlip, onConfirm }: TopicChecklistProps) {
  return (
    <>
      <div className={styles.track}>
        <div className={percent === 100 ? `${styles.bar} ${styles.full} syllabus-bar` : `${styles.bar} syllabus-bar`} style={{ width: `${percent}%` }} />
      </div>
      <div className={`${styles.topics} syllabus-topics`}>
        {topics.map((topic) => {
          const done = completed[topic] === true;
          return (
            <button
              key={topic}
              type="button"
              className={done ? `${styles.topic} ${styles.done}` : styles.topic}
              data-topic={topic}
              data-completed={done}
              aria-pressed={done}
              onClick={() => onFlip(topic)}
            >
              <i className={done ? "fas fa-check-circle" : "fas fa-circle"} />
              <span>{topic}</span>
            </button>
          );
        })}
      </div>
      {topics.length > 0 && (
        <FormActions>
          <Button tone="success" icon="fas fa-save" onClick={onConfirm}>
            {" Confirm Updates"}
          </Button>
        </FormActions>
      )}
    </>
  );
}
