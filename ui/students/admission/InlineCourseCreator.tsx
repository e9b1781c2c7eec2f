import type { FormEvent } from "react";

export type InlineCourseDraft = { title: string; duration: string; fees: string };

export const inlineCourseDurations = ["1 Month", "3 Months", "6 Months", "1 Year"] as const;

export const emptyInlineCourseDraft: InlineCourseDraft = { title: "", duration: "3 Months", fees: "" };

type InlineCourseCreatorProps = {
  draft: InlineCourseDraft;
  onChange: (draft: InlineCourseDraft) => void;
  onCancel: () => void;
  onSave: () => void;
};

// Laid over the admission card so a missing course can be added without leaving the form. It
// is a form of its own, outside the admission form, so its required fields are checked alone.
export function InlineCourseCreator({ draft, onChange, onCancel, onSave }: InlineCourseCreatorProps) {
  const submit = (event: FormEvent) => {
    event.preventDefault();
    onSave();
  };

  return (
    <div className="course-creator__veil">
      <form className="course-creator" onSubmit={submit} aria-label="Inline Course Creator">
        <h3 className="course-creator__title">Inline Course Creator</h3>
        <input
          name="newCourseTitle"
          type="text"
          required
          placeholder="Course Title"
          className="form-input"
          value={draft.title}
          onChange={(event) => onChange({ ...draft, title: event.target.value })}
        />
        <select
          name="newCourseDuration"
          className="form-input"
          value={draft.duration}
          onChange={(event) => onChange({ ...draft, duration: event.target.value })}
        >
          {inlineCourseDurations.map((duration) => (
            <option key={duration} value={duration}>
              {duration}
            </option>
          ))}
        </select>
        <input
          name="newCourseFees"
          type="number"
          required
          placeholder="Total Fees (₹)"
          className="form-input"
          value={draft.fees}
          onChange={(event) => onChange({ ...draft, fees: event.target.value })}
        />
        <div className="course-creator__buttons">
          <button type="button" className="button button--plain" onClick={onCancel}>
            Cancel
          </button>
          <button type="submit" className="button button--primary">
            Save & Select
          </button>
        </div>
      </form>
    </div>
  );
}
