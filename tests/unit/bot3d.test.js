'use strict';
// Quibo in 3D, apart from the GPU: the unfolding's times and growth, the poses,
// the frame rules, the thinking dots, the buttons' animations and the emblem's
// outline; and the stage's states, driven frame by frame with three.js itself
// and a stand-in renderer.
const test = require('node:test');
const assert = require('node:assert/strict');
const { openWindow, loadScripts, appFile } = require('./helpers/page');

const MARK_GLOBALS = ['ORVANTA_MARK_ASPECT', 'ORVANTA_MARK'];
const BOT_GLOBALS = ['QUIBO3D_OPEN_S', 'QUIBO3D_FOLD_S', 'QUIBO3D_MOODS', 'QUIBO3D_MOVING', 'QUIBO3D_HEAD_MS',
  'QUIBO3D_REST_MS', 'QUIBO3D_HEAD_PX', 'QUIBO3D_BOX', 'QUIBO3D_REACH', 'QUIBO3D_CANVAS', 'QUIBO3D_SHOULDER',
  'QUIBO3D_SLOW_MS', 'QUIBO3D_PROBE_FRAMES', 'QUIBO3D_PACE_FRAMES', 'QUIBO3D_SETTLED', 'QUIBO3D_STEP_S', 'QUIBO3D_STEP_MAX_S', 'QUIBO3D_IDLE_REST', 'QUIBO3D_HEAD_AIM', 'QUIBO3D_TURN_PER_PX', 'QUIBO3D_TURN_MIN_PX', 'QUIBO3D_LOOK',
  'QUIBO3D_HIPS', 'QUIBO3D_SPHERE', 'QUIBO3D_RING', 'QJ', 'QJ_COUNT', 'QUIBO3D', 'quiboMaterialSet', 'quiboMaterials',
  'quiboRoom', 'quiboLight', 'quiboRenderer', 'quiboIdle', 'quiboWarm', 'quiboFigure', 'quiboFinger', 'quiboEmblem', 'quiboQuestionMark',
  'createQuiboStage'];
const ICON_GLOBALS = ['ICON3D_REST_MS', 'ICON3D_DISTANCE', 'ICON3D_TURN', 'ICON3D_DOTS_CYCLE', 'ICON3D_DOTS_STEP',
  'ICON3D_POP_S', 'ICON3D_GLEAM_EVERY', 'ICON3D_GLEAM_S', 'ICON3D_SHUTTER_S', 'ICON3D_FLASH_S', 'ICON3D_CORAL', 'ICON3D',
  'icon3dRounded', 'icon3dExtrude', 'icon3dBubble', 'icon3dCamera', 'createIcon3D'];

/** The three scripts loaded into a page, with three.js when asked (for the stage's own tests). */
async function open3d({ three = false } = {}) {
  const window = openWindow();
  if (three) window.eval(appFile('js/vendor/three.min.js'));
  await loadScripts(window, { 'js/assistant/mark.js': MARK_GLOBALS, 'js/assistant/bot3d.js': BOT_GLOBALS,
    'js/assistant/icon3d.js': ICON_GLOBALS });
  const g = (name) => window.eval(name);
  return { window, Q: g('QUIBO3D'), I: g('ICON3D'), g };
}

const near = (actual, expected, what, eps = 1e-6) =>
  assert.ok(Math.abs(actual - expected) <= eps, `${what}: ${actual} is not ${expected}`);

/** Runs the unfolding in steps of dt from `from` toward target and answers the seconds it took. */
function unfoldTime(Q, from, target, still = false, dt = 1 / 120) {
  let p = from;
  let t = 0;
  while (p !== target && t < 10) {
    p = Q.unfold(p, target, dt, still);
    t += dt;
  }
  return t;
}

test('the body unfolds in 1.25 seconds, folds in 1.0, at once when kept still, and a fold mid-way runs back from there', async () => {
  const { Q } = await open3d();
  near(unfoldTime(Q, 0, 1), 1.25, 'opening', 1 / 120);
  near(unfoldTime(Q, 1, 0), 1.0, 'folding', 1 / 120);
  assert.equal(Q.unfold(0, 1, 0.016, true), 1, 'kept still: opens at once');
  assert.equal(Q.unfold(1, 0, 0.016, true), 0, 'kept still: folds at once');
  const mid = Q.unfold(0, 1, 0.5, false);
  near(mid, 0.4, 'half a second of opening');
  near(Q.unfold(mid, 0, 0.1, false), 0.3, 'folding from where the opening was');
  near(unfoldTime(Q, mid, 0), 0.4, 'the rest of the fold', 1 / 120);
});

