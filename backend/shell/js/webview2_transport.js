// WebView2's way into the shell: web messages, which have no reply of their own. Each
// message goes out numbered, "<id> <text>", and its answer comes back as "<id> <answer>",
// in whatever order the backend finishes. The glue that follows knows only `transport`.
const transport = (() => {
  const webview = window.chrome.webview;
  const post = webview.postMessage.bind(webview);
  const waiting = new Map();
  let lastId = 0;
  webview.addEventListener("message", (event) => {
    const text = event.data;
    if (typeof text !== "string") return;
    const space = text.indexOf(" ");
    const id = Number(text.slice(0, space));
    const settle = waiting.get(id);
    if (space < 1 || !settle) return;
    waiting.delete(id);
    settle(text.slice(space + 1));
  });
  return {
    send(text) {
      const id = ++lastId;
      return new Promise((resolve) => {
        waiting.set(id, resolve);
        try {
          post(`${id} ${text}`);
        } catch (error) {
          waiting.delete(id);
          throw error;
        }
      });
    },
  };
})();
