// Which of the files dropped on the window becomes the input file.
const ACCEPTED = [".txt", ".csv", ".xlsx"];

/** The first dropped path with an accepted extension, or undefined. */
export function pickDroppedFile(paths: readonly string[]): string | undefined {
  return paths.find((path) => {
    const name = path.trim().toLowerCase();
    return ACCEPTED.some((extension) => name.endsWith(extension));
  });
}