test('the torso grows first, the collar past half, the limbs between 40% and 90% with a settle only when opening', async () => {
  const { Q } = await open3d();
  const cases = [
    // progress, opening, check
    [0, true, (g) => g.torso === 0 && g.limbs === 0 && g.collar === 0 && g.shadow === 0],
    [0.3, true, (g) => g.torso > 0 && g.torso < 1 && g.limbs === 0 && g.collar === 0],
    [0.62, true, (g) => g.torso === 1 && g.neck === 1 && g.limbs > 0],
    [0.5, true, (g) => g.collar === 0],
    [0.65, true, (g) => g.collar === 1],
    [1, true, (g) => g.limbs === 1 && g.torso === 1 && g.shadow === 1],
    [1, false, (g) => g.limbs === 1],
    [0.4, false, (g) => g.limbs === 0],
  ];
  for (const [p, opening, check] of cases) {
    const g = Q.growth(p, opening);
    assert.ok(check(g), `at ${p} (${opening ? 'opening' : 'folding'}): ${JSON.stringify(g)}`);
  }
  const opening = [];
  const folding = [];
  for (let p = 0.4; p <= 0.9001; p += 0.01) {
    opening.push(Q.growth(p, true).limbs);
    folding.push(Q.growth(p, false).limbs);
  }
  assert.ok(Math.max(...opening) > 1.02 && Math.max(...opening) < 1.1, 'opening: a few per cent past their size');
  assert.ok(folding.every((v, i) => v <= 1 && (i === 0 || v >= folding[i - 1])), 'folding: no overshoot, tucked in steadily');
  assert.ok(Q.growth(0.8, false).limbs > Q.growth(0.8, true).limbs - 0.2, 'the limbs are mostly out late in either way');
});

test('the pose follows the mood once unfolded, waves hello while opening past half, and rests otherwise', async () => {
  const { Q } = await open3d();
  const cases = [
    ['think', 1, true, 'think'],
    ['think', 1, false, 'think'],
    ['think', 0.6, true, 'greet'],
    ['think', 0.6, false, 'rest'],
    ['think', 0.4, true, 'rest'],
    ['point', 0, false, 'rest'],
  ];
  for (const [mood, p, opening, pose] of cases) assert.equal(Q.poseName(mood, p, opening), pose, `${mood} at ${p}`);
  near(Q.follow(0.1, false), 1 - Math.exp(-0.9), 'easing at rest');
  near(Q.follow(0.1, true), 1 - Math.exp(-1.4), 'easing while unfolding');
});

test('frames come every display frame while something moves, else 15 or 30 a second, and none when kept still', async () => {
  const { Q } = await open3d();
  const cases = [
    [{ moving: true, still: false, full: false, dirty: false }, 0],
    [{ moving: false, still: false, full: false, dirty: false }, 66],
    [{ moving: false, still: false, full: true, dirty: false }, 33],
    [{ moving: false, still: true, full: true, dirty: false }, Infinity],
    [{ moving: true, still: true, full: true, dirty: false }, Infinity],
    [{ moving: false, still: true, full: false, dirty: true }, 0],
    // A renderer that takes longer than the rest between frames rests as long again, only while idle.
    [{ moving: false, still: false, full: false, dirty: false, frameMs: 16 }, 66],
    [{ moving: false, still: false, full: true, dirty: false, frameMs: 16 }, 33],
    [{ moving: false, still: false, full: false, dirty: false, frameMs: 150 }, 300],
    [{ moving: false, still: false, full: true, dirty: false, frameMs: 500 }, 1000],
    [{ moving: true, still: false, full: true, dirty: false, frameMs: 500 }, 0],
  ];
  for (const [state, delay] of cases) assert.equal(Q.delay(state), delay, JSON.stringify(state));
});

