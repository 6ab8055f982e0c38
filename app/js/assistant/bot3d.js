'use strict';
// Quibo drawn live in 3D with three.js (the global THREE, loaded by Quibo after
// the page is ready): the figure, the materials and the light it shares with
// the chat and camera buttons, the unfolding from the head to the whole figure,
// the moods and the frames. Drawing is kept light for a school laptop: frames
// come only as often as something moves, nothing is allocated while drawing,
// and nothing is drawn while the page is hidden.

/** Unfolding the body under the head takes this long; folding it back, this long (seconds). */
const QUIBO3D_OPEN_S = 1.25;
const QUIBO3D_FOLD_S = 1.0;
const QUIBO3D_MOODS = ['listen', 'greet', 'think', 'point', 'pointDown', 'happy', 'sorry', 'nod', 'shakeHead',
  'wave', 'celebrate', 'loading', 'warning', 'rest'];
/** Moods that keep moving, so they are drawn every display frame. */
const QUIBO3D_MOVING = ['greet', 'think', 'happy', 'nod', 'shakeHead', 'wave', 'celebrate', 'loading', 'warning'];
/**
 * A joint this close to its pose (radians, or units for the hips) has arrived. The resting breath
 * and the head's slow sway keep the eased joints about 0.003 behind their moving targets: a finer
 * mark counted the resting figure as moving and drew it every display frame.
 */
const QUIBO3D_SETTLED = 0.006;
/** Between frames when nothing moves: the head alone blinks at about 15 a second, the whole figure breathes at 30. */
const QUIBO3D_HEAD_MS = 66;
const QUIBO3D_REST_MS = 33;
/** The head's square, the whole figure's box, and how far the canvas reaches left of the box (CSS pixels). */
const QUIBO3D_HEAD_PX = 88;
const QUIBO3D_BOX = { w: 250, h: 330 };
const QUIBO3D_REACH = 150;
const QUIBO3D_CANVAS = { w: QUIBO3D_BOX.w + QUIBO3D_REACH, h: QUIBO3D_BOX.h };
/**
 * The folded view looks this far above the head's centre: halfway between the chin (0.78 below)
 * and the top of the stalk's bead (1.09 above), so the whole head, bead included, sits inside its
 * square with the same room above and below, and keeps its size.
 */
const QUIBO3D_HEAD_AIM = 0.15;
/** Where the right shoulder is on the canvas until the figure has unfolded. */
const QUIBO3D_SHOULDER = { x: 0.55, y: 0.48 };
/**
 * A renderer that cannot draw the whole figure more often than this (the median time between
 * frames drawn back to back, as it first unfolds) is too slow to keep. It is timed between frames
 * rather than inside one: the browser only queues the drawing there, and WebGL's finish() waits
 * for nothing, so a software renderer looked a hundred times faster than it draws. SwiftShader on
 * two cores takes 110 to 220 ms a frame for the head and 250 to 520 ms for the whole figure, over
 * a second when the machine is crowded, and still unfolds in time with the clock below.
 */
const QUIBO3D_SLOW_MS = 2000;
const QUIBO3D_PROBE_FRAMES = 8;
/** The renderer's time between frames is the median of this many of the latest drawn back to back. */
const QUIBO3D_PACE_FRAMES = 7;
/**
 * A frame's time step is at most 0.1 s, so one frame held up does not jump the motion; on a renderer
 * that cannot draw that often, at most one and a half of its own frames (up to 0.5 s), so the
 * unfolding, and the buttons that follow it, still take their 1.25 seconds.
 */
const QUIBO3D_STEP_S = 0.1;
const QUIBO3D_STEP_MAX_S = 0.5;
/** When nothing moves, a slow renderer rests at least as long as a frame takes between two frames. */
const QUIBO3D_IDLE_REST = 2;
/** Dragging turns the figure by this much per pixel; smaller moves are noise. */
const QUIBO3D_TURN_PER_PX = 0.014;
const QUIBO3D_TURN_MIN_PX = 0.25;
/** The head never turns further than this toward the pointer (radians). */
const QUIBO3D_LOOK = { x: 0.12, y: 0.06 };
/** The hips stand this high above the floor. */
const QUIBO3D_HIPS = 1.2;
/** Segments: spheres and rings never finer than this. */
const QUIBO3D_SPHERE = [32, 24];
const QUIBO3D_RING = [8, 40];

// Joints: one number each, eased toward the pose every frame.
const QJ = {
  bodyX: 0, bodyY: 1, bodyZ: 2, headX: 3, headY: 4, headZ: 5, stalk: 6,
  rFwd: 7, rOut: 8, rElb: 9, rSwing: 10, rGrip: 11, rPoint: 12,
  lFwd: 13, lOut: 14, lElb: 15, lSwing: 16, lGrip: 17, lPoint: 18,
  hips: 19, eyes: 20, eyeY: 21,
};
const QJ_COUNT = 22;

