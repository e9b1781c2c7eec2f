// The shell's choice of view, apart from React. Each view's script is fetched the first time it
// is opened, yet every choice is still shown, in the order made, as when all of them came with
// the page: a view whose script is in is shown at once, in the click itself; one still to come
// waits for it and for the choices made before it, the view shown before staying until then.

type ViewSwitcherParts<Key> = {
  // The script is in, or there is none to fetch.
  isLoaded(key: Key): boolean;
  load(key: Key): Promise<void>;
  // Draws the view at once, so that a quick later choice still finds this one mounted.
  show(key: Key): void;
  onFailure(key: Key, error: unknown): void;
};

export type ViewSwitcher<Key> = { choose(key: Key): void };

export function createViewSwitcher<Key>({ isLoaded, load, show, onFailure }: ViewSwitcherParts<Key>): ViewSwitcher<Key> {
  let waiting = 0;
  let last = Promise.resolve();
  return {
    choose(key) {
      if (waiting === 0 && isLoaded(key)) {
        show(key);
        return;
      }
      waiting++;
      last = last
        .then(() => load(key))
        .then(
          () => show(key),
          (error: unknown) => onFailure(key, error),
        )
        .finally(() => waiting--);
    },
  };
}