test('resting, the breath and the head\'s sway keep the joints settled, while a new mood sets them moving', async () => {
  const { Q, g } = await open3d();
  const QJ = g('QJ');
  const settled = g('QUIBO3D_SETTLED');
  const joints = new Float32Array(g('QJ_COUNT'));
  const targets = new Float32Array(g('QJ_COUNT'));
  /** Eases the joints toward the pose at 60 frames a second, as the stage does; the largest gap left in the last second. */
  const run = (name, from, seconds) => {
    let most = 0;
    for (let t = from; t < from + seconds; t += 1 / 60) {
      Q.pose(name, t, null, targets);
      targets[QJ.hips] += 0.012 * Math.sin(2.1 * t);
      const k = Q.follow(1 / 60, false);
      for (let i = 0; i < joints.length; i++) {
        const d = targets[i] - joints[i];
        if (t > from + seconds - 1) most = Math.max(most, Math.abs(d));
        joints[i] += d * k;
      }
    }
    return most;
  };
  Q.pose('rest', 0, null, joints);
  assert.ok(run('rest', 0, 6) < settled, 'the resting figure is not drawn every display frame');
  assert.ok(run('listen', 6, 0.05) > settled, 'a new pose moves');
});

test('the unfolding keeps the clock\'s time however slow the frames, while one held-up frame does not jump', async () => {
  const { Q } = await open3d();
  /** Wall-clock seconds to unfold when frames come gapMs apart on a renderer that takes frameMs a frame. */
  const wall = (gapMs, frameMs) => {
    let p = 0;
    let t = 0;
    while (p < 1 && t < 20) {
      t += gapMs / 1000;
      p = Q.unfold(p, 1, Q.step(gapMs / 1000, frameMs), false);
    }
    return t;
  };
  // gap between frames (ms), the renderer's own frame time (ms): SwiftShader here draws 4 to 9 a second.
  for (const [gap, frame] of [[16, 16], [100, 100], [110, 110], [250, 250], [500, 500]]) {
    const t = wall(gap, frame);
    assert.ok(t >= 1.25 - 1e-9 && t <= 1.25 + gap / 1000 + 1e-9, `frames ${gap} ms apart unfold in ${t} s`);
  }
  near(Q.step(2, 16), 0.1, 'a frame held up two seconds on a fast renderer steps 0.1 s');
  near(Q.step(2, 250), 0.375, 'on a slow one, at most one and a half of its frames');
  near(Q.step(5, 2000), 0.5, 'and never more than half a second');
  near(Q.step(0.016, 250), 0.016, 'a quick frame steps what passed');
  const scratch = new Float64Array(7);
  assert.equal(Q.median([400, 120, 110, 2000, 115, 0, 0], 5, scratch), 120, 'the middle of the times kept, whatever one frame did');
  assert.equal(Q.median([250], 1, scratch), 250);
  assert.equal(Q.median([], 0, scratch), 0, 'nothing timed yet');
});

test('the blink, the talking smile and the thinking dots keep their timings', async () => {
  const { Q } = await open3d();
  assert.equal(Q.blink(1), 1, 'eyes open between blinks');
  assert.ok(Q.blink(4.3) < 0.2, 'closed in the middle of a blink');
  assert.ok(Q.blink(8.5) < 0.2, 'and again 4.2 seconds later');
  assert.equal(Q.blink(4.45), 1, 'a blink lasts 0.2 seconds');
  for (let t = 0; t < 2; t += 0.013) {
    const s = Q.smile(t);
    assert.ok(s >= 0.5 && s <= 1.4 + 1e-9, `smile at ${t}`);
  }
  const at = (t, mark = true) => Q.thinking(t, mark, [0, 0, 0, 0]);
  assert.deepEqual([...at(0.1)], [0, 0, 0, 0], 'nothing before 0.12 s');
  const first = at(0.3);
  assert.ok(first[0] > 0 && first[1] === 0 && first[2] === 0, 'the smallest dot comes first');
  const all = at(0.9);
  assert.ok(all[0] > 0 && all[1] > 0 && all[2] > 0 && all[3] === 0, 'all three dots before the mark');
  assert.ok(at(1.2)[3] > 0, 'the question mark pops up after 0.96 s');
  assert.equal(at(1.2, false)[3], 0, 'loading has no question mark');
  const peak = Math.max(...Array.from({ length: 40 }, (_, i) => Q.thinking(0.12 + i * 0.01, true)[0]));
  assert.ok(peak > 1, 'each dot overshoots a little as it eases in');
});