/** The pure arithmetic of the stage: times, easing and the choice of pose, apart from any drawing. */
const QUIBO3D = {
  clamp(v, lo, hi) {
    return v < lo ? lo : v > hi ? hi : v;
  },

  /** 0 to 1 with soft ends. */
  smooth(t) {
    const x = QUIBO3D.clamp(t, 0, 1);
    return x * x * (3 - 2 * x);
  },

  /** Eases in with a small overshoot past 1 and back. */
  overshoot(t, amount = 1.6) {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    const x = t - 1;
    return 1 + x * x * ((amount + 1) * x + amount);
  },

  /** The unfolding's progress after dt seconds toward target (1 open, 0 folded); at once when kept still. */
  unfold(progress, target, dt, still) {
    if (still) return target;
    if (target > progress) return Math.min(target, progress + dt / QUIBO3D_OPEN_S);
    if (target < progress) return Math.max(target, progress - dt / QUIBO3D_FOLD_S);
    return progress;
  },

  /**
   * How far each part has grown at progress p: the torso over the first 62%, the collar past half,
   * the limbs between 40% and 90% (a few per cent past their size and back when opening).
   */
  growth(p, opening, out = {}) {
    out.torso = QUIBO3D.smooth(p / 0.62);
    out.neck = out.torso;
    out.collar = QUIBO3D.smooth((p - 0.5) / 0.15);
    const q = QUIBO3D.clamp((p - 0.4) / 0.5, 0, 1);
    out.limbs = opening ? QUIBO3D.overshoot(q, 1.2) : 1 - (1 - q) * (1 - q);
    out.shadow = out.torso;
    return out;
  },

  /** The share of the easing done in one frame: faster while unfolding. */
  follow(dt, unfolding) {
    return 1 - Math.exp(-(unfolding ? 14 : 9) * dt);
  },

  /** The pose shown: the mood once unfolded, a wave hello while opening past half, else the resting pose. */
  poseName(mood, progress, opening) {
    if (progress >= 1) return mood;
    if (opening && progress > 0.5) return 'greet';
    return 'rest';
  },

  /**
   * Milliseconds until the next frame: 0 for every display frame, Infinity for none; frameMs, the
   * renderer's own time between frames, stretches the rest between idle frames on a slow one.
   */
  delay({ moving, still, full, dirty, frameMs = 0 }) {
    if (dirty) return 0;
    if (still) return Infinity;
    if (moving) return 0;
    return Math.max(full ? QUIBO3D_REST_MS : QUIBO3D_HEAD_MS, QUIBO3D_IDLE_REST * frameMs);
  },

  /** The time step of a frame gap seconds after the last, on a renderer that takes frameMs a frame. */
  step(gap, frameMs = 0) {
    const most = QUIBO3D.clamp((1.5 * frameMs) / 1000, QUIBO3D_STEP_S, QUIBO3D_STEP_MAX_S);
    return QUIBO3D.clamp(gap, 0, most);
  },

  /**
   * The middle of the first count times, so one frame held up by the rest of the machine does not
   * decide; sorted in scratch, so nothing is allocated while drawing.
   */
  median(times, count, scratch) {
    if (count <= 0) return 0;
    for (let i = 0; i < count; i++) {
      const v = times[i];
      let j = i;
      while (j > 0 && scratch[j - 1] > v) {
        scratch[j] = scratch[j - 1];
        j -= 1;
      }
      scratch[j] = v;
    }
    return scratch[Math.floor(count / 2)];
  },

  /** The eyes' height: a blink of 0.2 seconds every 4.2 seconds. */
  blink(t) {
    const phase = t % 4.2;
    return phase < 0.2 ? 1 - 0.9 * Math.sin((Math.PI * phase) / 0.2) : 1;
  },

  /** The smile's size while talking. */
  smile(t) {
    return 0.5 + Math.abs(Math.sin(13 * t)) * 0.9;
  },

  /**
   * The thinking dots' sizes and the question mark's, t seconds after thinking began: the dots one by one,
   * 0.3 s apart from 0.12 s, each over 0.38 s; the mark from 0.96 s over 0.6 s with a spring; breathing after 1.2 s.
   */
  thinking(t, withMark, out = [0, 0, 0, 0]) {
    const breath = t > 1.2 ? 1 + 0.06 * Math.sin((t - 1.2) * 4) : 1;
    for (let i = 0; i < 3; i++) out[i] = QUIBO3D.overshoot((t - 0.12 - 0.3 * i) / 0.38) * breath;
    if (!withMark) out[3] = 0;
    else {
      const m = QUIBO3D.clamp((t - 0.96) / 0.6, 0, 1);
      out[3] = m <= 0 ? 0 : 1 - Math.exp(-6 * m) * Math.cos(9 * m);
    }
    return out;
  },

  /** Which arm points, and at what angle above (or below) the level, for a target dx, dy pixels away. */
  aimAngle(dx, dy) {
    return { right: dx <= 0, angle: QUIBO3D.clamp(Math.atan2(-dy, Math.abs(dx)), -1.1, 1.25) };
  },

  /** The part of the canvas drawn at view v (0 the head's square, 1 the whole box and its reach), from the bottom right. */
  view(v, out = {}) {
    out.box = QUIBO3D_HEAD_PX + (QUIBO3D_BOX.w - QUIBO3D_HEAD_PX) * v;
    out.h = QUIBO3D_HEAD_PX + (QUIBO3D_BOX.h - QUIBO3D_HEAD_PX) * v;
    out.reach = QUIBO3D_REACH * v;
    out.w = out.box + out.reach;
    return out;
  },

  /** The turn a sideways drag of px pixels adds. */
  dragTurn(px) {
    return Math.abs(px) < QUIBO3D_TURN_MIN_PX ? 0 : px * QUIBO3D_TURN_PER_PX;
  },

  /**
   * Writes the joints' targets for a pose at time t into out; aim (from aimAngle) for `point`.
   * Every pose keeps the resting breath, added by the stage.
   */
  pose(name, t, aim, out) {
    out.fill(0);
    out[QJ.rFwd] = out[QJ.lFwd] = 0.1;
    out[QJ.rOut] = out[QJ.lOut] = 0.12;
    out[QJ.rElb] = out[QJ.lElb] = 0.25;
    out[QJ.rGrip] = out[QJ.lGrip] = 0.45;
    out[QJ.eyes] = 1;
    out[QJ.headZ] = 0.03 * Math.sin(0.7 * t);
    switch (name) {
      case 'listen':
        out[QJ.rFwd] = out[QJ.lFwd] = 0.35;
        out[QJ.rElb] = out[QJ.lElb] = 1.35;
        out[QJ.rGrip] = out[QJ.lGrip] = 0.6;
        out[QJ.headZ] += 0.12;
        break;
      case 'greet':
        out[QJ.rOut] = 2.5;
        out[QJ.rElb] = 0.15;
        out[QJ.rSwing] = 0.45 * Math.sin(7 * t);
        out[QJ.rGrip] = 0;
        out[QJ.headZ] += 0.08;
        break;
      case 'think':
      case 'loading':
        if (name === 'think') {
          out[QJ.lFwd] = 0.55;
          out[QJ.lOut] = -0.2;
          out[QJ.lElb] = 2.15;
          out[QJ.lGrip] = 0.7;
          out[QJ.headZ] -= 0.14;
          out[QJ.headX] = -0.08;
        } else {
          out[QJ.headY] = 0.35 * Math.sin(1.4 * t);
          out[QJ.stalk] = 0.22 * Math.sin(3 * t);
        }
        break;
      case 'point':
        if (aim) {
          const side = aim.right ? 'r' : 'l';
          out[QJ[side + 'Out']] = Math.PI / 2 + aim.angle;
          out[QJ[side + 'Fwd']] = 0.15;
          out[QJ[side + 'Elb']] = 0.05;
          out[QJ[side + 'Grip']] = 0.85;
          out[QJ[side + 'Point']] = 1;
          const toward = aim.right ? -1 : 1;
          out[QJ.bodyY] = 0.14 * toward;
          out[QJ.headY] = 0.22 * toward;
        } else {
          out[QJ.rOut] = 1.45;
          out[QJ.rFwd] = 0.3;
          out[QJ.rElb] = 0.05;
          out[QJ.rGrip] = 0.85;
          out[QJ.rPoint] = 1;
          out[QJ.bodyY] = -0.14;
          out[QJ.headY] = -0.22;
        }
        break;
      case 'pointDown':
        out[QJ.lOut] = 0.65;
        out[QJ.lFwd] = 0.35;
        out[QJ.lElb] = 0.05;
        out[QJ.lGrip] = 0.85;
        out[QJ.lPoint] = 1;
        out[QJ.headX] = 0.3;
        out[QJ.headY] = 0.12;
        break;
      case 'happy':
        out[QJ.hips] = Math.abs(Math.sin(6 * t)) * 0.06;
        out[QJ.eyes] = 0.5;
        out[QJ.rOut] = 2.3;
        out[QJ.rElb] = 0.4;
        out[QJ.rGrip] = 0.2;
        break;
      case 'sorry':
        out[QJ.eyes] = 0.8;
        out[QJ.eyeY] = -0.04;
        out[QJ.bodyX] = 0.14;
        out[QJ.headX] = 0.12;
        out[QJ.rFwd] = out[QJ.lFwd] = 0.5;
        out[QJ.rOut] = out[QJ.lOut] = -0.18;
        out[QJ.rElb] = out[QJ.lElb] = 0.9;
        out[QJ.rGrip] = out[QJ.lGrip] = 0.5;
        break;
      case 'nod':
        out[QJ.headX] = 0.16 * Math.sin(6 * t);
        break;
      case 'shakeHead':
        out[QJ.headY] = 0.3 * Math.sin(7 * t);
        break;
      case 'wave':
        out[QJ.rOut] = 2.7;
        out[QJ.rElb] = 0.1;
        out[QJ.rSwing] = 0.7 * Math.sin(8.4 * t);
        out[QJ.rGrip] = 0;
        break;
      case 'celebrate':
        out[QJ.rOut] = out[QJ.lOut] = 2.6;
        out[QJ.rElb] = out[QJ.lElb] = 0.2;
        out[QJ.rGrip] = out[QJ.lGrip] = 0;
        out[QJ.hips] = Math.abs(Math.sin(7 * t)) * 0.08;
        out[QJ.eyes] = 0.55;
        break;
      case 'warning':
        out[QJ.eyes] = 1.35;
        out[QJ.rFwd] = 1.35;
        out[QJ.rElb] = 1.5;
        out[QJ.rGrip] = 0;
        out[QJ.bodyX] = -0.05;
        out[QJ.headX] = -0.04 * Math.sin(5 * t);
        break;
      default:
        break;
    }
    return out;
  },
};

