import type { FormEvent } from "react";
import { Button, FormActions, FormGrid, Modal, NumberField, SelectField, DateField, TextField } from "../../shared/kit";
import { textOf } from "../../shared/values";
import { genderChoices, mediumChoices, socialCategoryChoices, yesNoChoices } from "../admission/admissionDraft";
import { PhotoPicker } from "../PhotoPicker";
import { studentEditRules, type EditedColumn, type StudentEditDraft } from "./studentEdit";
import styles from "./StudentEditOverlay.module.css";

type StudentEditOverlayProps = {
  draft: StudentEditDraft;
  // The photo the student has now, shown until a new one is picked.
  storedPhoto: string | undefined;
  // A save under way: the save button is disabled, so a double click saves (and says so) once.
  busy: boolean;
  onChange: (draft: StudentEditDraft) => void;
  onSave: () => void;
  onCancel: () => void;
};

function GroupTitle({ children }: { children: string }) {
  return <h3 className={styles.groupTitle}>{children}</h3>;
}

export function StudentEditOverlay({ draft, storedPhoto, busy, onChange, onSave, onCancel }: StudentEditOverlayProps) {
  const edit = (column: EditedColumn) => (value: string) => onChange({ ...draft, [column]: value });
  const field = (column: EditedColumn) => textOf(draft[column]);
  // An empty stored choice shows its fallback; the draft keeps "" until another is picked.
  const choice = (column: EditedColumn, fallback: string) => field(column) || fallback;
  const submit = (event: FormEvent) => {
    event.preventDefault();
    onSave();
  };

  return (
    <Modal width={800} busy={busy} veil="rgba(0, 0, 0, 0.6)" onClose={onCancel} title={<span className="edit__title">Edit Student Profile: {field("full_name")}</span>}>
      <form className="student-edit" onSubmit={submit}>
        <div className={styles.photo}>
          <PhotoPicker
            photo={typeof draft.photo === "string" ? draft.photo : (storedPhoto ?? "")}
            caption="Update Profile Photo"
            hint="Accepts PNG, JPG. Image is automatically optimized and securely saved to the database."
            previewWidth={90}
            previewHeight={120}
            onPhoto={edit("photo")}
          />
        </div>
        <FormGrid minFieldWidth={200}>
          <GroupTitle>Personal Details</GroupTitle>
          <TextField label="Full Name" name="full_name" maxLength={studentEditRules.full_name.maxLength} required value={field("full_name")} onChange={edit("full_name")} />
          <TextField label="Father/Husband Name" name="guardian_name" maxLength={studentEditRules.guardian_name.maxLength} required value={field("guardian_name")} onChange={edit("guardian_name")} />
          <DateField label="Date of Birth" rule={studentEditRules.dob} name="dob" required value={field("dob")} onChange={edit("dob")} />
          <SelectField label="Gender" name="gender" options={genderChoices} value={choice("gender", genderChoices[0])} onChange={edit("gender")} />

          <GroupTitle>Contact Details</GroupTitle>
          <TextField label="Primary Phone" name="contact_number" maxLength={studentEditRules.contact_number.maxLength} required value={field("contact_number")} onChange={edit("contact_number")} />
          <TextField label="WhatsApp" name="whatsapp" maxLength={studentEditRules.whatsapp.maxLength} value={field("whatsapp")} onChange={edit("whatsapp")} />
          <TextField label="Address" name="address" maxLength={studentEditRules.address.maxLength} required wide value={field("address")} onChange={edit("address")} />

          <GroupTitle>Academic &amp; Demographics</GroupTitle>
          <TextField label="Education" name="education" maxLength={studentEditRules.education.maxLength} value={field("education")} onChange={edit("education")} />
          <TextField label="Previous Course" name="prev_course" maxLength={studentEditRules.prev_course.maxLength} value={field("prev_course")} onChange={edit("prev_course")} />
          <SelectField label="Medium" name="medium" options={mediumChoices} value={choice("medium", "Hindi")} onChange={edit("medium")} />
          <SelectField label="Category" name="category" options={socialCategoryChoices} value={choice("category", "General")} onChange={edit("category")} />
          <SelectField label="BPL" name="bpl" options={yesNoChoices} value={choice("bpl", "No")} onChange={edit("bpl")} />
          <SelectField label="Disability" name="disability" options={yesNoChoices} value={choice("disability", "No")} onChange={edit("disability")} />

          <GroupTitle>Course Enrollment</GroupTitle>
          <TextField label="Course" name="course" maxLength={studentEditRules.course.maxLength} required value={field("course")} onChange={edit("course")} />
          <TextField label="Batch Time" name="batch_time" maxLength={studentEditRules.batch_time.maxLength} value={field("batch_time")} onChange={edit("batch_time")} />
          <DateField label="Admission Date" rule={studentEditRules.admission_date} name="admission_date" required value={field("admission_date")} onChange={edit("admission_date")} />
          {/* A cleared fee shows as cleared, so the next figure typed stands alone; it is saved
              as 0 (see editedTotalFee), and so the field asks for nothing. */}
          <NumberField label="Total Fee (₹)" name="total_fee" highlighted value={field("total_fee")} onChange={edit("total_fee")} />
        </FormGrid>
        <FormActions>
          <Button type="submit" busy={busy}>
            Save All Changes
          </Button>
          <Button tone="plain" onClick={onCancel} disabled={busy}>
            Cancel
          </Button>
        </FormActions>
      </form>
    </Modal>
  );
}
