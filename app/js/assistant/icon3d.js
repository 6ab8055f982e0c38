'use strict';
// The chat's speech bubble and the capture's camera, drawn in 3D beside Quibo
// with the figure's materials and light (bot3d.js). Each is drawn in its own
// square canvas of one size that the page scales, so it never clears while
// its button grows and shrinks with Quibo.

/** Frames about 30 a second at rest; every display frame while the pointer is over the icon or it animates. */
const ICON3D_REST_MS = 33;
/** The camera stands nearer for the camera than for the bubble, so both look as wide as Quibo's head. */
const ICON3D_DISTANCE = { chat: 4.3, camera: 3.75 };
/** Turning toward the pointer: at most this far (radians), eased at this speed. */
const ICON3D_TURN = { x: 0.5, y: 0.4, speed: 10 };
/** The bubble's dots light one after another: a cycle of 1.5 s, 0.24 s apart. */
const ICON3D_DOTS_CYCLE = 1.5;
const ICON3D_DOTS_STEP = 0.24;
/** The number of answers waiting pops in over this long. */
const ICON3D_POP_S = 0.35;
/** The camera: a gleam across the lens every 3.6 s over 0.7 s; the shutter, the flash. */
const ICON3D_GLEAM_EVERY = 3.6;
const ICON3D_GLEAM_S = 0.7;
const ICON3D_SHUTTER_S = 0.18;
const ICON3D_FLASH_S = 0.6;
const ICON3D_CORAL = 0xff5a36;

/** The pure arithmetic of the icons, apart from any drawing. */
const ICON3D = {
  /** How lit each of the three dots is at time t (0 dark, 1 lit); all lit when kept still. */
  dots(t, still, out = [0, 0, 0]) {
    for (let i = 0; i < 3; i++) {
      if (still) {
        out[i] = 1;
        continue;
      }
      const phase = (((t - i * ICON3D_DOTS_STEP) % ICON3D_DOTS_CYCLE) + ICON3D_DOTS_CYCLE) % ICON3D_DOTS_CYCLE;
      out[i] = phase < 0.5 ? Math.sin((Math.PI * phase) / 0.5) : 0;
    }
    return out;
  },

  /** The text for n answers waiting: nothing for none, "9+" above 9. */
  countText(n) {
    const k = Math.max(0, Math.floor(Number(n) || 0));
    if (k === 0) return '';
    return k > 9 ? '9+' : String(k);
  },

  /** The number's size s seconds after it came: popping in with a small overshoot, then breathing. */
  pop(s, still) {
    if (still) return 1;
    if (s < ICON3D_POP_S) {
      const x = s / ICON3D_POP_S - 1;
      return 1 + x * x * (2.4 * x + 1.4);
    }
    return 1 + 0.04 * Math.sin((s - ICON3D_POP_S) * 3);
  },

  /** Where the gleam is across the lens at time t (0 to 1), or -1 between gleams. */
  gleam(t) {
    const phase = t % ICON3D_GLEAM_EVERY;
    return phase < ICON3D_GLEAM_S ? phase / ICON3D_GLEAM_S : -1;
  },

  /**
   * The camera's snap, s seconds after the picture: the shutter's press (0 to 1 and back), the flash's
   * brightness, the lens's opening and the body's scale; done when nothing is left to move.
   */
  snap(s) {
    const press = s < ICON3D_SHUTTER_S ? Math.sin((Math.PI * s) / ICON3D_SHUTTER_S) : 0;
    const flash = s < ICON3D_FLASH_S ? 1 - s / ICON3D_FLASH_S : 0;
    const lens = s < 0.4 ? 1 - 0.8 * Math.sin((Math.PI * s) / 0.4) : 1;
    const scale = 1 - 0.06 * press;
    return { press, flash, lens, scale, done: s >= ICON3D_FLASH_S };
  },

  /** The icon's turn toward the pointer at x, y (each -1 to 1 across it). */
  turn(x, y) {
    const c = (v) => Math.max(-1, Math.min(1, Number(v) || 0));
    return { y: c(x) * ICON3D_TURN.x, x: c(y) * ICON3D_TURN.y };
  },
};

