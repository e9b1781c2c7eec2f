import type { FormEvent } from "react";
import { genderChoices, mediumChoices, socialCategoryChoices, yesNoChoices } from "../admission/admissionDraft";
import { ChoiceField, TextField } from "../FormField";
import { PhotoPicker } from "../PhotoPicker";
import type { EditedColumn, StudentEditDraft } from "./studentEdit";

type StudentEditOverlayProps = {
  draft: StudentEditDraft;
  // The photo the student has now, shown until a new one is picked.
  storedPhoto: string | undefined;
  onChange: (draft: StudentEditDraft) => void;
  onSave: () => void;
  onCancel: () => void;
};

function text(value: unknown): string {
  return value === null || value === undefined ? "" : String(value);
}

export function StudentEditOverlay({ draft, storedPhoto, onChange, onSave, onCancel }: StudentEditOverlayProps) {
  const edit = (column: EditedColumn) => (value: string) => onChange({ ...draft, [column]: value });
  const field = (column: EditedColumn) => text(draft[column]);
  // An empty stored choice shows its fallback; the draft keeps "" until another is picked.
  const choice = (column: EditedColumn, fallback: string) => field(column) || fallback;
  const submit = (event: FormEvent) => {
    event.preventDefault();
    onSave();
  };

  return (
    <div className="overlay" role="dialog" aria-label="Edit Student Profile">
      <form className="overlay__panel overlay__panel--edit" onSubmit={submit}>
        <h2 className="edit__title">Edit Student Profile: {field("full_name")}</h2>
        <PhotoPicker
          photo={typeof draft.photo === "string" ? draft.photo : (storedPhoto ?? "")}
          caption="Update Profile Photo"
          hint="Accepts PNG, JPG. Image is automatically optimized and securely saved to the database."
          previewWidth={90}
          previewHeight={120}
          onPhoto={edit("photo")}
        />
        <div className="form-grid form-grid--two">
          <h3 className="form-group-title">Personal Details</h3>
          <TextField label="Full Name" name="full_name" required value={field("full_name")} onChange={edit("full_name")} />
          <TextField label="Father/Husband Name" name="guardian_name" required value={field("guardian_name")} onChange={edit("guardian_name")} />
          <TextField label="Date of Birth" name="dob" type="date" required value={field("dob")} onChange={edit("dob")} />
          <ChoiceField label="Gender" name="gender" choices={genderChoices} value={choice("gender", genderChoices[0])} onChange={edit("gender")} />

          <h3 className="form-group-title">Contact Details</h3>
          <TextField label="Primary Phone" name="contact_number" required value={field("contact_number")} onChange={edit("contact_number")} />
          <TextField label="WhatsApp" name="whatsapp" value={field("whatsapp")} onChange={edit("whatsapp")} />
          <TextField label="Address" name="address" required wide value={field("address")} onChange={edit("address")} />

          <h3 className="form-group-title">Academic &amp; Demographics</h3>
          <TextField label="Education" name="education" value={field("education")} onChange={edit("education")} />
          <TextField label="Previous Course" name="prev_course" value={field("prev_course")} onChange={edit("prev_course")} />
          <ChoiceField label="Medium" name="medium" choices={mediumChoices} value={choice("medium", "Hindi")} onChange={edit("medium")} />
          <ChoiceField label="Category" name="category" choices={socialCategoryChoices} value={choice("category", "General")} onChange={edit("category")} />
          <ChoiceField label="BPL" name="bpl" choices={yesNoChoices} value={choice("bpl", "No")} onChange={edit("bpl")} />
          <ChoiceField label="Disability" name="disability" choices={yesNoChoices} value={choice("disability", "No")} onChange={edit("disability")} />

          <h3 className="form-group-title">Course Enrollment</h3>
          <TextField label="Course" name="course" required value={field("course")} onChange={edit("course")} />
          <TextField label="Batch Time" name="batch_time" value={field("batch_time")} onChange={edit("batch_time")} />
          <TextField label="Admission Date" name="admission_date" type="date" required value={field("admission_date")} onChange={edit("admission_date")} />
          <TextField
            label="Total Fee (₹)"
            name="total_fee"
            type="number"
            required
            highlighted
            value={field("total_fee") === "" ? "0" : field("total_fee")}
            onChange={edit("total_fee")}
          />
        </div>
        <div className="edit__buttons">
          <button type="submit" className="button button--primary">
            Save All Changes
          </button>
          <button type="button" className="button button--plain" onClick={onCancel}>
            Cancel
          </button>
        </div>
      </form>
    </div>
  );
}