// ---- Materials and light ------------------------------------------------------------

let quiboMaterialSet = null;

/** The materials of the figure and the buttons, made once and shared. */
function quiboMaterials() {
  if (quiboMaterialSet) return quiboMaterialSet;
  const T = THREE;
  const m = {
    ivory: new T.MeshPhysicalMaterial({ color: 0xf8f1e3, roughness: 0.27, clearcoat: 0.82, clearcoatRoughness: 0.16,
      sheen: 0.32, sheenColor: 0xffffff }),
    tealGlass: new T.MeshPhysicalMaterial({ color: 0x063b49, roughness: 0.06, clearcoat: 1, clearcoatRoughness: 0.025,
      reflectivity: 0.75 }),
    teal: new T.MeshPhysicalMaterial({ color: 0x0e5d68, roughness: 0.3, clearcoat: 0.65, clearcoatRoughness: 0.18 }),
    gold: new T.MeshStandardMaterial({ color: 0xd5a45a, metalness: 0.92, roughness: 0.2 }),
    // Outside the tone mapping, so the eyes stay cyan instead of burning white.
    glow: new T.MeshStandardMaterial({ color: 0x0a3a40, emissive: 0x2fe3f2, emissiveIntensity: 1, roughness: 0.25,
      toneMapped: false }),
    coral: new T.MeshStandardMaterial({ color: 0xff7a58, emissive: 0xff4f2e, emissiveIntensity: 1.3, roughness: 0.3 }),
    cyan: new T.MeshStandardMaterial({ color: 0x9fd6cf, emissive: 0x5fb3a8, emissiveIntensity: 0.7, roughness: 0.35 }),
  };
  // The environment lights the shells softly; three.js of this version weighs it per material.
  for (const name of Object.keys(m)) m[name].envMapIntensity = 0.75;
  quiboMaterialSet = m;
  return m;
}

/**
 * A neutral room for the reflections, made here rather than taken from three.js's examples: a pale
 * box with a few bright panels, seen from its middle.
 */
function quiboRoom() {
  const T = THREE;
  const room = new T.Scene();
  const walls = new T.Mesh(new T.BoxGeometry(10, 6, 10), new T.MeshBasicMaterial({ color: 0x7d7a74, side: T.BackSide }));
  walls.position.y = 1;
  room.add(walls);
  const panels = [
    [0, 3.9, 0, 5, 0.1, 5, 4.2], [-4.9, 1.5, 0.5, 0.1, 2.5, 4, 2.4], [4.9, 2, -1, 0.1, 2, 3, 1.6],
    [0, 1.8, -4.9, 4, 2, 0.1, 1.2], [1.5, 2.2, 4.9, 2.5, 1.5, 0.1, 1.8],
  ];
  for (const [x, y, z, w, h, d, bright] of panels) {
    const mat = new T.MeshBasicMaterial({ color: 0xffffff });
    mat.color.setScalar(bright);
    const panel = new T.Mesh(new T.BoxGeometry(w, h, d), mat);
    panel.position.set(x, y, z);
    room.add(panel);
  }
  const floor = new T.Mesh(new T.BoxGeometry(10, 0.1, 10), new T.MeshBasicMaterial({ color: 0x4d4a45 }));
  floor.position.y = -1.95;
  room.add(floor);
  return room;
}

/** Sets up the renderer and the scene's light, the same for the figure and the buttons. */
function quiboLight(renderer, scene) {
  const T = THREE;
  renderer.setClearColor(0x000000, 0);
  renderer.toneMapping = T.ACESFilmicToneMapping;
  renderer.toneMappingExposure = 1.05;
  renderer.outputColorSpace = T.SRGBColorSpace;
  const pmrem = new T.PMREMGenerator(renderer);
  const room = quiboRoom();
  const target = pmrem.fromScene(room, 0.04);
  room.traverse((o) => {
    if (o.isMesh) {
      o.geometry.dispose();
      o.material.dispose();
    }
  });
  pmrem.dispose();
  scene.environment = target.texture;
  const key = new T.DirectionalLight(0xfff4e2, 2.2);
  key.position.set(-3, 4, 4);
  const rim = new T.DirectionalLight(0xbfe8e2, 1.6);
  rim.position.set(3, 2.5, -3);
  scene.add(key, rim, new T.HemisphereLight(0xfffaf0, 0x9fb7b0, 0.55));
  return { environment: target };
}

