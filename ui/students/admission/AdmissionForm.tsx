import { useEffect, useRef, useState, type FormEvent } from "react";
import { showMessage } from "../../host";
import { openDatabase } from "../../shared/database";
import { todayIsoDate } from "../../shared/format";
import { useLatestGate } from "../../shared/latestRequest";
import { StatusBanner, useStatusBanner } from "../../shared/StatusBanner";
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
  type CourseChoice,
} from "../admission/admissionDraft";
import { CREATE_STUDENTS_TABLE, INSERT_INLINE_COURSE, INSERT_STUDENT, SELECT_COURSE_CHOICES } from "./admissionData";
import { batchTimeSlots } from "./batchTimeSlots";
import { ChoiceField, TextField } from "../FormField";
import { InlineCourseCreator, emptyInlineCourseDraft, type InlineCourseDraft } from "./InlineCourseCreator";
import { PhotoPicker } from "../PhotoPicker";
import "../students.css";

const enrolmentClearMs = 4000;
const courseAddedClearMs = 3000;
const inlineCourseCategory = "Short-term Certificate";

export function AdmissionForm() {
  const [courses, setCourses] = useState<CourseChoice[]>([]);
  const [draft, setDraft] = useState<AdmissionDraft>(() => emptyAdmissionDraft([], todayIsoDate()));
  const [courseDraft, setCourseDraft] = useState<InlineCourseDraft>(emptyInlineCourseDraft);
  const [creatorOpen, setCreatorOpen] = useState(false);
  const [submitting, setSubmitting] = useState(false);
  const submittingRef = useRef(false);
  const coursesRef = useRef<CourseChoice[]>([]);
  const status = useStatusBanner();
  const courseListGate = useLatestGate();

  const storeCourses = (list: CourseChoice[]) => {
    coursesRef.current = list;
    setCourses(list);
  };

  useEffect(() => {
    const isCurrent = courseListGate.next();
    const loadCourseChoices = async () => {
      try {
        const db = await openDatabase();
        await db.execute(CREATE_STUDENTS_TABLE);
        const list = await db.select<CourseChoice>(SELECT_COURSE_CHOICES);
        if (!isCurrent()) return;
        storeCourses(list);
        if (list.length > 0) setDraft((current) => ({ ...current, ...courseDefaults(list) }));
      } catch (error) {
        console.error("Failed to initialize course master data:", error);
      }
    };
    void loadCourseChoices();
  }, [courseListGate]);

  const edit = (field: keyof AdmissionDraft) => (value: string) => setDraft((current) => ({ ...current, [field]: value }));

  const saveInlineCourse = async () => {
    const title = courseDraft.title.trim();
    // A title of blanks only is no course: nothing is written, as on the course page.
    if (title === "") return;
    const typedFee = courseDraft.fees;
    const isCurrent = courseListGate.next();
    try {
      const db = await openDatabase();
      await db.execute(INSERT_INLINE_COURSE, [title, inlineCourseCategory, courseDraft.duration, readFee(typedFee)]);
      const list = await db.select<CourseChoice>(SELECT_COURSE_CHOICES);
      if (isCurrent()) storeCourses(list);
      setDraft((current) => ({ ...current, course: title, total_fee: typedFee }));
      setCreatorOpen(false);
      setCourseDraft(emptyInlineCourseDraft);
      status.show("success", "✅ New course successfully added to the curriculum!", courseAddedClearMs);
    } catch (error) {
      console.error("Inline course creation failed:", error);
      showMessage("Failed to add course. Make sure the title isn't a duplicate!");
    }
  };

  const enrol = async (event: FormEvent) => {
    event.preventDefault();
    if (submittingRef.current) return;
    submittingRef.current = true;
    setSubmitting(true);
    status.show("info", "Synchronizing enrollment data record...");
    try {
      const db = await openDatabase();
      await db.execute(INSERT_STUDENT, enrolmentValues(draft));
      status.show("success", "🎉 Student enrollment processed and synced successfully!", enrolmentClearMs);
      setDraft(emptyAdmissionDraft(coursesRef.current, todayIsoDate()));
    } catch (error) {
      console.error("Student enrollment failed:", error);
      status.show("error", "❌ Failed to complete student admission profile.");
    } finally {
      submittingRef.current = false;
      setSubmitting(false);
    }
  };

  const courseTitles = courses.map((course) => course.title);

  return (
    <div className="students-page admission">
      <header className="students-page__header">
        <h2>
          <i className="fas fa-user-plus" /> Student Admission Registry
        </h2>
        <p>Enroll new candidates into standard institutional databases.</p>
      </header>
      <StatusBanner banner={status.banner} showsInfo />
      <div className="admission__card">
        <form className="admission__form" onSubmit={enrol}>
          <PhotoPicker
            photo={draft.photo}
            caption="Upload Student Profile Photo"
            hint="Accepts PNG, JPG, or JPEG. Automatically optimized for database storage."
            previewWidth={100}
            previewHeight={130}
            onPhoto={edit("photo")}
          />
          <div className="form-grid">
            <TextField label="Candidate Full Name *" name="full_name" required placeholder="e.g. Tovan Brelik" value={draft.full_name} onChange={edit("full_name")} />
            <TextField label="Father / Husband Name *" name="guardian_name" required placeholder="Guardian Name" value={draft.guardian_name} onChange={edit("guardian_name")} />
            <TextField label="Date of Birth *" name="dob" type="date" required value={draft.dob} onChange={edit("dob")} />
            <ChoiceField label="Gender *" name="gender" choices={genderChoices} value={draft.gender} onChange={edit("gender")} />
          </div>
          <div className="form-grid">
            <TextField label="Primary Contact Phone *" name="contact_number" required placeholder="10-digit mobile number" value={draft.contact_number} onChange={edit("contact_number")} />
            <TextField label="WhatsApp Mobile Number" name="whatsapp" placeholder="Blank defaults to Primary Phone" value={draft.whatsapp} onChange={edit("whatsapp")} />
            <TextField label="Full Permanent Address *" name="address" required wide placeholder="House number, Street, City, District" value={draft.address} onChange={edit("address")} />
          </div>
          <div className="form-grid">
            <TextField label="Highest Qualification" name="education" placeholder="e.g. 12th, B.Com, BCA" value={draft.education} onChange={edit("education")} />
            <TextField label="Prior Computer Knowledge" name="prev_course" placeholder="e.g. None, Basic Typing" value={draft.prev_course} onChange={edit("prev_course")} />
            <ChoiceField label="Instruction Medium" name="medium" choices={mediumChoices} value={draft.medium} onChange={edit("medium")} />
            <ChoiceField label="Social Category" name="category" choices={socialCategoryChoices} value={draft.category} onChange={edit("category")} />
            <ChoiceField label="BPL Status Holder" name="bpl" choices={yesNoChoices} value={draft.bpl} onChange={edit("bpl")} />
            <ChoiceField label="Physical Disability" name="disability" choices={yesNoChoices} value={draft.disability} onChange={edit("disability")} />
          </div>
          <div className="form-grid form-grid--shaded">
            <div className="form-field">
              <div className="form-label-row">
                <label className="form-label" htmlFor="admission-course">
                  Selected Target Course *
                </label>
                <button type="button" className="link-button" onClick={() => setCreatorOpen(true)}>
                  + Add New Course
                </button>
              </div>
              <select
                id="admission-course"
                name="course"
                required
                className="form-input"
                value={draft.course}
                onChange={(event) => setDraft((current) => chooseCourse(current, event.target.value, coursesRef.current))}
              >
                <option value="">-- Select Block --</option>
                {courseTitles.map((title) => (
                  <option key={title} value={title}>
                    {title}
                  </option>
                ))}
              </select>
            </div>
            <ChoiceField label="Preferred Batch Time Slot" name="batch_time" choices={batchTimeSlots} value={draft.batch_time} onChange={edit("batch_time")} />
            <TextField label="Admission Log Date *" name="admission_date" type="date" required value={draft.admission_date} onChange={edit("admission_date")} />
            <TextField label="Assigned Fee Structure (₹) *" name="total_fee" type="number" step={1} required highlighted value={draft.total_fee} onChange={edit("total_fee")} />
          </div>
          <div className="admission__actions">
            <button type="submit" className="button button--primary" disabled={submitting}>
              {submitting ? "Processing Profile..." : "Complete Student Enrollment"}
            </button>
          </div>
        </form>
        {creatorOpen && (
          <InlineCourseCreator draft={courseDraft} onChange={setCourseDraft} onCancel={() => setCreatorOpen(false)} onSave={saveInlineCourse} />
        )}
      </div>
    </div>
  );
}
