import { useCallback, useEffect, useRef, useState, type FormEvent, type RefObject } from "react";
import { showMessage } from "../../host";
import { withDatabase } from "../../shared/database";
import { firstFieldRefusal } from "../../shared/fieldChecks";
import { todayIsoDate } from "../../shared/format";
import { useStatusBanner } from "../../shared/StatusBanner";
import type { Banner } from "../../shared/StatusBanner";
import { useBusyAction } from "../../shared/useBusyAction";
import { useEntryDraft } from "../../shared/useEntryDraft";
import { useViewData } from "../../shared/useViewData";
import { addInlineCourse, enrolStudent, loadCourseChoices } from "./admissionData";
import type { CourseChoice } from "./admissionData";
import { admissionFieldRules, chooseCourse, courseDefaults, emptyAdmissionDraft, enrolmentValues, readFee, type AdmissionDraft } from "./admissionDraft";
import { emptyInlineCourseDraft, inlineCourseFieldRules, type InlineCourseDraft } from "./InlineCourseCreator";

const enrolmentClearMs = 4000;
const courseAddedClearMs = 3000;
const courseRefusal = "Failed to add course. Make sure the title isn't a duplicate!";
// The creator's refusal, with the reason on a line of its own.
const blankCourseTitleRefusal = `${courseRefusal}\nA course title of blanks only is no title.`;

function reportCourseLoadFailure(error: unknown) {
  console.error("Failed to initialize course master data:", error);
}

// Everything the admission form draws, and what each of its controls does.
export type AdmissionFormModel = {
  banner: Banner;
  draft: AdmissionDraft;
  // The form element, whose first field takes the focus after an enrolment.
  formRef: RefObject<HTMLFormElement | null>;
  courses: readonly CourseChoice[];
  // The change of one field of the draft to the text given.
  edit(field: keyof AdmissionDraft): (value: string) => void;
  chooseCourse(title: string): void;
  enrol(event: FormEvent): void;
  enrolling: boolean;
  creatorOpen: boolean;
  openCreator(): void;
  closeCreator(): void;
  courseDraft: InlineCourseDraft;
  changeCourseDraft(draft: InlineCourseDraft): void;
  saveInlineCourse(): void;
  addingCourse: boolean;
};

// The admission form's loads and writes: the course choices, a course added from the form, and
// the enrolment.
export function useAdmissionForm(): AdmissionFormModel {
  const entry = useEntryDraft<AdmissionDraft>(() => emptyAdmissionDraft([], todayIsoDate()));
  const { draft, setDraft } = entry;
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
  }, [choices.loading, courses, setDraft]);

  const edit = useCallback((field: keyof AdmissionDraft) => (value: string) => setDraft((current) => ({ ...current, [field]: value })), [setDraft]);

  const saveInlineCourse = () =>
    void addingCourse.run(async () => {
      const title = courseDraft.title.trim();
      // A title of blanks only is no course: nothing is written, and the creator says so.
      if (title === "") {
        showMessage(blankCourseTitleRefusal);
        return;
      }
      const refusal = firstFieldRefusal(inlineCourseFieldRules, courseDraft);
      if (refusal !== "") {
        showMessage(`❌ ${refusal}`);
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
      const refusal = firstFieldRefusal(admissionFieldRules, draft);
      if (refusal !== "") {
        status.show("error", `❌ ${refusal}`);
        return;
      }
      status.show("info", "Synchronizing enrollment data record...");
      try {
        await withDatabase((db) => enrolStudent(db, enrolmentValues(draft)));
        status.show("success", "🎉 Student enrollment processed and synced successfully!", enrolmentClearMs);
        entry.saved(draft, emptyAdmissionDraft(courses, todayIsoDate()));
      } catch (error) {
        console.error("Student enrollment failed:", error);
        status.show("error", "❌ Failed to complete student admission profile.");
      }
    });
  };

  return {
    banner: status.banner,
    draft,
    formRef: entry.formRef,
    courses,
    edit,
    chooseCourse: (title) => setDraft((current) => chooseCourse(current, title, courses)),
    enrol,
    enrolling: enrolling.busy,
    creatorOpen,
    openCreator: () => setCreatorOpen(true),
    closeCreator: () => setCreatorOpen(false),
    courseDraft,
    changeCourseDraft: setCourseDraft,
    saveInlineCourse,
    addingCourse: addingCourse.busy,
  };
}