/** A renderer for one of Quibo's canvases: antialiased, transparent, low-power, at most twice the pixel ratio. */
function quiboRenderer(canvas, width, height) {
  const renderer = new THREE.WebGLRenderer({ canvas, antialias: true, alpha: true, powerPreference: 'low-power',
    premultipliedAlpha: true });
  renderer.setPixelRatio(Math.min(2, window.devicePixelRatio || 1));
  renderer.setSize(width, height, false);
  return renderer;
}

/** Later, when the page has nothing else to do (or after a second at the latest). */
function quiboIdle(fn) {
  if (typeof window.requestIdleCallback === 'function') window.requestIdleCallback(fn, { timeout: 1000 });
  else window.setTimeout(fn, 16);
}

/**
 * Gets a canvas ready to draw without holding the page up: the light (with its prefiltered room)
 * and then each material's shaders, one at a time in idle moments, since a software renderer may
 * take a second or more over each; then `done`. Nothing more happens once `gone()` is true.
 */
function quiboWarm(renderer, scene, camera, gone, done) {
  const light = {};
  const steps = [() => Object.assign(light, quiboLight(renderer, scene))];
  const meshes = [];
  scene.traverse((o) => {
    if (o.isMesh) meshes.push(o);
  });
  // A software renderer builds a shader's pipeline only when it first draws with it: each
  // material draws once into one pixel, waited for, in a moment of its own.
  for (const material of new Set(meshes.map((o) => o.material))) {
    steps.push(() => {
      for (const o of meshes) o.visible = o.material === material;
      renderer.setViewport(0, 0, 1, 1);
      renderer.setScissor(0, 0, 1, 1);
      renderer.setScissorTest(true);
      renderer.render(scene, camera);
      renderer.getContext().finish();
    });
  }
  const next = () => {
    if (gone()) {
      if (light.environment) light.environment.dispose();
      return;
    }
    const step = steps.shift();
    if (step) {
      step();
      quiboIdle(next);
      return;
    }
    for (const o of meshes) o.visible = true;
    // Back to the whole canvas, or the next frame would draw into the warm-up's one pixel.
    const size = renderer.getSize(new THREE.Vector2());
    renderer.setViewport(0, 0, size.x, size.y);
    renderer.setScissor(0, 0, size.x, size.y);
    renderer.setScissorTest(false);
    renderer.clear();
    done(light);
  };
  quiboIdle(next);
}

// ---- The figure -----------------------------------------------------------------------