test('pointing picks the arm on the target\'s side and keeps the angle between -1.1 and 1.25 radians', async () => {
  const { Q, g } = await open3d();
  const cases = [
    [-300, 0, true, 0],
    [300, 0, false, 0],
    [-10, -1000, true, 1.25],
    [-10, 1000, true, -1.1],
    [-100, -100, true, Math.PI / 4],
  ];
  for (const [dx, dy, right, angle] of cases) {
    const aim = Q.aimAngle(dx, dy);
    assert.equal(aim.right, right, `side for ${dx},${dy}`);
    near(aim.angle, angle, `angle for ${dx},${dy}`, 1e-9);
  }
  const QJ = g('QJ');
  const out = new Float32Array(g('QJ_COUNT'));
  Q.pose('point', 0, Q.aimAngle(-300, 0), out);
  near(out[QJ.bodyY], -0.14, 'the body turns toward a target on the left', 1e-6);
  near(out[QJ.headY], -0.22, 'and the head further', 1e-6);
  near(out[QJ.rOut], Math.PI / 2, 'the right arm level with the target', 1e-6);
  Q.pose('point', 0, Q.aimAngle(300, 0), out);
  assert.ok(out[QJ.lPoint] === 1 && out[QJ.bodyY] > 0, 'a target on the right takes the left arm');
  for (const mood of g('QUIBO3D_MOODS')) {
    Q.pose(mood, 1.7, null, out);
    assert.ok(out.every(Number.isFinite), `${mood} gives a whole pose`);
  }
});

test('the part drawn grows from the head\'s square to the box and its reach, and drags turn the figure', async () => {
  const { Q } = await open3d();
  const head = Q.view(0);
  assert.deepEqual([head.w, head.h, head.reach], [88, 88, 0]);
  const full = Q.view(1);
  assert.deepEqual([full.w, full.h, full.box, full.reach], [400, 330, 250, 150]);
  assert.equal(Q.dragTurn(0.2), 0, 'less than a quarter pixel is ignored');
  near(Q.dragTurn(10), 0.14, '0.014 radians a pixel');
  near(Q.dragTurn(-10), -0.14, 'either way');
});

test('the buttons: dots lit left to right, "9+" above nine, the number pops in, the lens gleams and the shutter snaps', async () => {
  const { I } = await open3d();
  for (const [n, text] of [[0, ''], [1, '1'], [9, '9'], [10, '9+'], [12, '9+'], [-3, ''], ['x', '']]) {
    assert.equal(I.countText(n), text, `count ${n}`);
  }
  const litAt = (t) => I.dots(t, false, [0, 0, 0]);
  const peakTime = (i) => {
    let best = 0;
    let when = 0;
    for (let t = 0; t < 1.5; t += 0.005) if (litAt(t)[i] > best) [best, when] = [litAt(t)[i], t];
    return when;
  };
  const peaks = [0, 1, 2].map(peakTime);
  near(peaks[1] - peaks[0], 0.24, 'the second dot 0.24 s after the first', 0.006);
  near(peaks[2] - peaks[1], 0.24, 'the third 0.24 s after the second', 0.006);
  litAt(0.3).forEach((v, i) => near(v, litAt(1.8)[i], 'a cycle of 1.5 seconds', 1e-9));
  assert.deepEqual([...I.dots(0.3, true, [0, 0, 0])], [1, 1, 1], 'kept still: all lit');
  near(I.pop(0, false), 0, 'the number starts small');
  near(I.pop(0.35, false), 1, 'and is whole after 0.35 s');
  assert.ok(Math.max(...[0.2, 0.25, 0.3].map((s) => I.pop(s, false))) > 1, 'popping past its size');
  assert.equal(I.pop(0, true), 1, 'kept still: shown at once');
  assert.equal(I.gleam(1), -1, 'no gleam between sweeps');
  near(I.gleam(3.6 + 0.35), 0.5, 'halfway across 0.35 s into a sweep', 1e-9);
  const press = I.snap(0.09);
  near(press.press, 1, 'the shutter is down at 0.09 s');
  near(press.scale, 0.94, 'the camera 6% smaller at the press');
  assert.ok(I.snap(0.3).flash > 0 && I.snap(0.6).flash === 0, 'the flash fades in 0.6 s');
  assert.ok(I.snap(0.6).done && !I.snap(0.5).done);
  assert.deepEqual({ ...I.turn(2, -2) }, { y: 0.5, x: -0.4 }, 'at most 0.5 radians sideways and 0.4 up');
});

