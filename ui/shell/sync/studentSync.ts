import { withDatabase } from "../../shared/database";
import { syncEndpointUrl } from "../../shared/pageSettings";
import { errorText } from "../../shared/values";
import type { StudentSyncGate } from "../studentSyncGate";
import { markSynced, selectPending } from "./studentSyncData";
import { runStudentSyncPassWith, startSyncSchedule } from "./studentSyncPass";
import { withoutEndpointAddress } from "./studentSyncRecord";

export type StudentSyncControl = { onPassChange(running: boolean): void };

// No header of the page's own: the body goes as plain text, a request the endpoint's origin
// check answers without a preflight. A redirect is not followed: the web platform would repeat
// a 301 or 302 as a GET without the body, and that GET's 2xx would mark a student synced that
// the endpoint never received. The redirect itself comes back with status 0, a refusal.
function postToEndpoint(body: string, signal: AbortSignal): Promise<{ status: number }> {
  return fetch(syncEndpointUrl, { method: "POST", body, signal, redirect: "manual" });
}

function reportSyncFailure(error: unknown) {
  console.error("Sync failed:", withoutEndpointAddress(errorText(error), syncEndpointUrl));
}

// One pass over the pending students, reporting its start and end to the control.
export function runStudentSyncPass(control: StudentSyncControl): Promise<void> {
  return runStudentSyncPassWith({
    openStore: () =>
      withDatabase(async (db) => ({
        selectPending: () => selectPending(db),
        markSynced: (student) => markSynced(db, student),
      })),
    post: postToEndpoint,
    onPassChange: (running) => control.onPassChange(running),
    reportFailure: reportSyncFailure,
  });
}

// The sync of a session: a pass now and one every five minutes, each through the gate that
// backup and restore pause; a pass that falls due while one runs is skipped.
export function startStudentSyncThrough(gate: StudentSyncGate, control: StudentSyncControl): () => void {
  return startSyncSchedule(() => gate.runPass(() => runStudentSyncPass(control)));
}