function quiboFigure(m) {
  const T = THREE;
  const sphere = new T.SphereGeometry(1, QUIBO3D_SPHERE[0], QUIBO3D_SPHERE[1]);
  const ring = (r, tube, arc = Math.PI * 2) => new T.TorusGeometry(r, tube, QUIBO3D_RING[0], QUIBO3D_RING[1], arc);
  const cyl = (top, bottom, h) => new T.CylinderGeometry(top, bottom, h, 24);
  const mesh = (geo, mat, x = 0, y = 0, z = 0, sx = 1, sy = sx, sz = sx) => {
    const o = new T.Mesh(geo, mat);
    o.position.set(x, y, z);
    o.scale.set(sx, sy, sz);
    return o;
  };
  const group = (x = 0, y = 0, z = 0, ...kids) => {
    const g = new T.Group();
    g.position.set(x, y, z);
    if (kids.length) g.add(...kids);
    return g;
  };
  const f = {};

  f.root = group();
  f.hips = group(0, QUIBO3D_HIPS);
  f.root.add(f.hips);
  f.body = group();
  f.hips.add(f.body);

  // The torso: an egg over a teal waist, the chest panel of teal glass with the raised emblem, the collar.
  f.torso = group();
  const egg = mesh(sphere, m.ivory, 0, 0.6, 0, 0.6, 0.62, 0.5);
  const waist = mesh(sphere, m.teal, 0, 0.1, 0, 0.46, 0.2, 0.4);
  const panelGeo = new T.SphereGeometry(1, 24, 16, Math.PI / 2 - 0.62, 1.24, Math.PI / 2 - 0.5, 0.82);
  const panel = mesh(panelGeo, m.tealGlass, 0, 0.6, 0, 0.606, 0.626, 0.508);
  const rim = mesh(new T.SphereGeometry(1, 24, 16, Math.PI / 2 - 0.68, 1.36, Math.PI / 2 - 0.56, 0.94), m.gold,
    0, 0.6, 0, 0.603, 0.623, 0.505);
  f.torso.add(egg, waist, rim, panel, quiboEmblem(m.ivory, 0.34, 0, 0.62, 0.47));
  f.collar = mesh(ring(0.2, 0.05), m.teal, 0, 1.18, 0);
  f.collar.rotation.x = Math.PI / 2;
  f.neck = group(0, 1.18, 0, mesh(cyl(0.11, 0.13, 0.2), m.ivory, 0, 0.08, 0));
  f.body.add(f.torso, f.collar, f.neck);

  // The head: the ivory shell, the teal visor in its gold frame, glowing eyes and smile, ears and the stalk.
  f.head = group(0, 0.72);
  f.neck.add(f.head);
  const shell = [0.95, 0.78, 0.86];
  const front = (sc, phi, theta) => new T.SphereGeometry(1, 32, 20, Math.PI / 2 - phi, phi * 2, Math.PI / 2 - theta, theta * 2);
  f.head.add(mesh(sphere, m.ivory, 0, 0, 0, ...shell));
  f.head.add(mesh(front(1, 0.98, 0.56), m.gold, 0, -0.02, 0, shell[0] * 1.008, shell[1] * 1.008, shell[2] * 1.008));
  f.head.add(mesh(front(1, 0.9, 0.48), m.tealGlass, 0, -0.02, 0, shell[0] * 1.016, shell[1] * 1.016, shell[2] * 1.016));
  f.eyes = [];
  for (const x of [-0.3, 0.3]) {
    const z = shell[2] * 1.016 * Math.sqrt(1 - (x / shell[0]) ** 2 - (0.06 / shell[1]) ** 2);
    const eye = mesh(sphere, m.glow, x, 0.06, z - 0.02, 0.1, 0.14, 0.06);
    f.eyes.push(eye);
    f.head.add(eye);
  }
  f.smile = mesh(ring(0.12, 0.022, Math.PI), m.glow, 0, -0.2, 0.82);
  f.smile.rotation.z = Math.PI;
  f.head.add(f.smile);
  for (const side of [-1, 1]) {
    const ear = mesh(cyl(0.2, 0.2, 0.16), m.teal, side * 0.93, 0, 0);
    ear.rotation.z = Math.PI / 2;
    const earRim = mesh(ring(0.2, 0.03), m.gold, side * 1.01, 0, 0);
    earRim.rotation.y = Math.PI / 2;
    const pad = mesh(sphere, m.ivory, side * 1.0, 0, 0, 0.05, 0.13, 0.13);
    f.head.add(ear, earRim, pad);
  }
  f.stalk = group(0, shell[1] - 0.02, 0, mesh(cyl(0.025, 0.035, 0.22), m.gold, 0, 0.11, 0),
    mesh(sphere, m.coral, 0, 0.26, 0, 0.065));
  f.head.add(f.stalk);

  // The thinking dots and the question mark beside the head.
  f.dots = [[1.11, -0.08, 0.042], [1.19, 0.06, 0.058], [1.27, 0.22, 0.074]].map(([x, y, r]) => {
    const dot = mesh(sphere, m.cyan, x, y, 0.2, r);
    dot.userData.r = r;
    dot.visible = false;
    f.head.add(dot);
    return dot;
  });
  f.mark = quiboQuestionMark(m.gold, 0.92);
  f.mark.position.set(1.34, 0.52, 0.2);
  f.mark.visible = false;
  f.head.add(f.mark);

  // The arms: shoulder caps with gold rims, flared forearms with gold cuffs, hands with three fingers and a thumb.
  f.arms = {};
  for (const [name, side] of [['r', -1], ['l', 1]]) {
    const arm = { side };
    arm.shoulder = group(side * 0.66, 0.98, 0);
    arm.root = group();
    arm.shoulder.add(arm.root);
    const capRim = mesh(ring(0.15, 0.03), m.gold, 0, -0.05, 0);
    capRim.rotation.x = Math.PI / 2;
    arm.root.add(mesh(sphere, m.ivory, 0, 0, 0, 0.17, 0.16, 0.17), capRim,
      mesh(cyl(0.07, 0.065, 0.34), m.ivory, 0, -0.2, 0));
    arm.elbow = group(0, -0.4, 0);
    arm.root.add(arm.elbow);
    const cuff = mesh(ring(0.105, 0.026), m.gold, 0, -0.36, 0);
    cuff.rotation.x = Math.PI / 2;
    arm.elbow.add(mesh(sphere, m.ivory, 0, 0, 0, 0.075), mesh(cyl(0.07, 0.105, 0.36), m.ivory, 0, -0.18, 0), cuff);
    arm.hand = group(0, -0.4, 0);
    arm.elbow.add(arm.hand);
    arm.hand.add(mesh(sphere, m.ivory, 0, -0.05, 0, 0.1, 0.09, 0.08));
    arm.fingers = [];
    for (const x of [-0.05, 0, 0.05]) arm.fingers.push(quiboFinger(arm.hand, x, -0.11, 0, m, sphere, cyl));
    // The index finger is the one beside the thumb, toward the front.
    arm.fingers.reverse();
    arm.thumb = quiboFinger(arm.hand, side * -0.085, -0.04, 0.04, m, sphere, cyl);
    arm.thumb.base.rotation.z = side * -0.5;
    f.body.add(arm.shoulder);
    f.arms[name] = arm;
  }

  // The legs: gold knees, flared shins, tall boots with a teal sole and a cyan light at the toe.
  f.legs = [];
  for (const side of [-1, 1]) {
    const leg = group(side * 0.26, 0, 0,
      mesh(cyl(0.1, 0.09, 0.42), m.ivory, 0, -0.24, 0),
      mesh(sphere, m.gold, 0, -0.49, 0, 0.1),
      mesh(cyl(0.085, 0.13, 0.4), m.ivory, 0, -0.72, 0),
      mesh(sphere, m.ivory, 0, -1.02, 0.05, 0.15, 0.15, 0.23),
      mesh(sphere, m.teal, 0, -1.14, 0.05, 0.16, 0.05, 0.25),
      mesh(sphere, m.glow, 0, -1.05, 0.27, 0.035));
    f.hips.add(leg);
    f.legs.push(leg);
  }

  // A soft shadow on the floor.
  const shade = document.createElement('canvas');
  shade.width = shade.height = 64;
  const g = shade.getContext('2d');
  if (g) {
    const grad = g.createRadialGradient(32, 32, 2, 32, 32, 31);
    grad.addColorStop(0, 'rgba(20,40,40,0.55)');
    grad.addColorStop(1, 'rgba(20,40,40,0)');
    g.fillStyle = grad;
    g.fillRect(0, 0, 64, 64);
  }
  f.shadowMat = new T.MeshBasicMaterial({ map: new T.CanvasTexture(shade), transparent: true, depthWrite: false,
    toneMapped: false });
  f.shadow = mesh(new T.PlaneGeometry(1.9, 1.1), f.shadowMat, 0, 0.01, 0.05);
  f.shadow.rotation.x = -Math.PI / 2;
  f.root.add(f.shadow);
  return f;
}

function quiboFinger(hand, x, y, z, m, sphere, cyl) {
  const base = new THREE.Group();
  base.position.set(x, y, z);
  const seg = new THREE.Mesh(cyl(0.021, 0.023, 0.07), m.ivory);
  seg.position.y = -0.035;
  const tip = new THREE.Group();
  tip.position.y = -0.07;
  const end = new THREE.Mesh(cyl(0.02, 0.021, 0.05), m.ivory);
  end.position.y = -0.025;
  const nail = new THREE.Mesh(sphere, m.gold);
  nail.position.y = -0.055;
  nail.scale.setScalar(0.024);
  tip.add(end, nail);
  base.add(seg, tip);
  hand.add(base);
  return { base, tip };
}

