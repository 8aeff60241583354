// Checks of what the page looks like, run inside the page: accessibility (axe-core),
// nothing wider than the window, table headers and footers covering no row they should
// not, and form controls whose text stands out from their ground.
import fs from 'node:fs';
import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);
const AXE_SOURCE = fs.readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');

// Serious and critical axe findings; colour contrast is left to the look's colour table.
export async function axeViolations(page) {
  if (!(await page.evaluate(() => typeof window.axe !== 'undefined'))) await page.evaluate(AXE_SOURCE);
  const found = await page.evaluate(async () => {
    const r = await window.axe.run(document, { resultTypes: ['violations'] });
    return r.violations.map((v) => ({ id: v.id, impact: v.impact, nodes: v.nodes.slice(0, 3).map((n) => n.target.join(' ')) }));
  });
  return found.filter((v) => (v.impact === 'serious' || v.impact === 'critical') && v.id !== 'color-contrast');
}

// Elements reaching past the window's right or left edge that no scroll box of their own
// holds in (the content area itself does not count: a sideways scroll there is the fault).
export function horizontalOverflow(page) {
  return page.evaluate(() => {
    const vw = document.documentElement.clientWidth;
    const frame = document.querySelector('.content-frame');
    const out = [];
    if (frame && frame.scrollWidth > frame.clientWidth + 1) out.push(`content area scrolls sideways (${frame.scrollWidth} > ${frame.clientWidth})`);
    if (document.documentElement.scrollWidth > vw + 1) out.push(`page scrolls sideways (${document.documentElement.scrollWidth} > ${vw})`);
    const page = new Set([document.documentElement, document.body, frame, document.querySelector('.main-frame'), document.querySelector('.app-shell'), document.getElementById('root')]);
    const heldIn = (el) => {
      for (let a = el.parentElement; a && !page.has(a); a = a.parentElement) {
        const s = getComputedStyle(a);
        if (s.overflowX !== 'visible' && a.getBoundingClientRect().right <= vw + 1) return true;
      }
      return false;
    };
    for (const el of document.body.querySelectorAll('*')) {
      const r = el.getBoundingClientRect();
      if (r.width === 0 || r.height === 0) continue;
      if ((r.right > vw + 1 || r.left < -1) && !heldIn(el)) {
        out.push(`${el.tagName.toLowerCase()}.${[...el.classList].join('.')} spans ${Math.round(r.left)}…${Math.round(r.right)} of ${vw}`);
        if (out.length > 5) break;
      }
    }
    return out;
  });
}

// For every table box: its footer lies on the box's own lower edge (not stuck elsewhere on
// the page), the header row covers no row while the box is at its top, and the footer
// none once the box is scrolled to its end. The boxes' scroll positions are put back.
export function stickyOverlaps(page) {
  return page.evaluate(() => {
    const out = [];
    const overlap = (a, b) => Math.min(a.bottom, b.bottom) - Math.max(a.top, b.top) > 1 && Math.min(a.right, b.right) - Math.max(a.left, b.left) > 1;
    const visible = (r) => r.bottom > 0 && r.top < window.innerHeight;
    for (const shell of document.querySelectorAll('.progressive-table-shell')) {
      const name = [...shell.classList].join('.');
      const box = shell.querySelector('.progressive-table');
      const footer = shell.querySelector('.progressive-footer');
      const head = shell.querySelector('thead');
      const rows = () => [...shell.querySelectorAll('tbody tr')].map((tr) => tr.getBoundingClientRect());
      const b = box.getBoundingClientRect();
      const f = footer.getBoundingClientRect();
      if (f.top < b.bottom - 53 || f.bottom > b.bottom + 7) out.push(`${name}: footer at ${Math.round(f.top)}…${Math.round(f.bottom)}, box ends at ${Math.round(b.bottom)}`);
      // Rows of other tables under this footer or header.
      for (const other of document.querySelectorAll('.progressive-table-shell')) {
        if (other === shell) continue;
        for (const tr of other.querySelectorAll('tr')) {
          const r = tr.getBoundingClientRect();
          if (visible(r) && (overlap(r, f) || (head && overlap(r, head.getBoundingClientRect())))) {
            out.push(`${name}: its footer or header covers a row of ${[...other.classList].join('.')}`);
            break;
          }
        }
      }
      const before = box.scrollTop;
      box.scrollTop = 0;
      if (head) {
        const h = head.getBoundingClientRect();
        rows().forEach((r, i) => { if (overlap(r, h)) out.push(`${name}: header covers row ${i + 1} at the top of the box`); });
      }
      box.scrollTop = box.scrollHeight;
      const fEnd = footer.getBoundingClientRect();
      rows().forEach((r, i) => { if (overlap(r, fEnd)) out.push(`${name}: footer covers row ${i + 1} with the box scrolled to its end`); });
      box.scrollTop = before;
    }
    return out;
  });
}

// Contrast of each form control's text against the ground it is drawn on (WCAG formula).
export function controlContrast(page) {
  return page.evaluate(() => {
    const parse = (c) => {
      const m = c.match(/rgba?\(([^)]+)\)/);
      if (!m) return null;
      const [r, g, b, a = 1] = m[1].split(/[ ,/]+/).filter(Boolean).map(Number);
      return [r, g, b, a];
    };
    const over = (top, under) => top.slice(0, 3).map((v, i) => v * top[3] + under[i] * (1 - top[3])).concat(1);
    const ground = (el) => {
      const layers = [];
      for (let e = el; e; e = e.parentElement) {
        const c = parse(getComputedStyle(e).backgroundColor);
        if (c && c[3] > 0) { layers.push(c); if (c[3] >= 1) break; }
      }
      return layers.reduceRight((acc, c) => over(c, acc), [255, 255, 255, 1]);
    };
    const lum = ([r, g, b]) => {
      const f = (v) => { v /= 255; return v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4; };
      return 0.2126 * f(r) + 0.7152 * f(g) + 0.0722 * f(b);
    };
    const ratio = (a, b) => { const [x, y] = [lum(a), lum(b)].sort((p, q) => q - p); return (x + 0.05) / (y + 0.05); };
    const out = [];
    const controls = document.querySelectorAll('select, option, textarea, input:not([type=checkbox]):not([type=radio]):not([type=hidden])');
    for (const el of controls) {
      if (el.disabled) continue;
      const bg = el.tagName === 'OPTION' ? ground(el.parentElement.tagName === 'SELECT' ? el : el.parentElement) : ground(el);
      const fg = over(parse(getComputedStyle(el).color), bg);
      const r = ratio(fg, bg);
      if (r < 4.5) out.push(`${el.tagName.toLowerCase()} "${(el.value || el.textContent).slice(0, 20)}": contrast ${r.toFixed(2)}`);
    }
    return { checked: controls.length, failures: out };
  });
}

// The faces Chromium actually drew a node's text with, glyph counts by face.
export async function facesOf(page, selector) {
  const cdp = await page.context().newCDPSession(page);
  try {
    await cdp.send('DOM.enable');
    await cdp.send('CSS.enable');
    const { root } = await cdp.send('DOM.getDocument', { depth: -1 });
    const { nodeId } = await cdp.send('DOM.querySelector', { nodeId: root.nodeId, selector });
    const { fonts } = await cdp.send('CSS.getPlatformFontsForNode', { nodeId });
    return Object.fromEntries(fonts.map((f) => [f.familyName, f.glyphCount]));
  } finally {
    await cdp.detach().catch(() => {});
  }
}
