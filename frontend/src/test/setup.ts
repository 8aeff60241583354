// Runs before every test file: DOM matchers, and a clean page and storage after each test.
import "@testing-library/jest-dom/vitest";
import { cleanup } from "@testing-library/react";
import { afterEach } from "vitest";

afterEach(() => {
  cleanup();
  // Node-environment test files have no window.
  if (typeof window !== "undefined") window.localStorage.clear();
});