/** The maker's emblem raised in 3D: its outline extruded 0.09 deep with a soft bevel, width w, centred at x, y, z. */
function quiboEmblem(material, w, x, y, z) {
  const T = THREE;
  const shapes = [];
  const pts = (flat) => {
    const out = [];
    for (let i = 0; i < flat.length; i += 2) out.push(new T.Vector2(flat[i], flat[i + 1]));
    return out;
  };
  for (const piece of typeof ORVANTA_MARK !== 'undefined' ? ORVANTA_MARK : []) {
    const shape = new T.Shape(pts(piece.outer));
    for (const hole of piece.holes) shape.holes.push(new T.Path(pts(hole)));
    shapes.push(shape);
  }
  const scale = w / 2;
  const geo = new T.ExtrudeGeometry(shapes, { depth: 0.09 / scale, bevelEnabled: true, bevelThickness: 0.02 / scale,
    bevelSize: 0.012 / scale, bevelSegments: 2, curveSegments: 8 });
  const emblem = new T.Mesh(geo, material);
  emblem.scale.setScalar(scale);
  emblem.position.set(x, y, z);
  return emblem;
}

/** A question mark of the given height, as a tube with its dot. */
function quiboQuestionMark(material, size) {
  const T = THREE;
  const s = size / 2;
  const curve = new T.CatmullRomCurve3([
    [-0.42, 0.52], [-0.3, 0.84], [0, 0.98], [0.32, 0.86], [0.42, 0.56], [0.2, 0.28], [0, 0.12], [0, -0.22],
  ].map(([x, y]) => new T.Vector3(x * s, y * s, 0)));
  const mark = new T.Group();
  mark.add(new T.Mesh(new T.TubeGeometry(curve, 40, 0.09 * s, 8, false), material));
  const dot = new T.Mesh(new T.SphereGeometry(0.11 * s, 16, 12), material);
  dot.position.set(0, -0.52 * s, 0);
  mark.add(dot);
  return mark;
}

// ---- The stage ---------------------------------------------------------------------------

/**
 * Draws Quibo in canvas (400 × 330 CSS pixels; the head's square at its bottom right) and returns
 * the stage that Quibo on the page moves. Throws where WebGL cannot be had.
 * @param {HTMLCanvasElement} canvas
 * @param {{reduce?: boolean, grab?: Element, onView?: function(number): void, onSlow?: function(): void}} [options]
 */