test('the emblem is four pieces within half its width, its ring with a hole, as tall as its aspect says', async () => {
  const { g } = await open3d();
  const mark = g('ORVANTA_MARK');
  assert.equal(mark.length, 4);
  const xs = [];
  const ys = [];
  for (const piece of mark) {
    assert.equal(piece.outer.length % 2, 0);
    for (let i = 0; i < piece.outer.length; i += 2) {
      xs.push(piece.outer[i]);
      ys.push(piece.outer[i + 1]);
    }
  }
  near(Math.min(...xs), -1, 'left edge', 1e-3);
  near(Math.max(...xs), 1, 'right edge', 1e-3);
  near(Math.max(...ys) - Math.min(...ys), 2 * g('ORVANTA_MARK_ASPECT'), 'height', 2e-3);
  near(Math.max(...ys) + Math.min(...ys), 0, 'centred', 2e-3);
  const holed = mark.filter((p) => p.holes.length);
  assert.equal(holed.length, 1, 'the ring has the one hole');
  const ring = holed[0];
  const radius = (flat) => Math.max(...flat.filter((_, i) => i % 2 === 0)) - Math.min(...flat.filter((_, i) => i % 2 === 0));
  assert.ok(radius(ring.holes[0]) < radius(ring.outer), 'the hole lies inside its outline');
});

/** A stage on three.js's own scene with a renderer that draws nothing, for its states. */
async function stageWorld(options = {}) {
  const { window, g } = await open3d({ three: true });
  window.eval(`quiboRenderer = () => ({ setClearColor() {}, setViewport() {}, setScissor() {}, setScissorTest() {},
    clear() {}, render() {}, compile() {}, compileAsync: () => Promise.resolve(),
    getContext: () => ({ finish() {}, readPixels() {} }), dispose() {}, forceContextLoss() {} })`);
  window.eval('quiboLight = () => ({ environment: { dispose() {} } })');
  // The stage's camera and scene, kept to see what the figure looks like through it.
  window.eval(`window.__seen = { cameras: [], scenes: [] };
    THREE.PerspectiveCamera = class extends THREE.PerspectiveCamera {
      constructor(...args) { super(...args); __seen.cameras.push(this); }
    };
    THREE.Scene = class extends THREE.Scene {
      constructor(...args) { super(...args); __seen.scenes.push(this); }
    };`);
  const views = [];
  const canvas = window.document.createElement('canvas');
  const grab = window.document.createElement('button');
  window.document.body.append(canvas, grab);
  const stage = g('createQuiboStage')(canvas, Object.assign({ grab, onView: (v) => views.push(v) }, options));
  const seen = window.eval('__seen');
  return { window, stage, views, grab, camera: seen.cameras[0], scene: seen.scenes[0] };
}

/** Where the shown meshes' points fall through the camera, as the outermost of each side (-1 to 1 spans the view). */
function drawnExtent(window, scene, camera) {
  const v = new window.THREE.Vector3();
  const out = { left: Infinity, right: -Infinity, bottom: Infinity, top: -Infinity, topColour: '' };
  scene.updateMatrixWorld(true);
  scene.traverse((o) => {
    if (!o.isMesh) return;
    for (let p = o; p; p = p.parent) if (!p.visible) return;
    const points = o.geometry.attributes.position;
    for (let i = 0; i < points.count; i++) {
      v.fromBufferAttribute(points, i).applyMatrix4(o.matrixWorld).project(camera);
      out.left = Math.min(out.left, v.x);
      out.right = Math.max(out.right, v.x);
      out.bottom = Math.min(out.bottom, v.y);
      if (v.y > out.top) {
        out.top = v.y;
        out.topColour = o.material.color.getHexString();
      }
    }
  });
  return out;
}

