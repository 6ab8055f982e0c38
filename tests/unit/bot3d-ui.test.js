'use strict';
// Quibo's side of the 3D figure on the main page: when the stage is made and
// when the flat head stays, Reduce effects against Quibo's own Motion switch,
// a renderer too slow, and the chat and camera buttons' 3D icons kept in step
// with their buttons. The stage and the icons are stand-ins that record calls.
const test = require('node:test');
const assert = require('node:assert/strict');
const { openShell } = require('./helpers/shell-page');
const { loadScripts } = require('./helpers/page');
const engine = require('./helpers/assistant-globals');

const GPU = 'ANGLE (Intel, Intel(R) UHD Graphics 620 Direct3D11 vs_5_0 ps_5_0, D3D11)';

/**
 * The main page with WebGL on offer, the 3D scripts already there (stand-ins that record what
 * they are asked), and Quibo started; `made` lists the stages and icons in the order made.
 */
async function openQuibo3d({ reduced = false, renderer = GPU, software3d = false } = {}) {
  const page = await openShell({ modules: "var Pages = { crumbs: () => [], library: () => '' };" });
  const { window } = page;
  const made = [];
  window.WebGLRenderingContext = function WebGLRenderingContext() {};
  const UNMASKED_RENDERER_WEBGL = 0x9246;
  window.HTMLCanvasElement.prototype.getContext = () => ({
    RENDERER: 0x1f01,
    getExtension: (name) => (name === 'WEBGL_debug_renderer_info' ? { UNMASKED_RENDERER_WEBGL } : null),
    getParameter: (what) => (what === UNMASKED_RENDERER_WEBGL ? renderer : 'WebKit WebGL'),
  });
  if (software3d) window.localStorage.setItem('lumevo.quibo3d.software', 'on');
  window.__made = made;
  window.eval(`
    var createQuiboStage = (canvas, options) => {
      const stage = { kind: 'stage', options, calls: [], frames: 0 };
      for (const name of ['setMode', 'setMood', 'talk', 'look', 'aim', 'reduce', 'shoulder', 'dispose']) {
        stage[name] = (...args) => { stage.calls.push([name, ...args]); };
      }
      __made.push(stage);
      return stage;
    };
    var createIcon3D = (canvas, options) => {
      const icon = { kind: options.kind, options, calls: [] };
      for (const name of ['hover', 'count', 'active', 'snap', 'reduce', 'dispose']) {
        icon[name] = (...args) => { icon.calls.push([name, ...args]); };
      }
      __made.push(icon);
      return icon;
    };`);
  for (const src of ['js/vendor/three.min.js', 'js/assistant/mark.js', 'js/assistant/bot3d.js', 'js/assistant/icon3d.js']) {
    const script = window.document.createElement('script');
    script.setAttribute('src', src);
    window.document.head.appendChild(script);
  }
  if (reduced) window.document.documentElement.setAttribute('data-effects', 'reduced');
  await loadScripts(window, { 'js/assistant/topics.js': engine.TOPIC_GLOBALS, 'js/assistant/sources.js': ['ASSISTANT_SOURCES'],
    ...engine.ENGINE_SCRIPTS, 'js/assistant/places.js': engine.PLACES_GLOBALS,
    'js/assistant/ui.js': engine.UI_GLOBALS });
  page.Quibo = window.eval('Quibo');
  page.Quibo.init();
  // The chat's and the capture's buttons, as their modules put them in Quibo's corner.
  const root = page.$('#quibo');
  root.insertAdjacentHTML('beforeend', '<button type="button" class="dc-btn" data-guide="chat-button" aria-pressed="false">' +
    '<svg></svg><span class="dc-badge" hidden></span></button>' +
    '<button type="button" class="cap-btn" data-guide="capture-button" aria-pressed="false"><svg></svg></button>');
  page.made = made;
  page.stages = () => made.filter((m) => m.kind === 'stage');
  page.icons = () => made.filter((m) => m.kind !== 'stage');
  page.settle = async () => {
    for (let i = 0; i < 4; i++) await page.clock.advance(20);
  };
  /** The stage draws its first frame: it tells the view, as the real one does. */
  page.firstFrame = async () => {
    page.stages().at(-1).options.onView(0);
    await page.settle();
  };
  return page;
}

const called = (thing, name) => JSON.parse(JSON.stringify(thing.calls.filter((c) => c[0] === name).map((c) => c.slice(1))));

test('the stage is made once the page is ready, and the 3D figure shows only from its first frame', async () => {
  const page = await openQuibo3d();
  const root = page.$('#quibo');
  await page.settle();
  assert.equal(page.stages().length, 1, 'one stage');
  const { options } = page.stages()[0];
  assert.equal(options.grab, page.$('.quibo-head'), 'dragging is caught on the head button');
  assert.equal(options.reduce, false);
  assert.ok(!root.classList.contains('quibo-3d'), 'the flat head until something is drawn');
  await page.firstFrame();
  assert.ok(root.classList.contains('quibo-3d') && !root.classList.contains('quibo-no3d'));
  options.onView(0.5);
  assert.equal(root.style.getPropertyValue('--quibo-view'), '0.5000');
  assert.deepEqual(page.icons().map((i) => i.kind), ['chat', 'camera'], 'the two buttons get their 3D icons');
  for (const [selector, icon] of [['.dc-btn', page.icons()[0]], ['.cap-btn', page.icons()[1]]]) {
    const button = page.$(selector);
    assert.ok(button.querySelector('canvas.quibo-icon3d'), `${selector} holds its canvas`);
    assert.ok(!button.classList.contains('quibo-3d-btn'), `${selector} keeps its flat icon until the 3D one is drawn`);
    icon.options.onDrawn();
    assert.ok(button.classList.contains('quibo-3d-btn'), `${selector} shows its 3D icon`);
  }
  page.Quibo.aimAt(page.$('.dc-btn'));
  assert.equal(called(page.stages()[0], 'aim').at(-1).length, 2, 'aim takes dx and dy');
});