function createQuiboStage(canvas, { reduce = false, grab = canvas, onView = null, onSlow = null } = {}) {
  const T = THREE;
  const renderer = quiboRenderer(canvas, QUIBO3D_CANVAS.w, QUIBO3D_CANVAS.h);
  const scene = new T.Scene();
  let light = null;
  const f = quiboFigure(quiboMaterials());
  scene.add(f.root);
  const camera = new T.PerspectiveCamera(28, 1, 0.1, 60);

  const s = {
    mode: 'head', mood: 'listen', still: !!reduce, progress: 0, target: 0, opening: false,
    t: 0, last: 0, raf: 0, timer: 0, dirty: true, disposed: false, frames: 0,
    talking: false, lookX: 0, lookY: 0, lookTX: 0, lookTY: 0, aim: null,
    turn: 0, turnTarget: 0, dragging: false, dragX: 0, dragged: false,
    thinkSince: -1, thinkEnd: -1, view: -1, probe: 0, probeFull: true, slow: false, ready: false,
    frameMs: 0, paced: 0, backToBack: false,
  };
  const joints = new Float32Array(QJ_COUNT);
  const targets = new Float32Array(QJ_COUNT);
  const grown = {};
  const rect = {};
  const dots = [0, 0, 0, 0];
  const headPos = new T.Vector3();
  const camPos = new T.Vector3();
  const camAt = new T.Vector3();
  const fullPos = new T.Vector3(0, 2.6, 8.5);
  const fullAt = new T.Vector3(0, 2.0, 0);
  const size = { w: QUIBO3D_HEAD_PX, h: QUIBO3D_HEAD_PX };
  const moving = new Set(QUIBO3D_MOVING);
  const paces = new Float64Array(QUIBO3D_PACE_FRAMES);
  const pacesSorted = new Float64Array(QUIBO3D_PACE_FRAMES);
  const pixel = new Uint8Array(4);

  QUIBO3D.pose('listen', 0, null, joints);

  // The light and the shaders are made ready before the first frame, a piece at a time, so the
  // page never stalls and the first frames time the drawing alone.
  camera.position.copy(fullPos);
  camera.lookAt(fullAt);
  quiboWarm(renderer, scene, camera, () => s.disposed, (made) => {
    light = made;
    s.ready = true;
    s.last = 0;
    wake();
  });

  function thinkingNow() {
    return s.mood === 'think' || s.mood === 'loading';
  }

  function applyJoints(grip) {
    const j = joints;
    f.hips.position.y = QUIBO3D_HIPS + j[QJ.hips];
    f.body.rotation.set(j[QJ.bodyX], j[QJ.bodyY], j[QJ.bodyZ]);
    f.head.rotation.set(j[QJ.headX] + s.lookY * QUIBO3D_LOOK.y, j[QJ.headY] + s.lookX * QUIBO3D_LOOK.x, j[QJ.headZ]);
    f.stalk.rotation.z = j[QJ.stalk];
    for (const name of ['r', 'l']) {
      const arm = f.arms[name];
      arm.root.rotation.set(-j[QJ[name + 'Fwd']], 0, arm.side * -j[QJ[name + 'Out']]);
      arm.elbow.rotation.set(-j[QJ[name + 'Elb']], 0, arm.side * -j[QJ[name + 'Swing']]);
      const g = j[QJ[name + 'Grip']];
      const pointing = j[QJ[name + 'Point']];
      arm.fingers.forEach((finger, i) => {
        const curl = i === 0 ? g * (1 - pointing) : g;
        finger.base.rotation.x = -curl * 1.2;
        finger.tip.rotation.x = -curl * 1.5;
      });
      arm.thumb.tip.rotation.x = -g * 0.7;
    }
    const eyeH = j[QJ.eyes] * grip;
    for (const eye of f.eyes) {
      eye.scale.y = 0.14 * Math.max(0.08, eyeH);
      eye.position.y = 0.06 + j[QJ.eyeY];
    }
  }

  function update(dt) {
    if (!s.still) s.t += dt;
    const t = s.still ? 0 : s.t;
    const wasProgress = s.progress;
    s.progress = QUIBO3D.unfold(s.progress, s.target, dt, s.still);
    const unfolding = s.progress !== wasProgress;
    QUIBO3D.growth(s.progress, s.opening, grown);

    const name = QUIBO3D.poseName(s.mood, s.progress, s.opening);
    const aim = name === 'point' ? s.aim : null;
    QUIBO3D.pose(name, t, aim, targets);
    if (!s.still) targets[QJ.hips] += 0.012 * Math.sin(2.1 * t);
    const k = s.still ? 1 : QUIBO3D.follow(dt, unfolding);
    let settling = false;
    for (let i = 0; i < QJ_COUNT; i++) {
      const d = targets[i] - joints[i];
      if (Math.abs(d) > QUIBO3D_SETTLED) settling = true;
      joints[i] += d * k;
    }

    // The head follows the pointer, eased.
    const lk = s.still ? 1 : 1 - Math.exp(-2.5 * dt);
    s.lookX += (s.lookTX - s.lookX) * lk;
    s.lookY += (s.lookTY - s.lookY) * lk;
    const looking = Math.abs(s.lookTX - s.lookX) + Math.abs(s.lookTY - s.lookY) > 0.002;

    // Turning by dragging, and back to face the screen.
    const tk = 1 - Math.exp(-(s.dragging ? 18 : 5.5) * dt);
    s.turn += (s.turnTarget - s.turn) * (s.still ? 1 : tk);
    const turning = s.dragging || Math.abs(s.turnTarget - s.turn) > 0.001;
    f.root.rotation.y = s.turn;

    applyJoints(s.still ? 1 : QUIBO3D.blink(t));
    f.smile.scale.set(1, s.talking && !s.still ? QUIBO3D.smile(t) : 1, 1);

    // Growth of the body under the head.
    f.torso.scale.setScalar(Math.max(0.0001, grown.torso));
    f.neck.position.y = 0.02 + 1.16 * grown.neck;
    f.collar.scale.setScalar(Math.max(0.0001, grown.collar));
    f.collar.position.y = 1.18 * grown.neck;
    f.collar.visible = grown.collar > 0.001;
    f.torso.visible = grown.torso > 0.001;
    for (const arm of Object.values(f.arms)) {
      arm.shoulder.scale.setScalar(Math.max(0.0001, grown.limbs));
      arm.shoulder.position.y = 0.98 * grown.torso;
      arm.shoulder.visible = grown.limbs > 0.001;
    }
    for (const leg of f.legs) {
      leg.scale.setScalar(Math.max(0.0001, grown.limbs));
      leg.visible = grown.limbs > 0.001;
    }
    f.hips.position.y = QUIBO3D_HIPS * Math.max(grown.limbs, 0) + joints[QJ.hips] + (1 - grown.limbs) * 0.4;
    f.shadowMat.opacity = grown.shadow;
    f.shadow.visible = grown.shadow > 0.001;

    // Thinking dots and the question mark.
    let dotsMoving = false;
    if (thinkingNow() && s.progress >= 1) {
      if (s.thinkSince < 0) s.thinkSince = s.t;
      if (s.still) dots.fill(1);
      else QUIBO3D.thinking(s.t - s.thinkSince, s.mood === 'think', dots);
      if (s.mood !== 'think') dots[3] = 0;
      dotsMoving = !s.still;
      s.thinkEnd = -1;
    } else if (s.thinkSince >= 0) {
      if (s.thinkEnd < 0) s.thinkEnd = s.t;
      const left = s.still ? 0 : 1 - (s.t - s.thinkEnd) / 0.25;
      for (let i = 0; i < 4; i++) dots[i] = Math.min(dots[i], Math.max(0, left));
      if (left <= 0) {
        s.thinkSince = -1;
        dots.fill(0);
      }
      dotsMoving = left > 0;
    }
    f.dots.forEach((dot, i) => {
      dot.visible = dots[i] > 0.001;
      dot.scale.setScalar(dot.userData.r * Math.max(0.001, dots[i]));
    });
    f.mark.visible = dots[3] > 0.001;
    f.mark.scale.setScalar(Math.max(0.001, dots[3]));
    f.mark.rotation.z = dots[3] > 0 && dots[3] < 1.2 ? 0.25 * Math.sin(s.t * 12) * Math.max(0, 1.1 - dots[3]) : 0;

    // The camera: close on the head in the button, back to the whole figure as it unfolds.
    const v = QUIBO3D.smooth(s.progress);
    f.root.updateMatrixWorld(true);
    f.head.getWorldPosition(headPos);
    camPos.set(headPos.x, headPos.y + 0.22, headPos.z + 5.1).lerp(fullPos, v);
    camAt.set(headPos.x, headPos.y + QUIBO3D_HEAD_AIM, headPos.z).lerp(fullAt, v);
    QUIBO3D.view(v, rect);
    camera.fov = 28 + v;
    camera.aspect = (rect.box + 2 * rect.reach) / rect.h;
    camera.setViewOffset(rect.box + 2 * rect.reach, rect.h, 0, 0, rect.w, rect.h);
    camera.position.copy(camPos);
    camera.lookAt(camAt);
    camera.updateProjectionMatrix();
    if (v !== s.view) {
      s.view = v;
      if (onView) onView(v);
    }
    const spinning = !s.still && s.progress >= 1 && moving.has(s.mood);
    return unfolding || settling || looking || turning || dotsMoving || spinning || (s.talking && !s.still);
  }

  function render() {
    renderer.setScissorTest(false);
    renderer.setViewport(0, 0, QUIBO3D_CANVAS.w, QUIBO3D_CANVAS.h);
    renderer.clear();
    renderer.setViewport(QUIBO3D_CANVAS.w - rect.w, 0, rect.w, rect.h);
    renderer.setScissor(QUIBO3D_CANVAS.w - rect.w, 0, rect.w, rect.h);
    renderer.setScissorTest(true);
    renderer.render(scene, camera);
  }

  let busy = false;
  function frame(now) {
    s.raf = 0;
    if (s.disposed || document.hidden) return;
    const gap = s.last ? (now - s.last) / 1000 : 0;
    const dt = QUIBO3D.step(gap, s.frameMs);
    s.last = now;
    if (s.backToBack && gap > 0) pace(gap * 1000);
    if (s.probe > 0) probe();
    busy = update(dt);
    render();
    s.frames += 1;
    s.dirty = false;
    schedule();
  }

  // The time between frames drawn back to back, whenever something moves: it paces the clock and
  // the idle frames to what this renderer can do.
  function pace(gapMs) {
    paces[s.paced % QUIBO3D_PACE_FRAMES] = gapMs;
    s.paced += 1;
    s.frameMs = QUIBO3D.median(paces, Math.min(s.paced, QUIBO3D_PACE_FRAMES), pacesSorted);
  }

  // The first frames of the whole figure are drawn back to back: a renderer too slow for the
  // corner even then gives the flat head back. Only then, so the buttons' own shaders, made
  // just after the head's first frame, are not counted against the figure.
  function probe() {
    s.probe -= 1;
    if (s.probe > 0 || s.slow || s.paced < QUIBO3D_PROBE_FRAMES - 2) return;
    if (s.frameMs > QUIBO3D_SLOW_MS) {
      s.slow = true;
      if (onSlow) onSlow(s.frameMs);
    }
  }

  function schedule() {
    if (!s.ready || s.disposed || s.raf || document.hidden) return;
    const wait = QUIBO3D.delay({ moving: busy || s.probe > 0, still: s.still, full: s.progress > 0, dirty: s.dirty,
      frameMs: s.frameMs });
    // A frame asked for at the next display frame because something moves times the renderer.
    s.backToBack = wait === 0 && (busy || s.probe > 0);
    if (wait === Infinity) return;
    if (s.timer) return;
    if (wait === 0) {
      s.raf = requestAnimationFrame(frame);
      return;
    }
    const since = performance.now() - s.last;
    s.timer = setTimeout(() => {
      s.timer = 0;
      if (!s.raf && !s.disposed) s.raf = requestAnimationFrame(frame);
    }, Math.max(0, wait - since));
  }

  /** Something changed: draw at the next display frame, even when a slower frame was waiting. */
  function wake() {
    s.dirty = true;
    if (s.timer) {
      clearTimeout(s.timer);
      s.timer = 0;
    }
    schedule();
  }

  function onVisibility() {
    if (document.hidden) {
      if (s.raf) cancelAnimationFrame(s.raf);
      if (s.timer) clearTimeout(s.timer);
      s.raf = 0;
      s.timer = 0;
      return;
    }
    // The clock picks up where it stopped instead of jumping over the hidden time.
    s.last = performance.now();
    wake();
  }
  document.addEventListener('visibilitychange', onVisibility);

  // Dragging the open figure turns it; the click that ends a drag is swallowed.
  function onDown(event) {
    if (event.button !== 0 || s.still || s.target < 1 || s.progress <= 0.5) return;
    s.dragging = true;
    s.dragged = false;
    s.dragX = event.clientX;
    wake();
  }
  function onMove(event) {
    if (!s.dragging) return;
    const turn = QUIBO3D.dragTurn(event.clientX - s.dragX);
    if (turn === 0) return;
    s.dragX = event.clientX;
    s.turnTarget += turn;
    s.dragged = true;
    wake();
  }
  function onUp() {
    if (!s.dragging) return;
    s.dragging = false;
    s.turnTarget = 0;
    wake();
  }
  function onClick(event) {
    if (!s.dragged) return;
    s.dragged = false;
    event.stopImmediatePropagation();
    event.preventDefault();
  }
  grab.addEventListener('pointerdown', onDown);
  window.addEventListener('pointermove', onMove, { passive: true });
  window.addEventListener('pointerup', onUp);
  window.addEventListener('pointercancel', onUp);
  grab.addEventListener('click', onClick, true);

  const stage = {
    get mode() {
      return s.mode;
    },
    get mood() {
      return s.mood;
    },
    get size() {
      return s.mode === 'full' ? { w: QUIBO3D_BOX.w, h: QUIBO3D_BOX.h } : { w: size.w, h: size.h };
    },
    /** Frames drawn so far. */
    get frames() {
      return s.frames;
    },
    setMode(mode) {
      if (mode !== 'head' && mode !== 'full') return;
      s.mode = mode;
      const target = mode === 'full' ? 1 : 0;
      s.opening = target > s.progress;
      s.target = target;
      if (mode === 'full' && s.probeFull) {
        s.probeFull = false;
        s.probe = QUIBO3D_PROBE_FRAMES;
      }
      if (mode === 'head') {
        s.dragging = false;
        s.turnTarget = 0;
      }
      wake();
    },
    setMood(mood) {
      if (!QUIBO3D_MOODS.includes(mood)) return;
      const was = thinkingNow();
      s.mood = mood;
      // Thinking anew starts the dots from the first; leaving it lets them shrink away.
      if (thinkingNow() && !was) {
        s.thinkSince = -1;
        s.thinkEnd = -1;
      }
      wake();
    },
    talk(on) {
      s.talking = !!on;
      wake();
    },
    look(x, y) {
      if (s.still) return;
      const nx = QUIBO3D.clamp(Number(x) || 0, -1, 1);
      const ny = QUIBO3D.clamp(Number(y) || 0, -1, 1);
      if (Math.abs(nx - s.lookTX) + Math.abs(ny - s.lookTY) < 0.001) return;
      s.lookTX = nx;
      s.lookTY = ny;
      wake();
    },
    aim(dx, dy) {
      s.aim = dx === null || dx === undefined || !Number.isFinite(+dx) || !Number.isFinite(+dy) ? null : QUIBO3D.aimAngle(+dx, +dy);
      wake();
    },
    reduce(on) {
      s.still = !!on;
      if (s.still) {
        s.progress = s.target;
        s.turn = s.turnTarget = 0;
        s.dragging = false;
        s.lookX = s.lookY = s.lookTX = s.lookTY = 0;
      }
      wake();
    },
    shoulder() {
      if (s.progress < 1) return { x: QUIBO3D_SHOULDER.x, y: QUIBO3D_SHOULDER.y };
      const p = new T.Vector3();
      f.arms.r.shoulder.getWorldPosition(p);
      p.project(camera);
      return { x: (p.x + 1) / 2, y: (1 - p.y) / 2 };
    },
    /** The renderer's time between frames drawn back to back, once timed (0 until then). */
    get frameMs() {
      return s.frameMs;
    },
    /**
     * Draws n frames at once, each waited for to its end, and answers the mean milliseconds of one.
     * Reading a pixel back is what waits: WebGL's finish() only sends the drawing on its way.
     */
    measure(n = 30) {
      const gl = renderer.getContext();
      let total = 0;
      for (let i = 0; i < n; i++) {
        const started = performance.now();
        update(1 / 60);
        render();
        gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, pixel);
        total += performance.now() - started;
      }
      return total / n;
    },
    dispose() {
      s.disposed = true;
      if (s.raf) cancelAnimationFrame(s.raf);
      if (s.timer) clearTimeout(s.timer);
      document.removeEventListener('visibilitychange', onVisibility);
      grab.removeEventListener('pointerdown', onDown);
      window.removeEventListener('pointermove', onMove);
      window.removeEventListener('pointerup', onUp);
      window.removeEventListener('pointercancel', onUp);
      grab.removeEventListener('click', onClick, true);
      if (light) light.environment.dispose();
      renderer.dispose();
      renderer.forceContextLoss();
    },
  };
  stage.reduce(s.still);
  return stage;
}
