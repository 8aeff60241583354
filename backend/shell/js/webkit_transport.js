// WebKitGTK's way into the shell: a message handler without replies. Each message goes out
// numbered, "<id> <text>"; the shell answers by running window.__tessalyShellAnswer(id, answer)
// in the page, in whatever order the backend finishes. The glue that follows knows only
// `transport`.
const transport = (() => {
  const handler = window.webkit.messageHandlers.tessaly;
  const post = handler.postMessage.bind(handler);
  const waiting = new Map();
  let lastId = 0;
  const settle = (id, answer) => {
    const resolve = waiting.get(id);
    if (!resolve || typeof answer !== "string") return;
    waiting.delete(id);
    resolve(answer);
  };
  Object.defineProperty(window, "__tessalyShellAnswer", { value: settle, enumerable: false, configurable: false, writable: false });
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
