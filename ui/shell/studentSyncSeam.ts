import { syncEndpointUrl } from "../shared/pageSettings";
import { createStudentSyncGate } from "./studentSyncGate";
import { startStudentSyncThrough, type StudentSyncControl } from "./sync/studentSync";

// Where the student sync joins the shell. The shell calls `startStudentSync` each time it stores
// a new session and calls the answered stop function when the session ends; the sync reports
// the start and end of each pass through `onPassChange`, which drives the header's badge.
// Every pass goes through `studentSyncGate.runPass`, so that backup and restore can pause the
// sync while they copy or replace the database file, and a restore can stop it for good.
// A build without a sync address starts nothing and posts nothing.
export type { StudentSyncControl };
export type StartStudentSync = (control: StudentSyncControl) => () => void;

export const studentSyncGate = createStudentSyncGate();

export const startStudentSync: StartStudentSync | null =
  syncEndpointUrl === "" ? null : (control) => startStudentSyncThrough(studentSyncGate, control);