test('the icons follow their buttons: the unread count, capture on, and a picture taken', async () => {
  const page = await openQuibo3d();
  await page.settle();
  await page.firstFrame();
  const [chat, camera] = page.icons();
  for (const icon of page.icons()) icon.options.onDrawn();
  const badge = page.$('.dc-badge');
  const cases = [
    [() => { badge.hidden = false; badge.textContent = '3'; }, () => called(chat, 'count').at(-1), [3]],
    [() => { badge.textContent = '9+'; }, () => called(chat, 'count').at(-1), [10]],
    [() => { badge.hidden = true; }, () => called(chat, 'count').at(-1), [0]],
    [() => page.$('.cap-btn').setAttribute('aria-pressed', 'true'), () => called(camera, 'active').at(-1), [true]],
    [() => page.$('.cap-btn').setAttribute('aria-pressed', 'false'), () => called(camera, 'active').at(-1), [false]],
    [() => page.body.appendChild(page.window.document.createElement('div')).classList.add('cap-toast'),
      () => called(camera, 'snap').length, 0],
    [() => {
      const flash = page.window.document.createElement('div');
      flash.className = 'cap-flash';
      page.body.appendChild(flash);
    }, () => called(camera, 'snap').length, 1],
  ];
  for (const [act, read, expected] of cases) {
    act();
    await page.settle();
    assert.deepEqual(read(), expected, String(act));
  }
});

test('Quibo\'s Motion switch keeps the figure still, while Reduce effects puts the flat head back until it is off', async () => {
  const page = await openQuibo3d();
  const root = page.$('#quibo');
  await page.settle();
  await page.firstFrame();
  const [stage] = page.stages();
  for (const icon of page.icons()) icon.options.onDrawn();
  page.click(page.$('[data-q="motion"]'));
  assert.deepEqual(called(stage, 'reduce').at(-1), [true], 'the stage is kept still');
  assert.ok(page.icons().every((icon) => called(icon, 'reduce').at(-1)[0] === true), 'and so are the buttons');
  assert.equal(called(stage, 'dispose').length, 0, 'the figure stays in 3D');
  page.click(page.$('[data-q="motion"]'));

  page.window.document.documentElement.setAttribute('data-effects', 'reduced');
  await page.settle();
  assert.equal(called(stage, 'dispose').length, 1, 'the stage lets go of its drawing');
  assert.ok(page.icons().every((icon) => called(icon, 'dispose').length === 1));
  assert.ok(root.classList.contains('quibo-no3d') && !root.classList.contains('quibo-3d'));
  assert.equal(page.$$('.quibo-3d-btn, .quibo-icon3d').length, 0, 'the buttons are flat again');
  assert.equal(root.style.getPropertyValue('--quibo-view'), '0.0000');
  assert.equal(page.Quibo.stage, null);

  page.window.document.documentElement.removeAttribute('data-effects');
  await page.settle();
  assert.equal(page.stages().length, 2, 'a new stage once effects are full again');
});

test('under Reduce effects from the start, or on a renderer too slow, no stage stays', async () => {
  const reduced = await openQuibo3d({ reduced: true });
  await reduced.settle();
  assert.equal(reduced.stages().length, 0, 'nothing is made under Reduce effects');
  assert.ok(reduced.$('#quibo').classList.contains('quibo-no3d'));

  const slow = await openQuibo3d();
  await slow.settle();
  await slow.firstFrame();
  slow.stages()[0].options.onSlow(180);
  await slow.settle();
  assert.equal(slow.Quibo.stage, null);
  assert.ok(slow.$('#quibo').classList.contains('quibo-no3d'));
  slow.window.document.documentElement.setAttribute('data-effects', 'reduced');
  await slow.settle();
  slow.window.document.documentElement.removeAttribute('data-effects');
  await slow.settle();
  assert.equal(slow.stages().length, 1, 'too slow once is too slow for the page\'s life');
});

test('a renderer that draws on the processor keeps the flat head, unless the figure is asked for there', async () => {
  const cases = [
    [GPU, false, 1],
    ['ANGLE (NVIDIA, NVIDIA GeForce MX130 Direct3D11 vs_5_0 ps_5_0, D3D11)', false, 1],
    ['Mesa Intel(R) HD Graphics 520 (SKL GT2)', false, 1],
    ['ANGLE (Google, Vulkan 1.3.0 (SwiftShader Device (Subzero) (0x0000C0DE)), SwiftShader driver)', false, 0],
    ['llvmpipe (LLVM 15.0.6, 256 bits)', false, 0],
    ['ANGLE (Microsoft, Microsoft Basic Render Driver Direct3D11 vs_5_0 ps_5_0, D3D11)', false, 0],
    ['Google SwiftShader', true, 1],
  ];
  for (const [renderer, software3d, stages] of cases) {
    const page = await openQuibo3d({ renderer, software3d });
    await page.settle();
    assert.equal(page.stages().length, stages, renderer);
    assert.equal(page.$('#quibo').classList.contains('quibo-no3d'), stages === 0, `${renderer}: the flat head`);
    if (!stages) {
      await page.Quibo.start();
      await page.settle();
      assert.equal(page.stages().length, 0, `${renderer}: opening Quibo does not try again`);
    }
  }
});
