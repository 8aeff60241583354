// What the Windows window's drag scripts do in the page. Reads the scripts tessaly.exe printed
// in place of its web view (one a line, standard input), runs them against the bridge glue over
// a page whose drop zone covers LEFT TOP RIGHT BOTTOM (CSS pixels), with the UI subscribed to
// drops on drop targets only, and prints what the page saw, a line per call:
//   over X Y: marked | unmarked    leave: marked | unmarked    drop X Y: reported PATHS | not reported
import fs from 'node:fs';

import { element, load } from '../desktop/bridge_page.mjs';

const [left, top, right, bottom] = process.argv.slice(2).map(Number);
const body = element('body');
const zone = element('zone', body, 'drop');
const onZone = (x, y) => x >= left && x < right && y >= top && y < bottom;
const { window } = load({ answer: () => Promise.resolve('{"ok":true,"result":null}'), at: (x, y) => (onZone(x, y) ? zone : body) });

let reported = null;
window.tessaly.onFileDrop((x, y, paths) => { reported = paths; }, true);
const drag = window.__tessalyShellDrag;
const watched = {
  over(x, y) {
    drag.over(x, y);
    console.log(`over ${x} ${y}: ${zone.classList.contains('tessaly-drop-target-active') ? 'marked' : 'unmarked'}`);
  },
  leave() {
    drag.leave();
    console.log(`leave: ${zone.classList.contains('tessaly-drop-target-active') ? 'marked' : 'unmarked'}`);
  },
  drop(x, y, paths) {
    reported = null;
    drag.drop(x, y, paths);
    console.log(`drop ${x} ${y}: ${reported ? `reported ${JSON.stringify(reported)}` : 'not reported'}`);
  },
};
for (const line of fs.readFileSync(0, 'utf8').split(/\r?\n/)) {
  if (line.trim()) new Function('window', `"use strict"; ${line}`)({ __tessalyShellDrag: watched });
}
