import { useEffect, useLayoutEffect, useRef, useState } from "react";
import { bannerKind, createBannerController, emptyBanner } from "./bannerTimer";
import type { Banner, BannerController, BannerType } from "./bannerTimer";
import { pointerRestsIn, watchPointerPresses } from "./pointerPresses";
import styles from "./StatusBanner.module.css";

export type { Banner, BannerType } from "./bannerTimer";

export type StatusBannerState = {
  banner: Banner;
  show(type: BannerType, message: string, successClearMs?: number): void;
  clear(): void;
};

// A form's status strip: one message at a time, a success cleared after 3,000 ms (or the
// caller's figure), every other message kept until the next one.
export function useStatusBanner(): StatusBannerState {
  const [banner, setBanner] = useState<Banner>(emptyBanner);
  const controller = useRef<BannerController | null>(null);
  if (controller.current === null) controller.current = createBannerController(setBanner);

  useEffect(() => {
    const current = controller.current!;
    return () => current.dispose();
  }, []);

  const { show, clear } = controller.current;
  return { banner, show, clear };
}

// How long the room waits once the pointer has left the form, and after each press meanwhile.
const roomLingerMs = 1000;

// Calls `release` once the pointer has left `area` and no press has come for a while: the pointer
// usually leaves the form to click something below it, and what is below moves up when the room
// goes. Released between that click's press and its release, the click would land on whatever
// moved under it (or on nothing); released while it is pending, the click's target moves.
function releaseAfterTheNextClick(area: Element, release: () => void): () => void {
  let timer: ReturnType<typeof setTimeout> | undefined;
  let left = false;
  const wait = () => {
    clearTimeout(timer);
    timer = left ? setTimeout(release, roomLingerMs) : undefined;
  };
  const onLeave = () => {
    left = true;
    wait();
  };
  const onEnter = () => {
    left = false;
    wait();
  };
  const onPress = () => clearTimeout(timer);
  area.addEventListener("pointerleave", onLeave);
  area.addEventListener("pointerenter", onEnter);
  document.addEventListener("pointerdown", onPress, { capture: true, passive: true });
  document.addEventListener("pointerup", wait, { capture: true, passive: true });
  return () => {
    clearTimeout(timer);
    area.removeEventListener("pointerleave", onLeave);
    area.removeEventListener("pointerenter", onEnter);
    document.removeEventListener("pointerdown", onPress, { capture: true });
    document.removeEventListener("pointerup", wait, { capture: true });
  };
}

type StatusBannerProps = {
  banner: Banner;
  // A page that never shows "info" draws every message that is not a success as an error.
  showsInfo?: boolean;
};

export function StatusBanner({ banner, showsInfo = false }: StatusBannerProps) {
  const strip = useRef<HTMLDivElement>(null);
  const room = useRef<HTMLDivElement>(null);
  // The height the strip last took on screen.
  const [height, setHeight] = useState(0);
  // Whether the room a timed departure left has been given up.
  const [roomReleased, setRoomReleased] = useState(false);

  useEffect(watchPointerPresses, []);

  useLayoutEffect(() => {
    if (strip.current) setHeight(strip.current.offsetHeight);
    setRoomReleased(false);
  }, [banner]);

  // A success that leaves by its timer leaves its room behind while the pointer rests on the
  // form below, so the control under it stays put; the room goes when the pointer was elsewhere,
  // a moment after it leaves, and with the strip's next message, which the form's next use brings.
  const keepsRoom = banner.message === "" && banner.expired === true && height > 0 && !roomReleased;
  useLayoutEffect(() => {
    const area = room.current?.parentElement;
    if (!keepsRoom || !area) return;
    const release = () => setRoomReleased(true);
    if (!pointerRestsIn(area)) {
      release();
      return;
    }
    return releaseAfterTheNextClick(area, release);
  }, [keepsRoom]);

  if (banner.message === "") {
    return keepsRoom ? <div ref={room} className={styles.room} style={{ height }} aria-hidden="true" data-banner-room="" /> : null;
  }
  const kind = bannerKind(banner.type, showsInfo);
  return (
    <div
      ref={strip}
      className={`${styles.banner} ${styles[kind]} status-banner status-banner-${kind}`}
      role={kind === "error" ? "alert" : "status"}
      data-banner-type={kind}
    >
      {banner.message}
    </div>
  );
}
