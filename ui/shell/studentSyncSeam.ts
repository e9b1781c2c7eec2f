import { createStudentSyncGate } from "./studentSyncGate";

// Where the student sync joins the shell. The shell calls `startStudentSync` each time it stores
// a new session and calls the answered stop function when the session ends; the sync reports
// the start and end of each pass through `onPassChange`, which drives the header's badge.
// Every pass goes through `studentSyncGate.runPass`, so that backup and restore can pause the
// sync while they copy or replace the database file, and a restore can stop it for good.
// This build has no student sync yet, so nothing is started and nothing is posted.
export type StudentSyncControl = { onPassChange(running: boolean): void };
export type StartStudentSync = (control: StudentSyncControl) => () => void;

export const startStudentSync: StartStudentSync | null = null;

export const studentSyncGate = createStudentSyncGate();
