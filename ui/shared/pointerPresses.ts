// Where the pointer last pressed on the page. A form that moves under a pointer resting on it
// makes the next click land on the wrong control; a form the pointer is not on may move freely.

let lastPressed: EventTarget | null = null;
let watching = false;

// Starts recording presses (once for the page; later calls do nothing).
export function watchPointerPresses(): void {
  if (watching || typeof document === "undefined") return;
  watching = true;
  document.addEventListener(
    "pointerdown",
    (event) => {
      lastPressed = event.target;
    },
    { capture: true, passive: true },
  );
}

// Whether the pointer is on `area` and its last press was inside it: the pointer is still where
// the clerk put it to work there.
export function pointerRestsIn(area: Element): boolean {
  return lastPressed instanceof Node && area.contains(lastPressed) && area.matches(":hover");
}
