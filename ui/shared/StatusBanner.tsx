import { useEffect, useRef, useState } from "react";
import type { CSSProperties } from "react";
import { bannerKind, createBannerController, emptyBanner } from "./bannerTimer";
import type { Banner, BannerController, BannerType } from "./bannerTimer";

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

const colours: Record<BannerType, { background: string; color: string; border: string }> = {
  success: { background: "#dcfce7", color: "#15803d", border: "#86efac" },
  error: { background: "#fee2e2", color: "#b91c1c", border: "#fca5a5" },
  info: { background: "#e0f2fe", color: "#0369a1", border: "#7dd3fc" },
};

type StatusBannerProps = {
  banner: Banner;
  // A page that never shows "info" draws every message that is not a success as an error.
  showsInfo?: boolean;
  style?: CSSProperties;
};

export function StatusBanner({ banner, showsInfo = false, style }: StatusBannerProps) {
  if (banner.message === "") return null;
  const kind = bannerKind(banner.type, showsInfo);
  const colour = colours[kind];
  return (
    <div
      className={`status-banner status-banner-${kind}`}
      role={kind === "error" ? "alert" : "status"}
      data-banner-type={kind}
      style={{
        background: colour.background,
        color: colour.color,
        border: `1px solid ${colour.border}`,
        padding: "12px 15px",
        borderRadius: 6,
        fontWeight: "bold",
        fontSize: 14,
        textAlign: "center",
        marginBottom: 15,
        ...style,
      }}
    >
      {banner.message}
    </div>
  );
}
