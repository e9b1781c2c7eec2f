import { Button, FormActions, FormGrid, NumberField, Panel, SelectField, DateField, TextField } from "../../shared/kit";
import { StatusBanner } from "../../shared/StatusBanner";
import { PhotoPicker } from "../PhotoPicker";
import { admissionFieldRules, genderChoices, mediumChoices, socialCategoryChoices, yesNoChoices } from "./admissionDraft";
import { batchTimeSlots } from "./batchTimeSlots";
import { InlineCourseCreator } from "./InlineCourseCreator";
import type { AdmissionFormModel } from "./useAdmissionForm";
import styles from "./AdmissionForm.module.css";

// The form as drawn: the student's fields, the course with its fee, and the course creator.
export function AdmissionFormView({ form }: { form: AdmissionFormModel }) {
  const { draft, edit, courses } = form;
  const addCourseButton = (
    <button type="button" className={styles.addCourse} onClick={form.openCreator}>
      + Add New Course
    </button>
  );

  return (
    <div className="admission">
      <Panel title="Student Admission Registry" icon="fas fa-user-plus" lead="Enroll new candidates into standard institutional databases.">
        <div className={styles.banner}>
          <StatusBanner banner={form.banner} showsInfo />
        </div>
        <form ref={form.formRef} className={`${styles.form} admission__form`} onSubmit={form.enrol}>
          <PhotoPicker
            photo={draft.photo}
            caption="Upload Student Profile Photo"
            hint="Accepts PNG, JPG, or JPEG. Automatically optimized for database storage."
            previewWidth={100}
            previewHeight={130}
            onPhoto={edit("photo")}
          />
          <FormGrid minFieldWidth={180}>
            <TextField label="Candidate Full Name *" name="full_name" maxLength={admissionFieldRules.full_name.maxLength} required placeholder="e.g. Tovan Brelik" value={draft.full_name} onChange={edit("full_name")} />
            <TextField label="Father / Husband Name *" name="guardian_name" maxLength={admissionFieldRules.guardian_name.maxLength} required placeholder="Guardian Name" value={draft.guardian_name} onChange={edit("guardian_name")} />
            <DateField label="Date of Birth *" rule={admissionFieldRules.dob} name="dob" required value={draft.dob} onChange={edit("dob")} />
            <SelectField label="Gender *" name="gender" options={genderChoices} value={draft.gender} onChange={edit("gender")} />
          </FormGrid>
          <FormGrid minFieldWidth={180}>
            <TextField label="Primary Contact Phone *" name="contact_number" maxLength={admissionFieldRules.contact_number.maxLength} required placeholder="10-digit mobile number" value={draft.contact_number} onChange={edit("contact_number")} />
            <TextField label="WhatsApp Mobile Number" name="whatsapp" maxLength={admissionFieldRules.whatsapp.maxLength} placeholder="Blank defaults to Primary Phone" value={draft.whatsapp} onChange={edit("whatsapp")} />
            <TextField label="Full Permanent Address *" name="address" maxLength={admissionFieldRules.address.maxLength} required wide placeholder="House number, Street, City, District" value={draft.address} onChange={edit("address")} />
          </FormGrid>
          <FormGrid minFieldWidth={180}>
            <TextField label="Highest Qualification" name="education" maxLength={admissionFieldRules.education.maxLength} placeholder="e.g. 12th, B.Com, BCA" value={draft.education} onChange={edit("education")} />
            <TextField label="Prior Computer Knowledge" name="prev_course" maxLength={admissionFieldRules.prev_course.maxLength} placeholder="e.g. None, Basic Typing" value={draft.prev_course} onChange={edit("prev_course")} />
            <SelectField label="Instruction Medium" name="medium" options={mediumChoices} value={draft.medium} onChange={edit("medium")} />
            <SelectField label="Social Category" name="category" options={socialCategoryChoices} value={draft.category} onChange={edit("category")} />
            <SelectField label="BPL Status Holder" name="bpl" options={yesNoChoices} value={draft.bpl} onChange={edit("bpl")} />
            <SelectField label="Physical Disability" name="disability" options={yesNoChoices} value={draft.disability} onChange={edit("disability")} />
          </FormGrid>
          <div className={styles.courseGroup}>
            <FormGrid minFieldWidth={180}>
              <SelectField
                label="Selected Target Course *"
                aside={addCourseButton}
                name="course"
                required
                emptyOption="-- Select Block --"
                options={courses.map((course) => course.title)}
                value={draft.course}
                onChange={form.chooseCourse}
              />
              <SelectField label="Preferred Batch Time Slot" name="batch_time" options={batchTimeSlots} value={draft.batch_time} onChange={edit("batch_time")} />
              <DateField label="Admission Log Date *" rule={admissionFieldRules.admission_date} name="admission_date" required value={draft.admission_date} onChange={edit("admission_date")} />
              <NumberField label="Assigned Fee Structure (₹) *" name="total_fee" required highlighted value={draft.total_fee} onChange={edit("total_fee")} />
            </FormGrid>
          </div>
          <FormActions>
            <Button type="submit" busy={form.enrolling}>
              {form.enrolling ? "Processing Profile..." : "Complete Student Enrollment"}
            </Button>
          </FormActions>
        </form>
      </Panel>
      {form.creatorOpen && (
        <InlineCourseCreator
          draft={form.courseDraft}
          busy={form.addingCourse}
          onChange={form.changeCourseDraft}
          onCancel={form.closeCreator}
          onSave={form.saveInlineCourse}
        />
      )}
    </div>
  );
}
