'use strict';
// Text contrast measured from the colours the page computes, for what axe-core
// cannot measure itself (text over a gradient, such as the header's teal).

/**
 * Every visible text of the page whose contrast with what lies behind it falls
 * short of WCAG AA: 4.5:1, or 3:1 for large text. The background is the first
 * solid colour or gradient up the tree (a gradient counts at its worst stop);
 * text over a photograph, lesson slides and disabled controls are left out.
 * Runs in the page (page.evaluate(shortfalls, root)).
 * @param {string} [root] a selector: only the text inside every element it matches
 * @returns {string[]} each short text with its ratio, element and colour
 */
function shortfalls(root = 'body') {
  const parse = (text) => {
    const m = /rgba?\(([\d.]+),\s*([\d.]+),\s*([\d.]+)(?:,\s*([\d.]+))?\)/.exec(text) ||
      /color\(srgb\s+([\d.]+)\s+([\d.]+)\s+([\d.]+)(?:\s*\/\s*([\d.]+))?\)/.exec(text);
    if (!m) return null;
    const scale = text.startsWith('color(') ? 255 : 1;
    return { r: m[1] * scale, g: m[2] * scale, b: m[3] * scale, a: m[4] === undefined ? 1 : Number(m[4]) };
  };
  const stops = (image) => (image.match(/(?:rgba?\([^)]*\)|color\(srgb[^)]*\))/g) || []).map(parse).filter(Boolean);
  const over = (top, under) => ({
    r: top.r * top.a + under.r * (1 - top.a), g: top.g * top.a + under.g * (1 - top.a),
    b: top.b * top.a + under.b * (1 - top.a), a: 1,
  });
  const lum = (c) => {
    const ch = (v) => { const s = v / 255; return s <= 0.03928 ? s / 12.92 : ((s + 0.055) / 1.055) ** 2.4; };
    return 0.2126 * ch(c.r) + 0.7152 * ch(c.g) + 0.0722 * ch(c.b);
  };
  const ratio = (a, b) => { const [x, y] = [lum(a), lum(b)].sort((p, q) => q - p); return (x + 0.05) / (y + 0.05); };
  /** The colours behind an element: its own and its ancestors' backgrounds, blended down to solid ones. */
  const behind = (el) => {
    const layers = [];
    for (let at = el; at; at = at.parentElement) {
      const style = getComputedStyle(at);
      if (style.backgroundImage.includes('url(')) return null;
      const grad = style.backgroundImage !== 'none' ? stops(style.backgroundImage) : [];
      if (grad.length) { layers.push(grad); if (grad.every((c) => c.a === 1)) break; }
      const colour = parse(style.backgroundColor);
      if (colour && colour.a > 0) { layers.push([colour]); if (colour.a === 1) break; }
    }
    let under = [{ r: 255, g: 255, b: 255, a: 1 }];
    for (const layer of layers.reverse()) under = layer.flatMap((c) => under.map((u) => over(c, u)));
    return under;
  };
  const found = [];
  const texts = [];
  for (const top of document.querySelectorAll(root)) {
    const walker = document.createTreeWalker(top, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) texts.push(node);
  }
  for (const node of texts) {
    if (!node.textContent.trim()) continue;
    const el = node.parentElement;
    if (!el || el.closest('.slide, script, style, [aria-disabled="true"], :disabled, option, .sr-only')) continue;
    const rect = el.getBoundingClientRect();
    if (rect.width < 1 || rect.height < 1 || rect.bottom < 0 || rect.top > innerHeight || rect.right < 0 || rect.left > innerWidth) continue;
    const style = getComputedStyle(el);
    if (style.visibility !== 'visible' || el.checkVisibility && !el.checkVisibility({ opacityProperty: true })) continue;
    let opacity = 1;
    for (let at = el; at; at = at.parentElement) opacity *= Number(getComputedStyle(at).opacity);
    const backs = behind(el);
    const ink = parse(style.color);
    if (!backs || !ink) continue;
    const size = parseFloat(style.fontSize);
    const large = size >= 24 || (size >= 18.66 && Number(style.fontWeight) >= 700);
    const need = large ? 3 : 4.5;
    const worst = Math.min(...backs.map((b) => ratio(over({ ...ink, a: ink.a * opacity }, b), b)));
    if (worst < need) {
      found.push(`${worst.toFixed(2)}:1 "${node.textContent.trim().slice(0, 40)}" (${el.tagName.toLowerCase()}.${
        [...el.classList].join('.')}) ${style.color}`);
    }
  }
  return [...new Set(found)];
}

module.exports = { shortfalls };
