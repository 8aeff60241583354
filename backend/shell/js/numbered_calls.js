// Calls over a channel whose messages have no reply of their own: each goes out through `post`
// numbered, "<id> <text>", and its promise settles with the answer the shell gives for that
// number, in whatever order the backend finishes.
function numberedCalls(post) {
  const waiting = new Map();
  let lastId = 0;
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
    // Answers for no waiting call, or without text, change nothing.
    settle(id, answer) {
      const resolve = waiting.get(id);
      if (!resolve || typeof answer !== "string") return;
      waiting.delete(id);
      resolve(answer);
    },
  };
}
