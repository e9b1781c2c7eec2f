export type BannerType = "success" | "error" | "info";
// `expired`: the message was a success that its timer took away, not one a view replaced or
// cleared; the strip keeps its room until the form is next used (see StatusBanner).
export type Banner = { type: BannerType; message: string; expired?: boolean };

export const emptyBanner: Banner = { type: "info", message: "" };
export const SUCCESS_CLEAR_MS = 3000;

// The colour a message is drawn in: a page that never shows "info" draws every message that is
// not a success as an error.
export function bannerKind(type: BannerType, showsInfo: boolean): BannerType {
  if (type === "success") return "success";
  return showsInfo && type === "info" ? "info" : "error";
}

type Timers = {
  setTimeout(run: () => void, ms: number): unknown;
  clearTimeout(handle: unknown): void;
};

const platformTimers: Timers = {
  setTimeout: (run, ms) => globalThis.setTimeout(run, ms),
  clearTimeout: (handle) => globalThis.clearTimeout(handle as ReturnType<typeof setTimeout>),
};

// The banner's one clear timer. Every new message cancels the timer of the message before it,
// so a success's late timer can never wipe a newer error; only a success arms a new timer.
export function createBannerController(publish: (banner: Banner) => void, timers: Timers = platformTimers) {
  let pending: unknown = null;

  function cancelTimer() {
    if (pending !== null) timers.clearTimeout(pending);
    pending = null;
  }

  return {
    show(type: BannerType, message: string, successClearMs: number = SUCCESS_CLEAR_MS) {
      cancelTimer();
      publish({ type, message });
      if (type === "success" && message !== "") {
        pending = timers.setTimeout(() => {
          pending = null;
          publish({ ...emptyBanner, expired: true });
        }, successClearMs);
      }
    },
    clear() {
      cancelTimer();
      publish(emptyBanner);
    },
    // The view is gone: nothing may fire into it any more.
    dispose() {
      cancelTimer();
    },
  };
}

export type BannerController = ReturnType<typeof createBannerController>;
