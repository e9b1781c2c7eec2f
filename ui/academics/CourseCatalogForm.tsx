import type { CSSProperties, FormEvent } from "react";
import { courseCategories, courseDurations, defaultCourseCategory, defaultCourseDuration } from "./courses";

export type CourseDraft = { title: string; category: string; duration: string; fees: string };

export const emptyCourseDraft: CourseDraft = {
  title: "",
  category: defaultCourseCategory,
  duration: defaultCourseDuration,
  fees: "",
};

type CourseCatalogFormProps = {
  draft: CourseDraft;
  busy: boolean;
  onChange: (draft: CourseDraft) => void;
  onSubmit: () => void;
};

const fieldStyle: CSSProperties = { display: "flex", flexDirection: "column", gap: 6, marginBottom: 14 };
const labelStyle: CSSProperties = { fontSize: 12, fontWeight: 600, color: "#475569", textTransform: "uppercase" };
const inputStyle: CSSProperties = { padding: "9px 10px", border: "1px solid #cbd5e1", borderRadius: 6, fontSize: 14 };
const pairStyle: CSSProperties = { display: "grid", gridTemplateColumns: "1fr 1fr", gap: 12 };
const submitStyle: CSSProperties = {
  width: "100%",
  padding: "11px 14px",
  border: "none",
  borderRadius: 6,
  background: "#2563eb",
  color: "#fff",
  fontWeight: 600,
  cursor: "pointer",
};

export function CourseCatalogForm({ draft, busy, onChange, onSubmit }: CourseCatalogFormProps) {
  const edit = (field: keyof CourseDraft) => (value: string) => onChange({ ...draft, [field]: value });
  const submit = (event: FormEvent) => {
    event.preventDefault();
    onSubmit();
  };

  return (
    <form onSubmit={submit}>
      <label style={fieldStyle}>
        <span style={labelStyle}>Course Title</span>
        <input
          name="title"
          type="text"
          required
          placeholder="e.g. Libre Office"
          value={draft.title}
          onChange={(event) => edit("title")(event.target.value)}
          style={inputStyle}
        />
      </label>
      <label style={fieldStyle}>
        <span style={labelStyle}>Academic Category</span>
        <select name="category" value={draft.category} onChange={(event) => edit("category")(event.target.value)} style={inputStyle}>
          {courseCategories.map((category) => (
            <option key={category} value={category}>
              {category}
            </option>
          ))}
        </select>
      </label>
      <div style={pairStyle}>
        <label style={fieldStyle}>
          <span style={labelStyle}>Duration</span>
          <select name="duration" value={draft.duration} onChange={(event) => edit("duration")(event.target.value)} style={inputStyle}>
            {courseDurations.map((duration) => (
              <option key={duration} value={duration}>
                {duration}
              </option>
            ))}
          </select>
        </label>
        <label style={fieldStyle}>
          <span style={labelStyle}>Standard Fee (₹)</span>
          <input
            name="fees"
            type="number"
            step={1}
            required
            placeholder="Total Cost"
            value={draft.fees}
            onChange={(event) => edit("fees")(event.target.value)}
            style={inputStyle}
          />
        </label>
      </div>
      <button type="submit" disabled={busy} style={{ ...submitStyle, opacity: busy ? 0.7 : 1 }}>
        {busy ? "Writing to Database..." : "Publish Blueprint"}
      </button>
    </form>
  );
}