test('the stage starts folded and listening, and ignores modes and moods it does not know', async () => {
  const { stage } = await stageWorld();
  assert.equal(stage.mode, 'head');
  assert.equal(stage.mood, 'listen');
  assert.deepEqual({ ...stage.size }, { w: 88, h: 88 });
  stage.setMode('sideways');
  stage.setMood('dance');
  assert.equal(stage.mode, 'head');
  assert.equal(stage.mood, 'listen');
  stage.setMood('wave');
  assert.equal(stage.mood, 'wave');
  stage.setMode('full');
  assert.deepEqual({ ...stage.size }, { w: 250, h: 330 });
  assert.deepEqual({ ...stage.shoulder() }, { x: 0.55, y: 0.48 }, 'the default shoulder while still unfolding');
  stage.dispose();
});

test('the view eases from the head to the whole figure, and folding mid-way runs back from where it is', async () => {
  const { stage, views } = await stageWorld();
  stage.setMode('full');
  stage.measure(30);
  const mid = views[views.length - 1];
  assert.ok(mid > 0 && mid < 1, `part way after half a second: ${mid}`);
  stage.setMode('head');
  stage.measure(10);
  const back = views.slice(-10);
  assert.ok(back.every((v, i) => i === 0 || v < back[i - 1]), 'folding runs the view backwards');
  assert.ok(back[0] <= mid, 'from where it was');
  stage.setMode('full');
  stage.measure(90);
  assert.equal(views[views.length - 1], 1, 'whole after the full time');
  const shoulder = stage.shoulder();
  assert.ok(shoulder.x > 0.3 && shoulder.x < 0.7 && shoulder.y > 0.2 && shoulder.y < 0.7,
    `the right shoulder is on the canvas once unfolded: ${JSON.stringify(shoulder)}`);
  stage.dispose();
});

test('folded, the whole head shows in its square, the stalk\'s bead included, wherever it looks, at its full size', async () => {
  const { window, stage, camera, scene } = await stageWorld();
  // Half the head's 88-pixel square is 44 pixels: each side keeps at least 3 of them free.
  const room = 1 - 3 / 44;
  for (const [x, y] of [[0, 0], [1, 1], [-1, -1], [1, -1], [-1, 1]]) {
    stage.look(x, y);
    stage.measure(180);
    const e = drawnExtent(window, scene, camera);
    const what = `looking ${x}, ${y}: ${JSON.stringify(e)}`;
    assert.equal(e.topColour, 'ff7a58', `the coral bead is the highest point, ${what}`);
    assert.ok(e.top <= room && e.bottom >= -room && e.left >= -room && e.right <= room, `inside the square, ${what}`);
    assert.ok(e.right - e.left >= 1.6, `the head still spans most of its square, ${what}`);
  }
  stage.dispose();
});

test('kept still, opening shows the whole figure at once and looking or dragging do nothing', async () => {
  const { window, stage, views, grab } = await stageWorld({ reduce: true });
  stage.setMode('full');
  stage.measure(1);
  assert.equal(views[views.length - 1], 1, 'unfolded at the first frame');
  let clicks = 0;
  grab.addEventListener('click', () => (clicks += 1));
  grab.dispatchEvent(new window.PointerEvent('pointerdown', { button: 0, clientX: 100, bubbles: true }));
  window.dispatchEvent(new window.PointerEvent('pointermove', { clientX: 160, bubbles: true }));
  window.dispatchEvent(new window.PointerEvent('pointerup', { clientX: 160, bubbles: true }));
  grab.click();
  assert.equal(clicks, 1, 'no drag when kept still, so the click is the teacher\'s');
  stage.dispose();
});

test('a drag on the open figure is never a click, while a plain click on it stays one', async () => {
  const { window, stage, grab } = await stageWorld();
  stage.setMode('full');
  stage.measure(90);
  let clicks = 0;
  grab.addEventListener('click', () => (clicks += 1));
  const drag = (dx) => {
    grab.dispatchEvent(new window.PointerEvent('pointerdown', { button: 0, clientX: 100, bubbles: true }));
    window.dispatchEvent(new window.PointerEvent('pointermove', { clientX: 100 + dx, bubbles: true }));
    window.dispatchEvent(new window.PointerEvent('pointerup', { clientX: 100 + dx, bubbles: true }));
    grab.click();
  };
  drag(40);
  assert.equal(clicks, 0, 'the click that ends a drag is swallowed');
  drag(0.1);
  assert.equal(clicks, 1, 'a press without a move is a click');
  stage.setMode('head');
  stage.measure(90);
  drag(40);
  assert.equal(clicks, 2, 'the folded head does not turn: its click folds or opens Quibo');
  stage.dispose();
});
