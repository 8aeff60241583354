// A tiny page for the bridge glue injected by the shell: a fake transport, elements whose style
// may set the drop property, and document.elementFromPoint answered by `at`.
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const glue = fs.readFileSync(path.join(here, '../../backend/shell/js/bridge.js'), 'utf8');

// An element whose style may set the drop property; custom properties inherit, as in CSS.
export function element(name, parent = null, dropValue) {
  const classes = new Set();
  return {
    name,
    parentElement: parent,
    dropValue,
    classList: { add: (c) => classes.add(c), remove: (c) => classes.delete(c), contains: (c) => classes.has(c) },
  };
}

export function load({ answer, at = () => null }) {
  const sent = [];
  const window = {};
  const transport = {
    send(text) {
      const message = JSON.parse(text);
      sent.push(message);
      return answer(message);
    },
  };
  const document = { elementFromPoint: (x, y) => at(x, y) };
  const getComputedStyle = (el) => ({
    getPropertyValue(name) {
      if (name !== '--tessaly-drop-target') return '';
      for (let e = el; e; e = e.parentElement) if (e.dropValue !== undefined) return ` ${e.dropValue}`;
      return '';
    },
  });
  new Function('window', 'transport', 'document', 'getComputedStyle', `"use strict";\n${glue}`)(
    window, transport, document, getComputedStyle);
  return { window, sent };
}
