// WebKitGTK's way into the shell: a message handler that answers with a promise of the
// answer's JSON text. The glue that follows knows only `transport`.
const transport = (() => {
  const handler = window.webkit.messageHandlers.tessaly;
  const post = handler.postMessage.bind(handler);
  return { send: (text) => post(text) };
})();
