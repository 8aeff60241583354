// The UI's local storage, from one import.
export * from "./keys";
export * from "./importLogs";
export * from "./settings";
export { readItem, writeItem, removeItem } from "./store";
