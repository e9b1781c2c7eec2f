import { studentSyncBody, type PendingStudent } from "./studentSyncRecord";

// One pass of the student sync and the timer that starts the passes, apart from the network
// and the database so that their order can be tested with fake timers.

export const syncIntervalMs = 300_000;
// A post that has had no answer by then is abandoned as a request that failed: without a limit
// an endpoint that never answers would hold the pass, and every later one, for good.
export const postTimeLimitMs = 30_000;

export type StudentSyncStore = {
  selectPending(): Promise<PendingStudent[]>;
  markSynced(student: PendingStudent): Promise<void>;
};

export type StudentSyncPassDeps = {
  openStore(): Promise<StudentSyncStore>;
  // Sends one body; answers the status, or rejects when no answer came. The signal is aborted
  // when the post is abandoned.
  post(body: string, signal: AbortSignal): Promise<{ status: number }>;
  onPassChange(running: boolean): void;
  reportFailure(error: unknown): void;
};

export class PostTimedOut extends Error {
  constructor() {
    super(`the sync endpoint gave no answer within ${postTimeLimitMs / 1000} seconds`);
    this.name = "PostTimedOut";
  }
}

// The post, or a failure once the time limit has passed, whichever comes first.
export async function postWithTimeLimit(post: StudentSyncPassDeps["post"], body: string): Promise<{ status: number }> {
  const abandon = new AbortController();
  let timer: ReturnType<typeof setTimeout> | undefined;
  const timedOut = new Promise<never>((_, reject) => {
    timer = setTimeout(() => {
      abandon.abort();
      reject(new PostTimedOut());
    }, postTimeLimitMs);
  });
  try {
    return await Promise.race([post(body, abandon.signal), timedOut]);
  } finally {
    clearTimeout(timer);
  }
}

function isTaken(status: number): boolean {
  return status >= 200 && status <= 299;
}

// Posts every pending student, one after another, and marks each one the endpoint took. A
// refused student stays pending and the pass goes on; a post without an answer or a database
// failure ends the pass, and the next pass starts again from the first pending student.
export async function runStudentSyncPassWith(deps: StudentSyncPassDeps): Promise<void> {
  deps.onPassChange(true);
  try {
    const store = await deps.openStore();
    const students = await store.selectPending();
    for (const student of students) {
      const answer = await postWithTimeLimit(deps.post, studentSyncBody(student));
      if (isTaken(answer.status)) await store.markSynced(student);
    }
  } catch (error) {
    deps.reportFailure(error);
  } finally {
    deps.onPassChange(false);
  }
}

// Starts one pass now and one at every interval until the answered function is called. A pass
// under way then runs to its end; `runPass` decides whether a pass that falls due runs.
export function startSyncSchedule(runPass: () => Promise<unknown>): () => void {
  void runPass();
  const timer = setInterval(() => void runPass(), syncIntervalMs);
  return () => clearInterval(timer);
}
