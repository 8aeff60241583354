#!/usr/bin/env node
// Draws the application logo into src/assets/logo.png (or the path given as the
// first argument). Shapes are signed-distance functions painted with one pixel of
// anti-aliasing; the PNG is encoded here with node:zlib, so no image tool is needed.
// Run: node scripts/draw-logo.mjs
import { deflateSync } from 'node:zlib';
import { writeFileSync, mkdirSync } from 'node:fs';
import { dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const SIZE = 1254;
const here = dirname(fileURLToPath(import.meta.url));
const outPath = resolve(process.argv[2] ?? resolve(here, '../src/assets/logo.png'));

// RGB canvas, fully opaque: the corners outside the rounded tile stay black.
const px = new Float32Array(SIZE * SIZE * 3);

const hex = (h) => [1, 3, 5].map((i) => parseInt(h.slice(i, i + 2), 16));
const clamp01 = (v) => (v < 0 ? 0 : v > 1 ? 1 : v);
const mix = (a, b, t) => a.map((v, i) => v + (b[i] - v) * t);

// ---- signed distances (negative inside) ----
const circle = (cx, cy, r) => (x, y) => Math.hypot(x - cx, y - cy) - r;
const roundRect = (x0, y0, x1, y1, r) => (x, y) => {
  const hx = (x1 - x0) / 2 - r;
  const hy = (y1 - y0) / 2 - r;
  const qx = Math.abs(x - (x0 + x1) / 2) - hx;
  const qy = Math.abs(y - (y0 + y1) / 2) - hy;
  return Math.hypot(Math.max(qx, 0), Math.max(qy, 0)) + Math.min(Math.max(qx, qy), 0) - r;
};
const segment = (ax, ay, bx, by, w) => (x, y) => {
  const pax = x - ax, pay = y - ay, bax = bx - ax, bay = by - ay;
  const h = clamp01((pax * bax + pay * bay) / (bax * bax + bay * bay));
  return Math.hypot(pax - bax * h, pay - bay * h) - w / 2;
};
const polygon = (pts) => (x, y) => {
  let d = Infinity;
  let s = 1;
  for (let i = 0, j = pts.length - 1; i < pts.length; j = i, i++) {
    const [ax, ay] = pts[j];
    const [bx, by] = pts[i];
    const ex = bx - ax, ey = by - ay, wx = x - ax, wy = y - ay;
    const h = clamp01((wx * ex + wy * ey) / (ex * ex + ey * ey));
    d = Math.min(d, Math.hypot(wx - ex * h, wy - ey * h));
    const c1 = y >= ay, c2 = y < by, c3 = ex * wy > ey * wx;
    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
  }
  return s * d;
};
// Gradient-normalised implicit ellipse: close enough for thin outlines.
const ellipse = (cx, cy, a, b) => (x, y) => {
  const dx = x - cx, dy = y - cy;
  const f = (dx * dx) / (a * a) + (dy * dy) / (b * b) - 1;
  const g = 2 * Math.hypot(dx / (a * a), dy / (b * b));
  return g === 0 ? -Math.min(a, b) : f / g;
};
const union = (...fs) => (x, y) => Math.min(...fs.map((f) => f(x, y)));
const intersect = (...fs) => (x, y) => Math.max(...fs.map((f) => f(x, y)));
const subtract = (a, b) => (x, y) => Math.max(a(x, y), -b(x, y));
const ring = (f, w) => (x, y) => Math.abs(f(x, y)) - w / 2;

// Paints a shape over the pixels of its box; colour is an RGB triple or a function of x, y.
function paint(sdf, box, color, alpha = 1) {
  const [x0, y0, x1, y1] = box.map((v, i) => (i < 2 ? Math.max(0, Math.floor(v)) : Math.min(SIZE, Math.ceil(v))));
  for (let y = y0; y < y1; y++) {
    for (let x = x0; x < x1; x++) {
      const cov = clamp01(0.5 - sdf(x + 0.5, y + 0.5)) * alpha;
      if (cov <= 0) continue;
      const c = typeof color === 'function' ? color(x + 0.5, y + 0.5) : color;
      const o = (y * SIZE + x) * 3;
      for (let k = 0; k < 3; k++) px[o + k] += (c[k] - px[o + k]) * cov;
    }
  }
}
const boxOf = (cx, cy, r) => [cx - r - 2, cy - r - 2, cx + r + 2, cy + r + 2];

// ---- palette ----
const WHITE = [255, 255, 255];
const NAVY = hex('#1e293b');
const BLUE = hex('#2563eb');
const BLUE_DEEP = hex('#1e40af');
const SKY = hex('#60a5fa');
const LAND = hex('#34d399');
const AMBER = hex('#f59e0b');

// ---- the tile ----
const tile = roundRect(0, 0, SIZE, SIZE, 190);
paint(tile, [0, 0, SIZE, SIZE], WHITE);

// ---- globe ----
const G = { x: 600, y: 470, r: 285 };
const globe = circle(G.x, G.y, G.r);
paint(circle(G.x + 10, G.y + 16, G.r), boxOf(G.x + 10, G.y + 16, G.r + 4), hex('#dbe6f7'));
paint(globe, boxOf(G.x, G.y, G.r), (x, y) => mix(SKY, BLUE, clamp01((x - G.x + y - G.y + G.r) / (3 * G.r))));
const land = intersect(
  globe,
  union(
    circle(G.x - 120, G.y - 120, 95),
    circle(G.x - 40, G.y - 160, 70),
    circle(G.x - 150, G.y - 20, 60),
    circle(G.x - 80, G.y + 60, 48),
    circle(G.x + 150, G.y - 60, 80),
    circle(G.x + 90, G.y + 150, 65),
    circle(G.x - 60, G.y + 190, 45),
  ),
);
paint(land, boxOf(G.x, G.y, G.r), LAND, 0.9);
const grid = intersect(
  globe,
  union(
    ring(ellipse(G.x, G.y, G.r * 0.42, G.r), 7),
    ring(ellipse(G.x, G.y, G.r * 0.8, G.r), 7),
    segment(G.x, G.y - G.r, G.x, G.y + G.r, 7),
    segment(G.x - G.r, G.y, G.x + G.r, G.y, 7),
    intersect(ring(circle(G.x, G.y + G.r * 1.35, G.r * 1.05), 7), circle(G.x, G.y, G.r)),
    intersect(ring(circle(G.x, G.y - G.r * 1.35, G.r * 1.05), 7), circle(G.x, G.y, G.r)),
  ),
);
paint(grid, boxOf(G.x, G.y, G.r), WHITE, 0.7);
paint(ring(globe, 10), boxOf(G.x, G.y, G.r + 8), BLUE_DEEP);

// ---- location pins with flags, on a ring around the globe ----
const FLAGS = [
  // stripes of a flag: [orientation, colours]; 'us' and 'jp' are drawn specially
  'us',
  ['v', ['#002395', '#ffffff', '#ed2939']],
  ['h', ['#000000', '#dd0000', '#ffce00']],
  'jp',
  ['v', ['#009246', '#ffffff', '#ce2b37']],
  ['v', ['#d52b1e', '#ffffff', '#d52b1e']],
];
const PIN_COLORS = ['#ef4444', '#2563eb', '#f59e0b', '#10b981', '#8b5cf6', '#ef4444'];
function drawFlag(kind, cx, cy) {
  const w = 64, h = 44;
  const x0 = cx - w / 2, y0 = cy - h / 2;
  const clip = roundRect(x0, y0, x0 + w, y0 + h, 6);
  const box = [x0 - 2, y0 - 2, x0 + w + 2, y0 + h + 2];
  if (kind === 'us') {
    paint(clip, box, hex('#ffffff'));
    for (let i = 0; i < 7; i += 2) {
      const sy = y0 + (i * h) / 7;
      paint(intersect(clip, roundRect(x0 - 4, sy, x0 + w + 4, sy + h / 7, 0)), box, hex('#b22234'));
    }
    paint(intersect(clip, roundRect(x0 - 4, y0 - 4, x0 + w * 0.45, y0 + h * 0.55, 0)), box, hex('#3c3b6e'));
  } else if (kind === 'jp') {
    paint(clip, box, hex('#ffffff'));
    paint(circle(cx, cy, 12), box, hex('#bc002d'));
  } else {
    const [dir, colours] = kind;
    colours.forEach((c, i) => {
      const band =
        dir === 'v'
          ? roundRect(x0 + (i * w) / 3, y0 - 4, x0 + ((i + 1) * w) / 3 + (i < 2 ? 0.5 : 4), y0 + h + 4, 0)
          : roundRect(x0 - 4, y0 + (i * h) / 3, x0 + w + 4, y0 + ((i + 1) * h) / 3 + (i < 2 ? 0.5 : 4), 0);
      paint(intersect(clip, band), box, hex(c));
    });
  }
  paint(ring(clip, 2), box, hex('#cbd5e1'));
}
const PIN_ANGLES = [160, 200, 238, 276, 314, 352];
PIN_ANGLES.forEach((deg, i) => {
  const a = (deg * Math.PI) / 180;
  const cx = G.x + Math.cos(a) * (G.r + 105);
  const cy = G.y + Math.sin(a) * (G.r + 105);
  const head = circle(cx, cy, 58);
  const tip = polygon([
    [cx - 48, cy + 30],
    [cx + 48, cy + 30],
    [cx, cy + 118],
  ]);
  const pin = union(head, tip);
  paint(pin, [cx - 62, cy - 62, cx + 62, cy + 122], hex('#0f172a'), 0.12);
  paint(pin, [cx - 62, cy - 62, cx + 62, cy + 122], hex(PIN_COLORS[i]));
  paint(circle(cx, cy, 44), boxOf(cx, cy, 44), WHITE);
  drawFlag(FLAGS[i], cx, cy);
});

// ---- magnifying glass holding a funnel ----
const L = { x: 800, y: 610, r: 150 };
paint(segment(L.x + 100, L.y + 100, L.x + 250, L.y + 250, 64), [L.x, L.y, L.x + 290, L.y + 290], NAVY);
paint(circle(L.x, L.y, L.r), boxOf(L.x, L.y, L.r), hex('#eff6ff'), 0.92);
const funnel = union(
  polygon([
    [L.x - 88, L.y - 78],
    [L.x + 88, L.y - 78],
    [L.x + 20, L.y + 10],
    [L.x - 20, L.y + 10],
  ]),
  roundRect(L.x - 20, L.y - 10, L.x + 20, L.y + 90, 8),
);
paint(funnel, boxOf(L.x, L.y, L.r), AMBER);
paint(roundRect(L.x - 88, L.y - 92, L.x + 88, L.y - 70, 8), boxOf(L.x, L.y, L.r), hex('#d97706'));
paint(ring(circle(L.x, L.y, L.r), 34), boxOf(L.x, L.y, L.r + 20), NAVY);

// ---- the wave band with five labelled icons ----
const waveTop = (x) => 925 + 28 * Math.sin((2 * Math.PI * x) / SIZE * 1.5);
const wave = intersect(tile, (x, y) => (waveTop(x) - y) / Math.sqrt(1 + (28 * 3 * Math.PI / SIZE) ** 2));
paint(intersect(tile, (x, y) => waveTop(x) - 22 - y), [0, 860, SIZE, SIZE], SKY, 0.35);
paint(wave, [0, 880, SIZE, SIZE], (x, y) => mix(BLUE, BLUE_DEEP, clamp01((y - 900) / 354)));

const GLYPHS = {
  A: ['.###.', '#...#', '#...#', '#####', '#...#', '#...#', '#...#'],
  B: ['####.', '#...#', '#...#', '####.', '#...#', '#...#', '####.'],
  C: ['.###.', '#...#', '#....', '#....', '#....', '#...#', '.###.'],
  E: ['#####', '#....', '#....', '####.', '#....', '#....', '#####'],
  F: ['#####', '#....', '#....', '####.', '#....', '#....', '#....'],
  G: ['.###.', '#...#', '#....', '#.###', '#...#', '#...#', '.###.'],
  I: ['.###.', '..#..', '..#..', '..#..', '..#..', '..#..', '.###.'],
  L: ['#....', '#....', '#....', '#....', '#....', '#....', '#####'],
  N: ['#...#', '##..#', '#.#.#', '#..##', '#...#', '#...#', '#...#'],
  O: ['.###.', '#...#', '#...#', '#...#', '#...#', '#...#', '.###.'],
  R: ['####.', '#...#', '#...#', '####.', '#.#..', '#..#.', '#...#'],
  S: ['.####', '#....', '#....', '.###.', '....#', '....#', '####.'],
  T: ['#####', '..#..', '..#..', '..#..', '..#..', '..#..', '..#..'],
  U: ['#...#', '#...#', '#...#', '#...#', '#...#', '#...#', '.###.'],
};
// A text line as one distance field, so neighbouring dots join without seams.
function textField(text, cx, top, dot) {
  const width = (text.length * 6 - 1) * dot;
  const left = cx - width / 2;
  const filled = (col, row) => {
    if (row < 0 || row > 6 || col < 0) return false;
    const g = GLYPHS[text[Math.floor(col / 6)]];
    const c = col % 6;
    return Boolean(g) && c < 5 && g[row][c] === '#';
  };
  const field = (x, y) => {
    const col = Math.floor((x - left) / dot);
    const row = Math.floor((y - top) / dot);
    let d = Infinity;
    for (let dr = -1; dr <= 1; dr++) {
      for (let dc = -1; dc <= 1; dc++) {
        if (!filled(col + dc, row + dr)) continue;
        const x0 = left + (col + dc) * dot, y0 = top + (row + dr) * dot;
        d = Math.min(d, roundRect(x0, y0, x0 + dot, y0 + dot, 0)(x, y));
      }
    }
    return d;
  };
  return { field, box: [left - 2, top - 2, left + width + 2, top + 7 * dot + 2] };
}

const ICON_Y = 1040;
const icons = [
  // global
  (cx) => union(ring(circle(cx, ICON_Y, 34), 8), ring(ellipse(cx, ICON_Y, 14, 34), 7), segment(cx - 34, ICON_Y, cx + 34, ICON_Y, 7)),
  // location
  (cx) => subtract(union(circle(cx, ICON_Y - 8, 28), polygon([[cx - 24, ICON_Y + 6], [cx + 24, ICON_Y + 6], [cx, ICON_Y + 42]])), circle(cx, ICON_Y - 8, 11)),
  // filter
  (cx) => union(polygon([[cx - 36, ICON_Y - 32], [cx + 36, ICON_Y - 32], [cx + 8, ICON_Y + 4], [cx - 8, ICON_Y + 4]]), roundRect(cx - 8, ICON_Y, cx + 8, ICON_Y + 36, 4)),
  // sort
  (cx) => union(
    segment(cx - 36, ICON_Y - 26, cx + 36, ICON_Y - 26, 10),
    segment(cx - 36, ICON_Y, cx + 16, ICON_Y, 10),
    segment(cx - 36, ICON_Y + 26, cx - 4, ICON_Y + 26, 10),
    polygon([[cx + 22, ICON_Y + 14], [cx + 44, ICON_Y + 14], [cx + 33, ICON_Y + 34]]),
    segment(cx + 33, ICON_Y - 10, cx + 33, ICON_Y + 18, 7),
  ),
  // accurate
  (cx) => union(ring(circle(cx, ICON_Y, 34), 7), ring(circle(cx, ICON_Y, 19), 7), circle(cx, ICON_Y, 7)),
];
const LABELS = ['GLOBAL', 'LOCATION', 'FILTER', 'SORT', 'ACCURATE'];
icons.forEach((icon, i) => {
  const cx = (SIZE * (i + 0.5)) / 5;
  paint(icon(cx), [cx - 50, ICON_Y - 50, cx + 50, ICON_Y + 50], WHITE);
  const label = textField(LABELS[i], cx, 1104, 4);
  paint(label.field, label.box, WHITE);
});

// ---- PNG: 8-bit RGBA, alpha 255 everywhere ----
const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(buf) {
  let c = 0xffffffff;
  for (const b of buf) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}
function chunk(type, data) {
  const len = Buffer.alloc(4);
  len.writeUInt32BE(data.length);
  const body = Buffer.concat([Buffer.from(type, 'ascii'), data]);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(body));
  return Buffer.concat([len, body, crc]);
}
const raw = Buffer.alloc(SIZE * (SIZE * 4 + 1));
for (let y = 0; y < SIZE; y++) {
  const row = y * (SIZE * 4 + 1);
  raw[row] = 0; // filter: none
  for (let x = 0; x < SIZE; x++) {
    const i = (y * SIZE + x) * 3;
    const o = row + 1 + x * 4;
    raw[o] = Math.round(px[i]);
    raw[o + 1] = Math.round(px[i + 1]);
    raw[o + 2] = Math.round(px[i + 2]);
    raw[o + 3] = 255;
  }
}
const ihdr = Buffer.alloc(13);
ihdr.writeUInt32BE(SIZE, 0);
ihdr.writeUInt32BE(SIZE, 4);
ihdr[8] = 8; // bit depth
ihdr[9] = 6; // colour type: RGBA
const png = Buffer.concat([
  Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
  chunk('IHDR', ihdr),
  chunk('IDAT', deflateSync(raw, { level: 9 })),
  chunk('IEND', Buffer.alloc(0)),
]);
mkdirSync(dirname(outPath), { recursive: true });
writeFileSync(outPath, png);
console.log(`wrote ${outPath} (${SIZE}x${SIZE}, ${png.length} bytes)`);
