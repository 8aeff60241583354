// The script the shell injects into the page, put together as the shell does (bridgeScript):
// one scope, the numbered calls, the platform's transport, then the glue.
import fs from 'node:fs';

const SHELL_JS = new URL('../../../backend/shell/js/', import.meta.url);
const read = (name) => fs.readFileSync(new URL(name, SHELL_JS), 'utf8');

export function shellScript(transportFile) {
  return `(() => {\n"use strict";\n${read('numbered_calls.js')}\n${read(transportFile)}\n${read('bridge.js')}\n})();\n`;
}
