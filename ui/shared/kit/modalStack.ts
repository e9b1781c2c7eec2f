// Open dialogs, innermost last: Escape and the focus trap belong to the innermost one only.
const openDialogs: symbol[] = [];

export function pushDialog(): symbol {
  const id = Symbol("dialog");
  openDialogs.push(id);
  return id;
}

export function removeDialog(id: symbol): void {
  const index = openDialogs.indexOf(id);
  if (index >= 0) openDialogs.splice(index, 1);
}

export function isInnermostDialog(id: symbol): boolean {
  return openDialogs[openDialogs.length - 1] === id;
}

const focusableSelector =
  'a[href], button:not([disabled]), input:not([disabled]):not([type="hidden"]), select:not([disabled]), textarea:not([disabled]), [tabindex]:not([tabindex="-1"])';

export function focusableIn(container: HTMLElement): HTMLElement[] {
  return Array.from(container.querySelectorAll<HTMLElement>(focusableSelector));
}
