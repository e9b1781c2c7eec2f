// A CSS module's classes of these names, each followed by the plain name itself: the module
// styles the element, the plain name is a stable hook for the end-to-end tests.
export function hookedClasses(styles: Readonly<Record<string, string>>, ...names: string[]): string {
  return names.map((name) => `${styles[name]} ${name}`).join(" ");
}
