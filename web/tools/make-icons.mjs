// Draws the home-screen icons (icon-192.png, icon-512.png): an orange gate over a drift arc.
// node web/tools/make-icons.mjs; the PNGs are checked in.
import fs from 'node:fs';
import zlib from 'node:zlib';

function crc32(buf) {
  let c, crc = 0xffffffff;
  for (let n = 0; n < buf.length; n++) {
    c = (crc ^ buf[n]) & 0xff;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    crc = (crc >>> 8) ^ c;
  }
  return (crc ^ 0xffffffff) >>> 0;
}
function chunk(type, data) {
  const len = Buffer.alloc(4); len.writeUInt32BE(data.length);
  const td = Buffer.concat([Buffer.from(type), data]);
  const crc = Buffer.alloc(4); crc.writeUInt32BE(crc32(td));
  return Buffer.concat([len, td, crc]);
}
function png(size, pixel) {
  const raw = Buffer.alloc((size * 4 + 1) * size);
  for (let y = 0; y < size; y++) {
    raw[y * (size * 4 + 1)] = 0;
    for (let x = 0; x < size; x++) {
      const [r, g, b] = pixel((x + 0.5) / size, (y + 0.5) / size);
      const o = y * (size * 4 + 1) + 1 + x * 4;
      raw[o] = r; raw[o + 1] = g; raw[o + 2] = b; raw[o + 3] = 255;
    }
  }
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(size, 0); ihdr.writeUInt32BE(size, 4); ihdr[8] = 8; ihdr[9] = 6;
  return Buffer.concat([Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]), chunk('IHDR', ihdr),
    chunk('IDAT', zlib.deflateSync(raw, { level: 9 })), chunk('IEND', Buffer.alloc(0))]);
}
const mix = (a, b, t) => a.map((v, i) => Math.round(v + (b[i] - v) * Math.max(0, Math.min(1, t))));
function pixel(u, v) {
  let c = mix([24, 30, 40], [12, 14, 20], v);  // night sky
  // Road: a curved white drift arc across the lower half.
  const d = Math.abs(Math.hypot(u - 0.5, v - 1.25) - 0.62);
  c = mix(c, [60, 64, 72], (0.09 - d) * 60);
  c = mix(c, [244, 241, 234], (0.012 - Math.abs(d - 0.0)) * 200);
  // The gate: two posts and a beam, glowing orange.
  const post = (px) => Math.max(Math.abs(u - px) - 0.045, Math.abs(v - 0.5) - 0.22);
  const beam = Math.max(Math.abs(u - 0.5) - 0.3, Math.abs(v - 0.3) - 0.045);
  const g = Math.min(post(0.23), post(0.77), beam);
  c = mix(c, [255, 138, 31], 0.5 - g * 40);
  c = mix(c, [255, 200, 120], (0.02 - Math.abs(g + 0.02)) * 80 * (g < 0 ? 1 : 0));
  return c;
}
for (const size of [192, 512]) fs.writeFileSync(new URL(`../icon-${size}.png`, import.meta.url), png(size, pixel));
