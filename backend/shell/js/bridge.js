// The bridge object the UI script finds at window.tessaly, written against `transport`
// (send(text) -> Promise<answer text>), which the platform's part puts in front of this.
// The shell calls window.__tessalyShellDrag while files are dragged over the window.
const DROP_PROPERTY = "--tessaly-drop-target";
const DROP_VALUE = "drop";
const ACTIVE_CLASS = "tessaly-drop-target-active";

function request(message) {
  return Promise.resolve(transport.send(JSON.stringify(message))).then((text) => {
    const answer = JSON.parse(text);
    if (answer.ok) return answer.result;
    throw new Error(answer.error);
  });
}

function operation(method, takesArgument) {
  return takesArgument
    ? (argument) => request({ kind: "call", method, args: [argument === undefined ? null : argument] })
    : () => request({ kind: "call", method, args: [] });
}

const App = Object.freeze({
  SelectInputFile: operation("SelectInputFile", false),
  SelectOutputDirectory: operation("SelectOutputDirectory", false),
  ProcessNumbers: operation("ProcessNumbers", true),
  ExportNumbers: operation("ExportNumbers", true),
  ClearCurrentData: () => request({ kind: "call", method: "ClearCurrentData", args: [] }).then(() => undefined),
  ExistingExportFiles: operation("ExistingExportFiles", true),
  OpenExportFolder: operation("OpenExportFolder", false),
  GetDatabaseInfo: operation("GetDatabaseInfo", false),
  SelectReferenceReport: operation("SelectReferenceReport", true),
  UpdateReferenceData: operation("UpdateReferenceData", true),
  UseBundledReferenceData: operation("UseBundledReferenceData", false),
  GetLocalTimes: operation("GetLocalTimes", true),
});

let dropSubscription = null;  // { callback, onlyDropTargets }
let activeElements = [];

function marksDrop(element) {
  return getComputedStyle(element).getPropertyValue(DROP_PROPERTY).trim() === DROP_VALUE;
}

// The shell's point is in CSS pixels of the window at zoom 1. Under pinch zoom the page shows
// only the visual viewport, scaled and moved within the layout viewport, in which
// elementFromPoint measures.
function layoutPoint(x, y) {
  const viewport = window.visualViewport;
  if (!viewport || !(viewport.scale > 0)) return [x, y];
  return [viewport.offsetLeft + x / viewport.scale, viewport.offsetTop + y / viewport.scale];
}

// The drop target under a point: the element there, or the nearest enclosing one that
// carries the drop value; with it, every enclosing element that carries it too.
function dropTargetsAt(x, y) {
  const chain = [];
  const [left, top] = layoutPoint(x, y);
  for (let element = document.elementFromPoint(left, top); element; element = element.parentElement) {
    if (marksDrop(element)) chain.push(element);
  }
  return chain;
}

function setActive(elements) {
  for (const element of activeElements) {
    if (!elements.includes(element)) element.classList.remove(ACTIVE_CLASS);
  }
  for (const element of elements) element.classList.add(ACTIVE_CLASS);
  activeElements = elements;
}

const drag = Object.freeze({
  // Whether the point is on a drop target.
  over(x, y) {
    const targets = dropTargetsAt(x, y);
    setActive(targets);
    return targets.length > 0;
  },
  leave() {
    setActive([]);
  },
  drop(x, y, paths) {
    const onTarget = dropTargetsAt(x, y).length > 0;
    setActive([]);
    const subscription = dropSubscription;
    if (!subscription || paths.length === 0) return;
    if (subscription.onlyDropTargets && !onTarget) return;
    subscription.callback(x, y, paths.slice());
  },
});

const bridge = Object.freeze({
  App,
  onFileDrop(callback, onlyDropTargets) {
    if (typeof callback !== "function") throw new TypeError("onFileDrop needs a callback");
    dropSubscription = { callback, onlyDropTargets: Boolean(onlyDropTargets) };
  },
  offFileDrop() {
    dropSubscription = null;
  },
  openURL(url) {
    return request({ kind: "openURL", url: String(url) }).then(() => undefined);
  },
});

Object.defineProperty(window, "tessaly", { value: bridge, enumerable: false, configurable: false, writable: false });
// A transport whose page takes drops itself hands them to the same rules.
if (typeof transport.watchPage === "function") transport.watchPage(drag);

Object.defineProperty(window, "__tessalyShellDrag", { value: drag, enumerable: false, configurable: false, writable: false });
