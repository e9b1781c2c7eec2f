import type { CSSProperties } from "react";
import { formatRupees } from "../shared/format";
import type { CourseRow } from "./courses";

type CourseCatalogTableProps = {
  courses: CourseRow[];
  onDelete: (course: CourseRow) => void;
};

const tableStyle: CSSProperties = { width: "100%", borderCollapse: "collapse", fontSize: 14 };
const headStyle: CSSProperties = {
  textAlign: "left",
  padding: "10px 12px",
  fontSize: 12,
  color: "#64748b",
  borderBottom: "2px solid #e2e8f0",
};
const cellStyle: CSSProperties = { padding: "10px 12px", borderBottom: "1px solid #f1f5f9", verticalAlign: "top" };
const deleteStyle: CSSProperties = {
  border: "none",
  background: "#fee2e2",
  color: "#dc2626",
  borderRadius: 6,
  padding: "6px 9px",
  cursor: "pointer",
};

function text(value: unknown): string {
  return value === null || value === undefined ? "" : String(value);
}

export function CourseCatalogTable({ courses, onDelete }: CourseCatalogTableProps) {
  return (
    <table style={tableStyle} className="course-roster">
      <thead>
        <tr>
          <th style={headStyle}>COURSE TITLE</th>
          <th style={headStyle}>CATEGORY</th>
          <th style={headStyle}>FEES</th>
          <th style={headStyle}>ACTION</th>
        </tr>
      </thead>
      <tbody>
        {courses.length === 0 ? (
          <tr>
            <td colSpan={4} style={{ ...cellStyle, textAlign: "center", color: "#94a3b8" }}>
              No active course blueprints found in the system.
            </td>
          </tr>
        ) : (
          courses.map((course) => (
            <tr key={course.id} data-course-id={course.id}>
              <td style={cellStyle}>
                <strong className="course-title">{text(course.title)}</strong>
                <div style={{ fontSize: 12, color: "#64748b", marginTop: 4 }}>
                  <i className="far fa-clock" /> <span className="course-duration">{text(course.duration) || "Not Set"}</span>
                </div>
              </td>
              <td style={cellStyle} className="course-category">
                {text(course.category) || "Legacy Course"}
              </td>
              <td style={cellStyle} className="course-fees">
                {formatRupees(Number(course.fees ?? 0))}
              </td>
              <td style={cellStyle}>
                <button type="button" title="Delete Course" style={deleteStyle} onClick={() => onDelete(course)}>
                  <i className="fas fa-trash-alt" />
                </button>
              </td>
            </tr>
          ))
        )}
      </tbody>
    </table>
  );
}
