// WebView2's way into the shell: web messages, which have no reply of their own. Each
// message goes out numbered, "<id> <text>", and its answer comes back as "<id> <answer>",
// in whatever order the backend finishes. The glue that follows knows only `transport`.
// Files dropped on the page go the way WebView2 documents (runtimes from 1.0.1774): the page
// takes the drop and posts the File objects with postMessageWithAdditionalObjects, and the host
// reads their paths. Older runtimes lack it; their drops reach the host's own drop target.
const transport = (() => {
  const webview = window.chrome.webview;
  const post = webview.postMessage.bind(webview);
  const postWithObjects =
    typeof webview.postMessageWithAdditionalObjects === "function"
      ? webview.postMessageWithAdditionalObjects.bind(webview)
      : null;
  const calls = numberedCalls(post);
  webview.addEventListener("message", (event) => {
    const text = event.data;
    if (typeof text !== "string") return;
    const space = text.indexOf(" ");
    if (space > 0) calls.settle(Number(text.slice(0, space)), text.slice(space + 1));
  });
  // A point of the page (layout viewport, as events give it) in window CSS pixels, as the
  // host measures: under pinch zoom the window shows the visual viewport, scaled.
  const windowPoint = (event) => {
    const viewport = window.visualViewport;
    if (!viewport || !(viewport.scale > 0)) return [Math.round(event.clientX), Math.round(event.clientY)];
    return [
      Math.round((event.clientX - viewport.offsetLeft) * viewport.scale),
      Math.round((event.clientY - viewport.offsetTop) * viewport.scale),
    ];
  };
  // Only drags that carry files are ours: text or links dragged inside the page are the page's.
  const carriesFiles = (event) =>
    Boolean(event.dataTransfer) && Array.prototype.includes.call(event.dataTransfer.types || [], "Files");
  return {
    // Tells the host that the page is up (it asks the message whether the documented drop
    // path is there) and whether the page shows a dark colour scheme (for the title bar), and,
    // where the web view offers it, takes file drops in the page.
    watchPage(drag) {
      const note = (message) => {
        try {
          post(JSON.stringify(message));
        } catch {
          // A web view that takes no message takes no call either; the calls say so.
        }
      };
      note({ kind: "pageDrops" });
      let dark = null;
      const lookAtScheme = () => {
        const root = document.documentElement;
        if (!root) return;
        // "dark" alone; "light dark" leaves the choice to the system, whose frame is its own.
        const scheme = getComputedStyle(root).colorScheme || "";
        const now = /\bdark\b/.test(scheme) && !/\blight\b/.test(scheme);
        if (now === dark) return;
        dark = now;
        note({ kind: "titleBar", dark });
      };
      if (typeof MutationObserver === "function") {
        document.addEventListener("DOMContentLoaded", () => {
          lookAtScheme();
          // The page switches themes on the root element's attributes.
          new MutationObserver(lookAtScheme).observe(document.documentElement, { attributes: true });
        });
      }
      if (!postWithObjects) return;
      const hover = (event) => {
        if (!carriesFiles(event)) return;
        // Taken whatever the target: the web view must never open a dropped file itself.
        event.preventDefault();
        const [x, y] = windowPoint(event);
        event.dataTransfer.dropEffect = drag.over(x, y) ? "copy" : "none";
      };
      document.addEventListener("dragenter", hover, true);
      document.addEventListener("dragover", hover, true);
      document.addEventListener(
        "dragleave",
        (event) => {
          // Leaving the window, not moving between elements.
          if (carriesFiles(event) && !event.relatedTarget) drag.leave();
        },
        true,
      );
      document.addEventListener(
        "drop",
        (event) => {
          if (!carriesFiles(event)) return;
          event.preventDefault();
          const [x, y] = windowPoint(event);
          const onTarget = drag.over(x, y);
          drag.leave();
          const files = Array.from(event.dataTransfer.files || []);
          if (!onTarget || files.length === 0) return;
          // The host answers with the paths through the shell's drop, which applies the rules.
          postWithObjects(JSON.stringify({ kind: "drop", x, y }), files);
        },
        true,
      );
    },
    send: calls.send,
  };
})();
