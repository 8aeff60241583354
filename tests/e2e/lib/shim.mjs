// The bridge object the desktop shell installs in the page, rebuilt for the browser:
// window.tessaly with App (its nine operations), onFileDrop/offFileDrop and openURL. Every
// call goes to the test through one exposed binding; drops are delivered the way the
// shell delivers them, only when they land on an element whose computed style carries
// the drop-target property with the value "drop".
export const CONTRACT = {
  global: 'tessaly',
  bindingName: '__tessalyE2ECall',
  dropProperty: '--tessaly-drop-target',
  dropValue: 'drop',
};

// Runs in the page before its own script; must stay self-contained.
export function installShim(contract) {
  const send = (method, arg) => window[contract.bindingName](method, arg === undefined ? null : arg);
  const operation = (method) => async (arg) => {
    const answer = await send(method, arg);
    if (!answer.ok) throw new Error(answer.error);
    return answer.result;
  };
  let subscription = null;
  const isDropTarget = (el) => {
    for (let node = el; node && node.nodeType === 1; node = node.parentElement) {
      if (getComputedStyle(node).getPropertyValue(contract.dropProperty).trim() === contract.dropValue) return true;
    }
    return false;
  };
  const bridge = Object.freeze({
    App: Object.freeze({
      SelectInputFile: operation('SelectInputFile'),
      SelectOutputDirectory: operation('SelectOutputDirectory'),
      ProcessNumbers: operation('ProcessNumbers'),
      ExportNumbers: operation('ExportNumbers'),
      ExistingExportFiles: operation('ExistingExportFiles'),
      OpenExportFolder: operation('OpenExportFolder'),
      GetDatabaseInfo: operation('GetDatabaseInfo'),
      GetLocalTimes: operation('GetLocalTimes'),
      ClearCurrentData: async () => {
        const answer = await send('ClearCurrentData');
        if (!answer.ok) throw new Error(answer.error);
      },
    }),
    onFileDrop(callback, onlyDropTargets) {
      subscription = { callback, onlyDropTargets: !!onlyDropTargets };
    },
    offFileDrop() {
      subscription = null;
    },
    openURL(url) {
      return send('OpenURL', String(url)).then(() => undefined);
    },
  });
  // As the shell does it: the page cannot replace or change the bridge.
  Object.defineProperty(window, contract.global, { value: bridge, enumerable: false, configurable: false, writable: false });
  // The test's hand: a drop of these paths at this window point.
  Object.defineProperty(window, '__tessalyE2E', {
    value: {
      drop(x, y, paths) {
        if (!subscription) return { delivered: false, reason: 'no subscription' };
        if (paths.length === 0) return { delivered: false, reason: 'no paths' };
        if (subscription.onlyDropTargets && !isDropTarget(document.elementFromPoint(x, y))) return { delivered: false };
        subscription.callback(x, y, paths.slice());
        return { delivered: true };
      },
      subscribed: () => subscription !== null,
    },
  });
}
