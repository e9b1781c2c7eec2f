// Decides when a student-sync pass may run. Backup and restore touch the database file
// directly, so they pause the sync first: a pass under way is allowed to finish, and none
// starts until the pause is lifted. After a restore the sync is stopped for the rest of the
// page's life, since the database under it is no longer the one the program opened.
export type ResumeSync = () => void;

export type StudentSyncGate = {
  // For the sync: runs one pass unless the sync is paused or stopped. Answers whether it ran;
  // a pass that falls due while paused is skipped, and the next tick tries again.
  runPass(pass: () => Promise<void>): Promise<boolean>;
  // Holds back new passes and answers once the pass under way, if any, has ended. Passes run
  // again when every pause has been lifted through the answered function.
  pause(): Promise<ResumeSync>;
  // No pass starts again, paused or not.
  stop(): void;
  readonly stopped: boolean;
};

export function createStudentSyncGate(): StudentSyncGate {
  let pauses = 0;
  let stopped = false;
  let passUnderWay: Promise<void> | null = null;

  return {
    async runPass(pass) {
      if (stopped || pauses > 0 || passUnderWay) return false;
      const running = (async () => {
        try {
          await pass();
        } finally {
          passUnderWay = null;
        }
      })();
      passUnderWay = running;
      await running;
      return true;
    },
    async pause() {
      pauses += 1;
      let lifted = false;
      const resume = () => {
        if (lifted) return;
        lifted = true;
        pauses -= 1;
      };
      // A failing pass has ended too; its failure is the sync's to report.
      if (passUnderWay) await passUnderWay.catch(() => {});
      return resume;
    },
    stop() {
      stopped = true;
    },
    get stopped() {
      return stopped;
    },
  };
}

// Runs the work with the sync paused, and lifts the pause whatever the work's outcome.
export async function withSyncPaused<T>(gate: StudentSyncGate, work: () => Promise<T>): Promise<T> {
  const resume = await gate.pause();
  try {
    return await work();
  } finally {
    resume();
  }
}
