import { useCallback, useEffect, useRef, useState, type FormEvent } from "react";
import { showMessage } from "../../host";
import { withDatabase } from "../../shared/database";
import { todayIsoDate } from "../../shared/format";
import { Button, FormActions, FormGrid, NumberField, Panel, SelectField, TextField } from "../../shared/kit";
import { StatusBanner, useStatusBanner } from "../../shared/StatusBanner";
import { useBusyAction } from "../../shared/useBusyAction";
import { useViewData } from "../../shared/useViewData";
import { PhotoPicker } from "../PhotoPicker";
import { addInlineCourse, enrolStudent, loadCourseChoices } from "./admissionData";
import {
  chooseCourse,
  courseDefaults,
  emptyAdmissionDraft,
  enrolmentValues,
  genderChoices,
  mediumChoices,
  readFee,
  socialCategoryChoices,
  yesNoChoices,
  type AdmissionDraft,
} from "./admissionDraft";
import { batchTimeSlots } from "./batchTimeSlots";
import { InlineCourseCreator, emptyInlineCourseDraft, type InlineCourseDraft } from "./InlineCourseCreator";
import styles from "./AdmissionForm.module.css";

const enrolmentClearMs = 4000;
const courseAddedClearMs = 3000;
const courseRefusal = "Failed to add course. Make sure the title isn't a duplicate!";
// The creator's refusal, with the reason on a line of its own.
const blankCourseTitleRefusal = `${courseRefusal}\nA course title of blanks only is no title.`;

function reportCourseLoadFailure(error: unknown) {
  console.error("Failed to initialize course master data:", error);
}

// The view "Student Admission": enrols one student per submission.
export function AdmissionForm() {
  const [draft, setDraft] = useState<AdmissionDraft>(() => emptyAdmissionDraft([], todayIsoDate()));
  const [courseDraft, setCourseDraft] = useState<InlineCourseDraft>(emptyInlineCourseDraft);
  const [creatorOpen, setCreatorOpen] = useState(false);
  const enrolling = useBusyAction();
  const addingCourse = useBusyAction();
  const status = useStatusBanner();
  const choices = useViewData(loadCourseChoices, [], reportCourseLoadFailure);
  const courses = choices.data;

  // The first course and its fee are filled in once, when the mount's load has answered.
  const mountLoadSeen = useRef(false);
  useEffect(() => {
    if (choices.loading || mountLoadSeen.current) return;
    mountLoadSeen.current = true;
    if (courses.length > 0) setDraft((current) => ({ ...current, ...courseDefaults(courses) }));
  }, [choices.loading, courses]);

  const edit = useCallback((field: keyof AdmissionDraft) => (value: string) => setDraft((current) => ({ ...current, [field]: value })), []);

  const saveInlineCourse = () =>
    addingCourse.run(async () => {
      const title = courseDraft.title.trim();
      // A title of blanks only is no course: nothing is written, and the creator says so.
      if (title === "") {
        showMessage(blankCourseTitleRefusal);
        return;
      }
      const typedFee = courseDraft.fees;
      try {
        await withDatabase((db) => addInlineCourse(db, { title, duration: courseDraft.duration, fees: readFee(typedFee) }));
      } catch (error) {
        console.error("Inline course creation failed:", error);
        showMessage(courseRefusal);
        return;
      }
      await choices.reload();
      setDraft((current) => ({ ...current, course: title, total_fee: typedFee }));
      setCreatorOpen(false);
      setCourseDraft(emptyInlineCourseDraft);
      status.show("success", "✅ New course successfully added to the curriculum!", courseAddedClearMs);
    });

  const enrol = (event: FormEvent) => {
    event.preventDefault();
    void enrolling.run(async () => {
      status.show("info", "Synchronizing enrollment data record...");
      try {
        await withDatabase((db) => enrolStudent(db, enrolmentValues(draft)));
        status.show("success", "🎉 Student enrollment processed and synced successfully!", enrolmentClearMs);
        setDraft(emptyAdmissionDraft(courses, todayIsoDate()));
      } catch (error) {
        console.error("Student enrollment failed:", error);
        status.show("error", "❌ Failed to complete student admission profile.");
      }
    });
  };

  const addCourseButton = (
    <button type="button" className={styles.addCourse} onClick={() => setCreatorOpen(true)}>
      + Add New Course
    </button>
  );

  return (
    <div className="admission">
      <Panel title="Student Admission Registry" icon="fas fa-user-plus" lead="Enroll new candidates into standard institutional databases.">
        <div className={styles.banner}>
          <StatusBanner banner={status.banner} showsInfo />
        </div>
        <form className={`${styles.form} admission__form`} onSubmit={enrol}>
          <PhotoPicker
            photo={draft.photo}
            caption="Upload Student Profile Photo"
            hint="Accepts PNG, JPG, or JPEG. Automatically optimized for database storage."
            previewWidth={100}
            previewHeight={130}
            onPhoto={edit("photo")}
          />
          <FormGrid minFieldWidth={180}>
            <TextField label="Candidate Full Name *" name="full_name" required placeholder="e.g. Tovan Brelik" value={draft.full_name} onChange={edit("full_name")} />
            <TextField label="Father / Husband Name *" name="guardian_name" required placeholder="Guardian Name" value={draft.guardian_name} onChange={edit("guardian_name")} />
            <TextField label="Date of Birth *" name="dob" type="date" required value={draft.dob} onChange={edit("dob")} />
            <SelectField label="Gender *" name="gender" options={genderChoices} value={draft.gender} onChange={edit("gender")} />
          </FormGrid>
          <FormGrid minFieldWidth={180}>
            <TextField label="Primary Contact Phone *" name="contact_number" required placeholder="10-digit mobile number" value={draft.contact_number} onChange={edit("contact_number")} />
            <TextField label="WhatsApp Mobile Number" name="whatsapp" placeholder="Blank defaults to Primary Phone" value={draft.whatsapp} onChange={edit("whatsapp")} />
            <TextField label="Full Permanent Address *" name="address" required wide placeholder="House number, Street, City, District" value={draft.address} onChange={edit("address")} />
          </FormGrid>
          <FormGrid minFieldWidth={180}>
            <TextField label="Highest Qualification" name="education" placeholder="e.g. 12th, B.Com, BCA" value={draft.education} onChange={edit("education")} />
            <TextField label="Prior Computer Knowledge" name="prev_course" placeholder="e.g. None, Basic Typing" value={draft.prev_course} onChange={edit("prev_course")} />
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
                onChange={(title) => setDraft((current) => chooseCourse(current, title, courses))}
              />
              <SelectField label="Preferred Batch Time Slot" name="batch_time" options={batchTimeSlots} value={draft.batch_time} onChange={edit("batch_time")} />
              <TextField label="Admission Log Date *" name="admission_date" type="date" required value={draft.admission_date} onChange={edit("admission_date")} />
              <NumberField label="Assigned Fee Structure (₹) *" name="total_fee" required highlighted value={draft.total_fee} onChange={edit("total_fee")} />
            </FormGrid>
          </div>
          <FormActions>
            <Button type="submit" busy={enrolling.busy}>
              {enrolling.busy ? "Processing Profile..." : "Complete Student Enrollment"}
            </Button>
          </FormActions>
        </form>
      </Panel>
      {creatorOpen && (
        <InlineCourseCreator
          draft={courseDraft}
          busy={addingCourse.busy}
          onChange={setCourseDraft}
          onCancel={() => setCreatorOpen(false)}
          onSave={() => void saveInlineCourse()}
        />
      )}
    </div>
  );
}
