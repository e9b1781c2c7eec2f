// One IntersectionObserver for every avatar of the list: it tells, once per element, when the
// element comes near the visible part of the page.
export type VisibilityWatcher = {
  watch(element: Element, onVisible: () => void): () => void;
  disconnect(): void;
};

export function createVisibilityWatcher(margin = "300px"): VisibilityWatcher {
  const waiting = new Map<Element, () => void>();
  const observer = new IntersectionObserver(
    (entries) => {
      for (const entry of entries) {
        if (!entry.isIntersecting) continue;
        const onVisible = waiting.get(entry.target);
        waiting.delete(entry.target);
        observer.unobserve(entry.target);
        onVisible?.();
      }
    },
    { rootMargin: margin },
  );
  return {
    watch(element, onVisible) {
      waiting.set(element, onVisible);
      observer.observe(element);
      return () => {
        waiting.delete(element);
        observer.unobserve(element);
      };
    },
    disconnect() {
      waiting.clear();
      observer.disconnect();
    },
  };
}
