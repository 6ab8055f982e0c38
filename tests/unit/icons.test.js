'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { openWindow, loadScripts } = require('./helpers/page');

async function iconsWindow() {
  const window = openWindow({ html: '<!doctype html><html><body><p id="first">text</p></body></html>' });
  await loadScripts(window, { 'js/icons.js': ['ICONS', 'icon'] });
  return window;
}

test('the sprite goes first in the body with one symbol per icon, in order', async () => {
  const window = await iconsWindow();
  const { document } = window;
  const sprite = document.body.firstElementChild;
  assert.equal(sprite.localName, 'svg');
  assert.equal(sprite.getAttribute('aria-hidden'), 'true');
  assert.match(sprite.getAttribute('style'), /position:\s*absolute/);
  assert.equal(document.body.children[1].id, 'first');

  const names = Object.keys(window.eval('ICONS'));
  assert.equal(names.length, 169);
  const symbols = [...sprite.querySelectorAll('symbol')];
  assert.deepEqual(symbols.map((s) => s.id), names.map((n) => 'icon-' + n));
  for (const name of ['book-open', 'users', 'vector-square', 'rotate']) {
    const [width, d] = window.eval('ICONS')[name];
    const symbol = document.getElementById('icon-' + name);
    assert.equal(symbol.getAttribute('viewBox'), `0 0 ${width} 512`, name);
    assert.equal(symbol.querySelector('path').getAttribute('d'), d, name);
  }
});

test('icon() draws a sprite reference, and unknown names draw nothing', async () => {
  const window = await iconsWindow();
  const icon = window.eval('icon');
  const width = window.eval('ICONS')['wifi'][0];
  assert.equal(icon('wifi'),
    `<svg class="icon" viewBox="0 0 ${width} 512" aria-hidden="true" focusable="false"><use href="#icon-wifi"></use></svg>`);
  assert.match(icon('wifi', 'big spin'), /^<svg class="icon big spin" /);

  const holder = window.document.createElement('div');
  holder.innerHTML = icon('"><img src=x onerror=alert(1)>', 'a"b');
  const svg = holder.firstElementChild;
  assert.equal(holder.children.length, 1);
  assert.equal(svg.getAttribute('viewBox'), '0 0 512 512');
  assert.equal(svg.getAttribute('class'), 'icon a"b');
  assert.equal(holder.querySelector('img'), null);
  assert.equal(window.document.getElementById(svg.querySelector('use').getAttribute('href').slice(1)), null);
});
