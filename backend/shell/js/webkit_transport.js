// WebKitGTK's way into the shell: a message handler without replies. Each call goes out
// numbered; the shell answers by running window.__tessalyShellAnswer(id, answer) in the page.
// The glue that follows knows only `transport`.
const transport = (() => {
  const handler = window.webkit.messageHandlers.tessaly;
  const calls = numberedCalls(handler.postMessage.bind(handler));
  Object.defineProperty(window, "__tessalyShellAnswer", { value: calls.settle, enumerable: false, configurable: false, writable: false });
  return { send: calls.send };
})();