/** A rounded rectangle of w × h with corner r, centred, as a three.js shape (or path for a hole). */
function icon3dRounded(Kind, w, h, r, tail) {
  const p = new Kind();
  const x = -w / 2;
  const y = -h / 2;
  p.moveTo(x + r, y);
  if (tail) {
    // The tail at the lower left: out and down, then back into the bottom edge.
    p.lineTo(x + r + 0.02, y);
    p.lineTo(x + 0.02, y - 0.34);
    p.lineTo(x + r + 0.32, y);
  }
  p.lineTo(x + w - r, y);
  p.quadraticCurveTo(x + w, y, x + w, y + r);
  p.lineTo(x + w, y + h - r);
  p.quadraticCurveTo(x + w, y + h, x + w - r, y + h);
  p.lineTo(x + r, y + h);
  p.quadraticCurveTo(x, y + h, x, y + h - r);
  p.lineTo(x, y + r);
  p.quadraticCurveTo(x, y, x + r, y);
  return p;
}

function icon3dExtrude(shape, depth, bevel, material) {
  const geo = new THREE.ExtrudeGeometry(shape, { depth, bevelEnabled: bevel > 0, bevelThickness: bevel,
    bevelSize: bevel * 0.8, bevelSegments: 3, curveSegments: 10 });
  geo.translate(0, 0, -depth / 2);
  return new THREE.Mesh(geo, material);
}

function icon3dBubble(m, parts) {
  const T = THREE;
  const g = new T.Group();
  const shell = icon3dExtrude(icon3dRounded(T.Shape, 1.7, 1.22, 0.42, true), 0.3, 0.12, m.ivory);
  const frameShape = icon3dRounded(T.Shape, 1.42, 0.94, 0.32, false);
  frameShape.holes.push(icon3dRounded(T.Path, 1.28, 0.8, 0.26, false));
  const frame = icon3dExtrude(frameShape, 0.04, 0.015, m.gold);
  frame.position.z = 0.28;
  const glass = icon3dExtrude(icon3dRounded(T.Shape, 1.3, 0.82, 0.27, false), 0.03, 0.012, m.tealGlass);
  glass.position.z = 0.27;
  g.add(shell, frame, glass);
  parts.dots = [-0.34, 0, 0.34].map((x) => {
    const dot = new T.Mesh(new T.SphereGeometry(0.1, 24, 16), m.cyan.clone());
    dot.position.set(x, 0, 0.33);
    g.add(dot);
    return dot;
  });
  const label = document.createElement('canvas');
  label.width = 128;
  label.height = 64;
  parts.label = label;
  parts.labelTexture = new T.CanvasTexture(label);
  parts.labelTexture.colorSpace = T.SRGBColorSpace;
  parts.count = new T.Mesh(new T.PlaneGeometry(1.2, 0.6),
    new T.MeshBasicMaterial({ map: parts.labelTexture, transparent: true, toneMapped: false, depthWrite: false }));
  parts.count.position.z = 0.32;
  parts.count.visible = false;
  g.add(parts.count);
  return g;
}

function icon3dCamera(m, parts) {
  const T = THREE;
  const g = new T.Group();
  const body = icon3dExtrude(icon3dRounded(T.Shape, 1.56, 1.04, 0.24, false), 0.62, 0.1, m.ivory);
  const trimShape = icon3dRounded(T.Shape, 1.64, 0.3, 0.1, false);
  const trim = icon3dExtrude(trimShape, 0.66, 0.02, m.gold);
  trim.position.y = -0.44;
  trim.scale.set(0.96, 0.35, 1.02);
  const hump = icon3dExtrude(icon3dRounded(T.Shape, 0.62, 0.3, 0.1, false), 0.5, 0.06, m.ivory);
  hump.position.set(-0.18, 0.56, 0);
  parts.shutter = new T.Mesh(new T.CylinderGeometry(0.12, 0.13, 0.12, 32), m.gold);
  parts.shutter.position.set(0.5, 0.6, 0);
  const flashWindow = new T.Mesh(new T.BoxGeometry(0.26, 0.16, 0.04), m.tealGlass);
  flashWindow.position.set(0.5, 0.3, 0.4);
  parts.flash = new T.Mesh(new T.PlaneGeometry(0.24, 0.14),
    new T.MeshBasicMaterial({ color: 0xffffff, transparent: true, opacity: 0, toneMapped: false }));
  parts.flash.position.set(0.5, 0.3, 0.425);
  const lensRing = new T.Mesh(new T.TorusGeometry(0.4, 0.07, 8, 40), m.gold);
  lensRing.position.set(0, -0.02, 0.42);
  const lensGlass = new T.Mesh(new T.CylinderGeometry(0.38, 0.38, 0.1, 40), m.tealGlass);
  lensGlass.rotation.x = Math.PI / 2;
  lensGlass.position.set(0, -0.02, 0.38);
  parts.glow = m.glow.clone();
  parts.focus = new T.Mesh(new T.TorusGeometry(0.22, 0.028, 8, 40), parts.glow);
  parts.focus.position.set(0, -0.02, 0.45);
  parts.centre = new T.Mesh(new T.SphereGeometry(0.08, 24, 16), parts.glow);
  parts.centre.position.set(0, -0.02, 0.44);
  parts.gleam = new T.Mesh(new T.PlaneGeometry(0.09, 0.5),
    new T.MeshBasicMaterial({ color: 0xffffff, transparent: true, opacity: 0, toneMapped: false, depthWrite: false }));
  parts.gleam.rotation.z = Math.PI / 4;
  parts.gleam.position.z = 0.47;
  g.add(body, trim, hump, parts.shutter, flashWindow, parts.flash, lensRing, lensGlass, parts.focus, parts.centre,
    parts.gleam);
  return g;
}

