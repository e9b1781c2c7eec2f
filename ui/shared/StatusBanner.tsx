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
  // form below, so the control under it stays put; the room goes when the pointer leaves (or
  // was elsewhere), and with the strip's next message, which the form's next use brings.
  const keepsRoom = banner.message === "" && banner.expired === true && height > 0 && !roomReleased;
  useLayoutEffect(() => {
    const area = room.current?.parentElement;
    if (!keepsRoom || !area) return;
    const release = () => setRoomReleased(true);
    if (!pointerRestsIn(area)) {
      release();
      return;
    }
    area.addEventListener("pointerleave", release);
    return () => area.removeEventListener("pointerleave", release);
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