/**
 * Draws the chat's bubble or the capture's camera in canvas and returns the icon.
 * Throws where WebGL cannot be had.
 * @param {HTMLCanvasElement} canvas
 * @param {{kind?: 'chat'|'camera', size?: number, reduce?: boolean, onDrawn?: function(): void}} [options]
 *   onDrawn: called once the first frame is drawn, so the flat icon can stay until then
 */
function createIcon3D(canvas, { kind = 'chat', size = 124, reduce = false, onDrawn = null } = {}) {
  const T = THREE;
  const camera3d = kind === 'camera';
  const renderer = quiboRenderer(canvas, size, size);
  const scene = new T.Scene();
  let light = null;
  const m = quiboMaterials();
  const parts = {};
  const model = camera3d ? icon3dCamera(m, parts) : icon3dBubble(m, parts);
  const holder = new T.Group();
  holder.add(model);
  scene.add(holder);
  const camera = new T.PerspectiveCamera(30, 1, 0.1, 20);
  camera.position.set(0, 0, ICON3D_DISTANCE[camera3d ? 'camera' : 'chat']);
  camera.lookAt(0, 0, 0);

  const coral = new T.Color(ICON3D_CORAL);
  const cyan = new T.Color(m.glow.emissive);
  const lit = [0, 0, 0];
  const s = {
    t: 0, last: 0, raf: 0, timer: 0, dirty: true, still: !!reduce, disposed: false, frames: 0,
    hover: false, tx: 0, ty: 0, rx: 0, ry: 0, shown: 0, popAt: -1, on: false, glowOn: 0, snapAt: -1, ready: false,
  };

  function drawLabel(text) {
    const g = parts.label.getContext('2d');
    g.clearRect(0, 0, 128, 64);
    g.font = '700 46px system-ui, sans-serif';
    g.textAlign = 'center';
    g.textBaseline = 'middle';
    g.shadowColor = 'rgba(47, 227, 242, 0.9)';
    g.shadowBlur = 10;
    g.fillStyle = '#7ff4ff';
    g.fillText(text, 64, 34);
    parts.labelTexture.needsUpdate = true;
  }

  function update(dt) {
    if (!s.still) s.t += dt;
    const t = s.still ? 0 : s.t;
    const k = s.still ? 1 : 1 - Math.exp(-ICON3D_TURN.speed * dt);
    const tx = s.hover && !s.still ? s.tx : 0;
    const ty = s.hover && !s.still ? s.ty : 0;
    s.rx += (tx - s.rx) * k;
    s.ry += (ty - s.ry) * k;
    holder.rotation.set(s.rx, s.ry + (s.still ? 0 : 0.05 * Math.sin(1.1 * t)), s.still ? 0 : 0.03 * Math.sin(0.9 * t));
    holder.position.y = s.still ? 0 : 0.04 * Math.sin(1.6 * t);
    let moving = s.hover || Math.abs(tx - s.rx) + Math.abs(ty - s.ry) > 0.002;

    if (!camera3d) {
      const showing = s.shown > 0;
      parts.count.visible = showing;
      for (const dot of parts.dots) dot.visible = !showing;
      if (showing) {
        const age = s.t - s.popAt;
        parts.count.scale.setScalar(ICON3D.pop(age, s.still));
        if (age < ICON3D_POP_S && !s.still) moving = true;
      } else {
        ICON3D.dots(t, s.still, lit);
        parts.dots.forEach((dot, i) => {
          dot.material.emissiveIntensity = 0.7 + 1.6 * lit[i];
          dot.scale.setScalar(1 + 0.25 * lit[i]);
          dot.position.y = 0.06 * lit[i];
        });
      }
    } else {
      const ge = s.still ? 1 : 1 - Math.exp(-8 * dt);
      s.glowOn += ((s.on ? 1 : 0) - s.glowOn) * ge;
      if (Math.abs((s.on ? 1 : 0) - s.glowOn) > 0.002) moving = true;
      parts.glow.emissive.copy(cyan).lerp(coral, s.glowOn);
      parts.glow.emissiveIntensity = 1 + s.glowOn * (s.still ? 0.3 : 0.45 + 0.45 * Math.sin(6 * t));
      parts.focus.scale.setScalar(s.still ? 1 : 1 + 0.07 * Math.sin(1.3 * t));
      const g = s.still ? -1 : ICON3D.gleam(t);
      parts.gleam.material.opacity = g < 0 ? 0 : 0.55 * Math.sin(Math.PI * g);
      parts.gleam.position.x = -0.3 + 0.6 * Math.max(0, g);
      parts.gleam.position.y = 0.28 - 0.6 * Math.max(0, g);
      const snap = ICON3D.snap(s.snapAt < 0 || s.still ? 99 : s.t - s.snapAt);
      if (s.snapAt >= 0 && s.still) s.snapAt = -1;
      parts.shutter.position.y = 0.6 - 0.06 * snap.press;
      parts.flash.material.opacity = snap.flash;
      parts.centre.scale.setScalar(snap.lens);
      model.scale.setScalar(snap.scale);
      if (s.snapAt >= 0 && !snap.done) moving = true;
      else s.snapAt = -1;
    }
    return moving;
  }

  function frame(now) {
    s.raf = 0;
    if (s.disposed || document.hidden) return;
    const dt = s.last ? Math.min(0.1, Math.max(0, (now - s.last) / 1000)) : 0;
    s.last = now;
    const moving = update(dt);
    renderer.render(scene, camera);
    s.frames += 1;
    s.dirty = false;
    if (s.frames === 1 && onDrawn) onDrawn();
    schedule(moving);
  }

  function schedule(moving) {
    if (!s.ready || s.disposed || s.raf || s.timer || document.hidden) return;
    if (s.still && !s.dirty) return;
    if (s.dirty || moving) {
      s.raf = requestAnimationFrame(frame);
      return;
    }
    s.timer = setTimeout(() => {
      s.timer = 0;
      if (!s.raf && !s.disposed) s.raf = requestAnimationFrame(frame);
    }, ICON3D_REST_MS);
  }

  function wake() {
    s.dirty = true;
    if (s.timer) {
      clearTimeout(s.timer);
      s.timer = 0;
    }
    schedule(true);
  }

  function onVisibility() {
    if (document.hidden) {
      if (s.raf) cancelAnimationFrame(s.raf);
      if (s.timer) clearTimeout(s.timer);
      s.raf = s.timer = 0;
      return;
    }
    s.last = performance.now();
    wake();
  }
  document.addEventListener('visibilitychange', onVisibility);

  const icon = {
    kind: camera3d ? 'camera' : 'chat',
    get shown() {
      return s.shown;
    },
    get on() {
      return s.on;
    },
    get hovered() {
      return s.hover;
    },
    /** How far the icon has turned toward the pointer, in radians. */
    get turned() {
      return { x: s.rx, y: s.ry };
    },
    get frames() {
      return s.frames;
    },
    hover(on, x = 0, y = 0) {
      s.hover = !!on;
      const turn = ICON3D.turn(x, y);
      s.tx = turn.x;
      s.ty = turn.y;
      wake();
    },
    count(n) {
      if (camera3d) return;
      const k = Math.max(0, Math.floor(Number(n) || 0));
      if (k === s.shown) return;
      if (k > 0) {
        drawLabel(ICON3D.countText(k));
        if (s.shown === 0) s.popAt = s.t;
      }
      s.shown = k;
      wake();
    },
    active(on) {
      if (!camera3d) return;
      s.on = !!on;
      wake();
    },
    snap() {
      if (!camera3d) return;
      s.snapAt = s.t;
      wake();
    },
    reduce(on) {
      s.still = !!on;
      wake();
    },
    dispose() {
      s.disposed = true;
      if (s.raf) cancelAnimationFrame(s.raf);
      if (s.timer) clearTimeout(s.timer);
      document.removeEventListener('visibilitychange', onVisibility);
      if (light) light.environment.dispose();
      renderer.dispose();
      renderer.forceContextLoss();
    },
  };
  // The light and the shaders made ready a piece at a time, as for the figure.
  quiboWarm(renderer, scene, camera, () => s.disposed, (made) => {
    light = made;
    s.ready = true;
    s.last = 0;
    wake();
  });
  return icon;
}
