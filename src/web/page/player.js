// The dance page's player: the figure from the embedded glTF (binary), posed
// and drawn as the editor draws it, on the time of the embedded song.
//
// Everything it needs is in the page (base64): a page opened from a disk can
// fetch nothing beside it. Poses are the editor's own numbers: the glTF's
// right-handed keys are turned back (z mirrored) into the editor's
// left-handed, row-vector convention, and composed as the editor composes
// them (part matrix = rotation * translation * parent's). The picture is the
// editor's too: its camera (yaw, pitch, distance, on the whole figure; on a
// fixed point for a stage), its light from the eye and its per-vertex
// shading, in WebGL 2. With a camera track the view takes each playback
// step's shot as the export worked it out, until the viewer turns it.
//
// Time: with a song, the animation's time is the audio element's own
// currentTime, read every frame, so the dance cannot drift from what is
// heard; without one, the page's clock.
(function () {
  'use strict';
  const data = JSON.parse(document.getElementById('kavelin-data').textContent);
  const STEP = data.step; // seconds of one playback step

  // ---- bytes --------------------------------------------------------------

  function base64Bytes(text) {
    const s = atob(text);
    const out = new Uint8Array(s.length);
    for (let i = 0; i < s.length; ++i) out[i] = s.charCodeAt(i);
    return out;
  }

  // The JSON and binary chunks of a .glb.
  function readGlb(bytes) {
    const dv = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    if (bytes.length < 20 || dv.getUint32(0, true) !== 0x46546c67 || dv.getUint32(4, true) !== 2)
      throw new Error('not a binary glTF 2.0 file');
    let at = 12, json = null, bin = null;
    while (at + 8 <= bytes.length) {
      const len = dv.getUint32(at, true), type = dv.getUint32(at + 4, true);
      const chunk = bytes.subarray(at + 8, at + 8 + len);
      if (type === 0x4e4f534a) json = JSON.parse(new TextDecoder().decode(chunk));
      else if (type === 0x004e4942) bin = chunk;
      at += 8 + len;
    }
    if (!json) throw new Error('glTF without JSON');
    return { json: json, bin: bin };
  }

  const kComponents = { SCALAR: 1, VEC2: 2, VEC3: 3, VEC4: 4, MAT4: 16 };
  const kArrays = { 5121: Uint8Array, 5123: Uint16Array, 5125: Uint32Array, 5126: Float32Array };

  // An accessor's values as a typed array (the export packs them tightly).
  function accessor(gltf, index) {
    const a = gltf.json.accessors[index];
    const view = gltf.json.bufferViews[a.bufferView];
    const Type = kArrays[a.componentType];
    const n = a.count * kComponents[a.type];
    const offset = gltf.bin.byteOffset + (view.byteOffset || 0) + (a.byteOffset || 0);
    // Copied: a view of the chunk would need it aligned to the type.
    return new Type(gltf.bin.buffer.slice(offset, offset + n * Type.BYTES_PER_ELEMENT));
  }

  // ---- the editor's matrices (row vectors, 16 numbers row by row) --------

  function identity() { return [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1]; }

  function multiply(a, b) {
    const c = new Array(16);
    for (let i = 0; i < 4; ++i)
      for (let j = 0; j < 4; ++j)
        c[i * 4 + j] = a[i * 4] * b[j] + a[i * 4 + 1] * b[4 + j] + a[i * 4 + 2] * b[8 + j] + a[i * 4 + 3] * b[12 + j];
    return c;
  }

  // Rotation q then translation t, as the editor builds a part's matrix.
  function rotationTranslation(q, t) {
    const x = q[0], y = q[1], z = q[2], w = q[3];
    return [1 - 2 * (y * y + z * z), 2 * (x * y + z * w), 2 * (x * z - y * w), 0,
            2 * (x * y - z * w), 1 - 2 * (x * x + z * z), 2 * (y * z + x * w), 0,
            2 * (x * z + y * w), 2 * (y * z - x * w), 1 - 2 * (x * x + y * y), 0,
            t[0], t[1], t[2], 1];
  }

  function sub(a, b) { return [a[0] - b[0], a[1] - b[1], a[2] - b[2]]; }
  function dot(a, b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
  function cross(a, b) { return [a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]]; }
  function normalize(a) { const l = Math.hypot(a[0], a[1], a[2]) || 1; return [a[0] / l, a[1] / l, a[2] / l]; }

  // A row vector times the rotation part of m (and its translation when w).
  function transform(v, m, w) {
    const r = [0, 0, 0];
    for (let j = 0; j < 3; ++j) r[j] = v[0] * m[j] + v[1] * m[4 + j] + v[2] * m[8 + j] + (w ? m[12 + j] : 0);
    return r;
  }

  function lookAtLH(eye, at, up) {
    const z = normalize(sub(at, eye)), x = normalize(cross(up, z)), y = cross(z, x);
    return [x[0], y[0], z[0], 0, x[1], y[1], z[1], 0, x[2], y[2], z[2], 0,
            -dot(x, eye), -dot(y, eye), -dot(z, eye), 1];
  }

  function perspectiveFovLH(fovy, aspect, zn, zf) {
    const ys = 1 / Math.tan(fovy / 2), xs = ys / aspect;
    return [xs, 0, 0, 0, 0, ys, 0, 0, 0, 0, zf / (zf - zn), 1, 0, 0, -zn * zf / (zf - zn), 0];
  }

  // Yaw about y, then pitch about x, as the editor's camera turns (degrees).
  function yawPitch(yawDeg, pitchDeg) {
    const y = yawDeg * Math.PI / 180, p = pitchDeg * Math.PI / 180;
    const cy = Math.cos(y), sy = Math.sin(y), cp = Math.cos(p), sp = Math.sin(p);
    const rx = [1, 0, 0, 0, 0, cp, sp, 0, 0, -sp, cp, 0, 0, 0, 0, 1];
    const ry = [cy, 0, -sy, 0, 0, 1, 0, 0, sy, 0, cy, 0, 0, 0, 0, 1];
    return multiply(rx, ry);
  }

  // ---- the figure and its keys -------------------------------------------

  function slerp(a, b, u) {
    let d = a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
    let s = 1;
    if (d < 0) { d = -d; s = -1; }
    let ka, kb;
    if (d > 0.9999995) {
      ka = 1 - u; kb = u;
    } else {
      const th = Math.acos(Math.min(1, d)), sn = Math.sin(th);
      ka = Math.sin((1 - u) * th) / sn; kb = Math.sin(u * th) / sn;
    }
    kb *= s;
    const q = [ka * a[0] + kb * b[0], ka * a[1] + kb * b[1], ka * a[2] + kb * b[2], ka * a[3] + kb * b[3]];
    const l = Math.hypot(q[0], q[1], q[2], q[3]) || 1;
    return [q[0] / l, q[1] / l, q[2] / l, q[3] / l];
  }

  // A channel's value at time t: linear between keys, held past the ends.
  function sample(ch, t) {
    const times = ch.times, n = times.length, w = ch.width, v = ch.values;
    const key = (i) => Array.prototype.slice.call(v, i * w, i * w + w);
    if (n === 0) return null;
    if (!(t > times[0])) return key(0);
    if (t >= times[n - 1]) return key(n - 1);
    let lo = 0, hi = n - 1;
    while (hi - lo > 1) {
      const mid = (lo + hi) >> 1;
      if (times[mid] <= t) lo = mid; else hi = mid;
    }
    const u = (t - times[lo]) / (times[hi] - times[lo]);
    const a = key(lo), b = key(hi);
    if (ch.rotation) return slerp(a, b, u);
    return [a[0] + (b[0] - a[0]) * u, a[1] + (b[1] - a[1]) * u, a[2] + (b[2] - a[2]) * u];
  }

  // glTF's right-handed values back into the editor's left-handed ones.
  function editorRotation(q) { return [-q[0], -q[1], q[2], q[3]]; }
  function editorTranslation(t) { return [t[0], t[1], -t[2]]; }

  // `dancerNames`: the .glb is a stage, each node of its scene a dancer
  // standing at its place with its figure's parts below it; else the whole
  // .glb is one dancer's figure.
  function Figure(gltf, dancerNames) {
    const json = gltf.json;
    this.parts = json.nodes.map((n) => ({
      name: n.name || '',
      parent: -1,
      rotation: n.rotation || [0, 0, 0, 1],
      translation: n.translation || [0, 0, 0],
      mesh: n.mesh === undefined ? -1 : n.mesh,
      channels: {},
      world: identity(),
    }));
    json.nodes.forEach((n, i) => (n.children || []).forEach((c) => { this.parts[c].parent = i; }));
    // Parents before children: the export writes the tree in walk order,
    // but a reader should not rely on it.
    this.order = [];
    const visit = (i) => { this.order.push(i); (json.nodes[i].children || []).forEach(visit); };
    this.parts.forEach((p, i) => { if (p.parent < 0) visit(i); });
    if (dancerNames) {
      const scene = json.scenes[json.scene || 0];
      this.dancers = scene.nodes.map((stand, d) => {
        const parts = [];
        const below = (i) => { parts.push(i); (json.nodes[i].children || []).forEach(below); };
        (json.nodes[stand].children || []).forEach(below);
        return { name: dancerNames[d], parts: parts };
      });
    } else {
      this.dancers = [{ name: data.title, parts: this.order }];
    }
    this.duration = 0;
    const anim = (json.animations || [])[0];
    if (anim) {
      for (const c of anim.channels) {
        const s = anim.samplers[c.sampler];
        const times = accessor(gltf, s.input);
        const rotation = c.target.path === 'rotation';
        if (!rotation && c.target.path !== 'translation') continue;
        this.parts[c.target.node].channels[c.target.path] = {
          times: times, values: accessor(gltf, s.output), width: rotation ? 4 : 3, rotation: rotation,
        };
        this.duration = Math.max(this.duration, times[times.length - 1]);
      }
    }
  }

  // Every part's world matrix at time t, in the editor's convention.
  Figure.prototype.pose = function (t) {
    for (const i of this.order) {
      const p = this.parts[i];
      const q = p.channels.rotation ? sample(p.channels.rotation, t) : p.rotation;
      const v = p.channels.translation ? sample(p.channels.translation, t) : p.translation;
      const local = rotationTranslation(editorRotation(q), editorTranslation(v));
      p.world = p.parent < 0 ? local : multiply(local, this.parts[p.parent].world);
    }
  };

  // ---- drawing ---------------------------------------------------------------

  const kVertex = `#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aTex;
layout(location = 3) in vec4 aColor;
uniform mat4 uWorld;      // row vectors: p * World * ViewProj
uniform mat4 uViewProj;
uniform bool uLighting;
uniform vec3 uToLight;
uniform vec4 uMatDiffuse;
uniform vec3 uMatEmissive;
uniform float uDepthBias;
uniform bool uShade;       // toon: unlit, both stages read the shade coordinate
uniform vec3 uShadeLight;
out vec4 vColor;
out vec2 vTex;
void main() {
  vec4 clip = (vec4(aPos, 1.0) * uWorld) * uViewProj;
  gl_Position = vec4(clip.x, clip.y, 2.0 * (clip.z + uDepthBias * clip.w) - clip.w, clip.w);
  vec3 n = aNormal * mat3(uWorld);
  if (uShade) {
    vColor = vec4(1.0);
  } else if (uLighting) {
    float d = max(dot(n, uToLight), 0.0);
    vColor = vec4(clamp(uMatEmissive + uMatDiffuse.rgb * d, 0.0, 1.0), uMatDiffuse.a);
  } else {
    vColor = aColor;
  }
  vTex = uShade ? vec2((1.0 - dot(uShadeLight, n)) * 0.5, 0.0) : aTex;
}`;
  const kFragment = `#version 300 es
precision highp float;
in vec4 vColor;
in vec2 vTex;
uniform sampler2D uTex;
uniform sampler2D uRamp;
uniform bool uTextured;
uniform bool uShade;
out vec4 fragColor;
void main() {
  vec4 c = uTextured ? vColor * texture(uTex, vTex) : vColor;
  if (uShade) c.rgb *= texture(uRamp, vTex).rgb;
  fragColor = c;
}`;

  function Renderer(canvas) {
    const gl = canvas.getContext('webgl2', { antialias: false, preserveDrawingBuffer: true });
    if (!gl) throw new Error('WebGL 2 is not available');
    this.gl = gl;
    const shader = (type, text) => {
      const s = gl.createShader(type);
      gl.shaderSource(s, text);
      gl.compileShader(s);
      if (!gl.getShaderParameter(s, gl.COMPILE_STATUS)) throw new Error(gl.getShaderInfoLog(s));
      return s;
    };
    const prog = gl.createProgram();
    gl.attachShader(prog, shader(gl.VERTEX_SHADER, kVertex));
    gl.attachShader(prog, shader(gl.FRAGMENT_SHADER, kFragment));
    gl.linkProgram(prog);
    if (!gl.getProgramParameter(prog, gl.LINK_STATUS)) throw new Error(gl.getProgramInfoLog(prog));
    this.prog = prog;
    this.u = {};
    for (const n of ['uWorld', 'uViewProj', 'uLighting', 'uToLight', 'uMatDiffuse', 'uMatEmissive',
                     'uDepthBias', 'uTex', 'uTextured', 'uShade', 'uShadeLight', 'uRamp'])
      this.u[n] = gl.getUniformLocation(prog, n);
    this.grid = this.lines();
  }

  // The floor grid (51 lines each way, 1 apart) and the world axes.
  Renderer.prototype.lines = function () {
    const gl = this.gl, v = [];
    const grid = [200 / 255, 200 / 255, 200 / 255, 100 / 255];
    const line = (a, b, c) => { v.push(...a, ...c, ...b, ...c); };
    // Cut into pieces one apart: some WebGL rasterizers (SwiftShader) drop a
    // line with an end behind the eye instead of clipping it.
    for (let i = -25; i <= 25; ++i)
      for (let j = -25; j < 25; ++j) {
        line([j, 0, i], [j + 1, 0, i], grid);
        line([i, 0, j], [i, 0, j + 1], grid);
      }
    const gridCount = v.length / 7;
    for (let j = 0; j < 30; ++j) {
      line([j, 0, 0], [j + 1, 0, 0], [1, 0, 0, 1]);
      line([0, j, 0], [0, j + 1, 0], [0, 1, 0, 1]);
      line([0, 0, j], [0, 0, j + 1], [0, 0, 1, 1]);
    }
    const vao = gl.createVertexArray();
    gl.bindVertexArray(vao);
    const buf = gl.createBuffer();
    gl.bindBuffer(gl.ARRAY_BUFFER, buf);
    gl.bufferData(gl.ARRAY_BUFFER, new Float32Array(v), gl.STATIC_DRAW);
    gl.enableVertexAttribArray(0);
    gl.vertexAttribPointer(0, 3, gl.FLOAT, false, 28, 0);
    gl.enableVertexAttribArray(3);
    gl.vertexAttribPointer(3, 4, gl.FLOAT, false, 28, 12);
    gl.vertexAttrib3f(1, 0, 0, 0);
    gl.vertexAttrib2f(2, 0, 0);
    gl.bindVertexArray(null);
    return { vao: vao, gridCount: gridCount, axesCount: v.length / 7 - gridCount };
  };

  // The outline hull of toon shading: every vertex pushed out by `size` along
  // the mean normal of the vertices at exactly its position, so that the
  // hull stays closed where a mesh's faces meet with normals of their own.
  function hullPositions(pos, nor, size) {
    const groups = new Map(), key = new Array(pos.length / 3);
    for (let i = 0; i < key.length; ++i) {
      const k = key[i] = (pos[3 * i] + 0) + ' ' + (pos[3 * i + 1] + 0) + ' ' + (pos[3 * i + 2] + 0);
      let g = groups.get(k);
      if (!g) groups.set(k, g = [0, 0, 0, 0]);
      g[0] += nor[3 * i]; g[1] += nor[3 * i + 1]; g[2] += nor[3 * i + 2]; g[3] += 1;
    }
    const out = new Float32Array(pos.length);
    for (let i = 0; i < key.length; ++i) {
      const g = groups.get(key[i]);
      for (let c = 0; c < 3; ++c) out[3 * i + c] = pos[3 * i + c] + (g[c] / g[3]) * size;
    }
    return out;
  }

  // The toon ramp: looked up along its top row without filtering.
  Renderer.prototype.ramp = function (png) {
    const gl = this.gl;
    return createImageBitmap(new Blob([png], { type: 'image/png' })).then((bitmap) => {
      const t = gl.createTexture();
      gl.bindTexture(gl.TEXTURE_2D, t);
      gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, gl.RGBA, gl.UNSIGNED_BYTE, bitmap);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.NEAREST);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.NEAREST);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
      this.rampTexture = t;
    });
  };

  // The figure's meshes on the GPU: positions and normals turned back into
  // the editor's coordinates; the materials' colours and textures; with
  // `outline`, each mesh's toon hull.
  Renderer.prototype.upload = function (gltf, outline) {
    const gl = this.gl, json = gltf.json;
    const textures = (json.images || []).map((img) => {
      const view = json.bufferViews[img.bufferView];
      const start = gltf.bin.byteOffset + (view.byteOffset || 0);
      const blob = new Blob([gltf.bin.buffer.slice(start, start + view.byteLength)], { type: img.mimeType });
      return createImageBitmap(blob).then((bitmap) => {
        const t = gl.createTexture();
        gl.bindTexture(gl.TEXTURE_2D, t);
        gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, gl.RGBA, gl.UNSIGNED_BYTE, bitmap);
        gl.generateMipmap(gl.TEXTURE_2D);
        gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.LINEAR_MIPMAP_LINEAR);
        gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.LINEAR);
        return t;
      });
    });
    const meshes = (json.meshes || []).map((mesh) => mesh.primitives.map((prim) => {
      const values = (name, mirror) => {
        if (prim.attributes[name] === undefined) return null;
        const v = accessor(gltf, prim.attributes[name]);
        if (mirror) for (let i = 2; i < v.length; i += 3) v[i] = -v[i];
        return v;
      };
      const pos = values('POSITION', true), nor = values('NORMAL', true), uv = values('TEXCOORD_0', false);
      const idx = json.accessors[prim.indices];
      const ib = gl.createBuffer();
      gl.bindBuffer(gl.ELEMENT_ARRAY_BUFFER, ib);
      gl.bufferData(gl.ELEMENT_ARRAY_BUFFER, accessor(gltf, prim.indices), gl.STATIC_DRAW);
      const vertexArray = (positions) => {
        const vao = gl.createVertexArray();
        gl.bindVertexArray(vao);
        const attribute = (v, location, width) => {
          if (!v) {
            gl.disableVertexAttribArray(location);
            return;
          }
          const b = gl.createBuffer();
          gl.bindBuffer(gl.ARRAY_BUFFER, b);
          gl.bufferData(gl.ARRAY_BUFFER, v, gl.STATIC_DRAW);
          gl.enableVertexAttribArray(location);
          gl.vertexAttribPointer(location, width, gl.FLOAT, false, 0, 0);
        };
        attribute(positions, 0, 3);
        attribute(nor, 1, 3);
        attribute(uv, 2, 2);
        gl.bindBuffer(gl.ELEMENT_ARRAY_BUFFER, ib);
        gl.bindVertexArray(null);
        return vao;
      };
      const vao = vertexArray(pos);
      const hull = outline && pos && nor ? vertexArray(hullPositions(pos, nor, outline)) : null;
      const m = prim.material === undefined ? {} : json.materials[prim.material];
      const pbr = m.pbrMetallicRoughness || {};
      return {
        vao: vao, hull: hull, count: idx.count, type: idx.componentType,
        diffuse: pbr.baseColorFactor || [1, 1, 1, 1],
        emissive: m.emissiveFactor || [0, 0, 0],
        texture: pbr.baseColorTexture ? json.textures[pbr.baseColorTexture.index].source : -1,
      };
    }));
    return Promise.all(textures).then((t) => ({ textures: t, meshes: meshes }));
  };

  // One frame: the grid, then each figure's parts in tree order, seen by
  // `camera` (see cameraAt).
  Renderer.prototype.draw = function (figures, view, camera) {
    const gl = this.gl, u = this.u, canvas = gl.canvas;
    gl.viewport(0, 0, canvas.width, canvas.height);
    gl.clearColor(view.background[0] / 255, view.background[1] / 255, view.background[2] / 255, 1);
    gl.clearDepth(1);
    gl.clear(gl.COLOR_BUFFER_BIT | gl.DEPTH_BUFFER_BIT);
    gl.enable(gl.DEPTH_TEST);
    gl.depthFunc(gl.LEQUAL);
    gl.enable(gl.BLEND);
    gl.blendFunc(gl.SRC_ALPHA, gl.ONE_MINUS_SRC_ALPHA);
    gl.disable(gl.CULL_FACE);
    gl.useProgram(this.prog);

    // The editor's aspect: 4:3 at its view's start size of 780 x 640, and
    // widened or narrowed with the view from there.
    const aspect = (4 / 3) * (canvas.width * 640) / (canvas.height * 780);
    const viewProj = multiply(camera.view, perspectiveFovLH(camera.fov, aspect, 1, camera.far));
    gl.uniformMatrix4fv(u.uViewProj, true, new Float32Array(viewProj));
    gl.uniform3fv(u.uToLight, camera.toLight);
    gl.uniform1i(u.uTex, 0);

    if (view.grid) {
      gl.uniform1i(u.uLighting, 0);
      gl.uniform1i(u.uTextured, 0);
      gl.uniformMatrix4fv(u.uWorld, true, new Float32Array(identity()));
      gl.bindVertexArray(this.grid.vao);
      gl.uniform1f(u.uDepthBias, 0);
      gl.drawArrays(gl.LINES, 0, this.grid.gridCount);
      gl.uniform1f(u.uDepthBias, -2e-4);
      gl.drawArrays(gl.LINES, this.grid.gridCount, this.grid.axesCount);
      gl.uniform1f(u.uDepthBias, 0);
    }

    gl.uniform1i(u.uLighting, 1);
    gl.uniform1i(u.uShade, 0);
    const toon = view.toon && this.rampTexture;
    if (toon) {
      // The editor's front faces are its clockwise ones; the page's indices
      // come from glTF, turned over once by the mirror, so here they are
      // the counter-clockwise ones.
      gl.frontFace(gl.CCW);
      gl.uniform3fv(u.uShadeLight, normalize([-1, 1, 0]));
      gl.uniform1i(u.uRamp, 1);
      gl.activeTexture(gl.TEXTURE1);
      gl.bindTexture(gl.TEXTURE_2D, this.rampTexture);
      gl.activeTexture(gl.TEXTURE0);
    }
    for (const { figure, gpu } of figures) for (const i of figure.order) {
      const p = figure.parts[i];
      if (p.mesh < 0) continue;
      gl.uniformMatrix4fv(u.uWorld, true, new Float32Array(p.world));
      if (toon) {
        // The hull's inside only, in black: a rim beyond the silhouette.
        gl.enable(gl.CULL_FACE);
        gl.cullFace(gl.FRONT);
        gl.uniform1i(u.uShade, 0);
        gl.uniform1i(u.uTextured, 0);
        gl.uniform4fv(u.uMatDiffuse, [0, 0, 0, 1]);
        gl.uniform3fv(u.uMatEmissive, [0, 0, 0]);
        for (const prim of gpu.meshes[p.mesh]) {
          if (!prim.hull) continue;
          gl.bindVertexArray(prim.hull);
          gl.drawElements(gl.TRIANGLES, prim.count, prim.type, 0);
        }
        gl.cullFace(gl.BACK);
        gl.uniform1i(u.uShade, 1);
      }
      for (const prim of gpu.meshes[p.mesh]) {
        gl.uniform4fv(u.uMatDiffuse, prim.diffuse);
        gl.uniform3fv(u.uMatEmissive, prim.emissive);
        const textured = prim.texture >= 0 && gpu.textures[prim.texture];
        gl.uniform1i(u.uTextured, textured ? 1 : 0);
        if (textured) {
          gl.activeTexture(gl.TEXTURE0);
          gl.bindTexture(gl.TEXTURE_2D, gpu.textures[prim.texture]);
        }
        gl.bindVertexArray(prim.vao);
        gl.drawElements(gl.TRIANGLES, prim.count, prim.type, 0);
      }
    }
    gl.bindVertexArray(null);
  };

  // ---- the page ----------------------------------------------------------------

  const canvas = document.getElementById('view');
  const playButton = document.getElementById('play');
  const startButton = document.getElementById('start');
  const scrub = document.getElementById('scrub');
  const timeText = document.getElementById('time');
  const loopBox = document.getElementById('loop');
  const trackBox = document.getElementById('track');
  const audio = document.getElementById('song');

  const view = {
    yaw: data.camera.yaw, pitch: data.camera.pitch, distance: data.camera.distance,
    background: data.background, grid: data.grid !== false, toon: !!data.toon,
    target: data.camera.target || null,
  };
  // The camera track's shot of every playback step: eye, target, roll, field of view.
  const shots = data.track ? new Float32Array(base64Bytes(data.track).buffer) : null;
  view.onTrack = !!shots;
  if (shots) {
    document.getElementById('trackbox').hidden = false;
    trackBox.checked = true;
  }
  // Each figure and what of it is on the GPU; the camera follows the first.
  // `dancers`: each dancer's figure and parts, as the page names them.
  let figures = null, dancers = null, renderer = null, duration = 0;
  let shownShot = null;
  let shownTime = 0, shownAt = 0;
  // Without a song: the page's clock from `clockStart`, or stopped at `clockAt`.
  let clockStart = 0, clockAt = 0, clockRunning = false;

  loopBox.checked = !!data.loop;

  if (data.audio) {
    audio.src = URL.createObjectURL(new Blob([base64Bytes(data.audio)], { type: data.audioType }));
    audio.loop = loopBox.checked;
  }
  const hasSound = !!data.audio;

  function playing() { return hasSound ? !audio.paused : clockRunning; }

  // The animation's time now.
  function now() {
    if (hasSound) return audio.currentTime;
    if (!clockRunning) return clockAt;
    let t = (performance.now() - clockStart) / 1000;
    if (t >= duration) {
      if (loopBox.checked && duration > 0) {
        t %= duration;
      } else {
        t = duration;
        clockRunning = false;
        clockAt = t;
      }
    }
    return t;
  }

  function setTime(t) {
    t = Math.max(0, Math.min(duration, t));
    if (hasSound) audio.currentTime = t;
    clockAt = t;
    clockStart = performance.now() - t * 1000;
  }

  function showControls() {
    playButton.textContent = playing() ? data.labels.pause : data.labels.play;
  }

  function format(t) {
    const m = Math.floor(t / 60), s = t - m * 60;
    return m + ':' + (s < 10 ? '0' : '') + s.toFixed(2);
  }

  // A shot as the editor's view takes it: a left-handed look-at from the eye
  // to the target, world up turned by the roll about the line of sight.
  function shotCamera(eye, target, roll, fov) {
    let forward = sub(target, eye);
    if (Math.hypot(forward[0], forward[1], forward[2]) < 1e-6) {
      forward = [0, 0, 1];
      target = [eye[0], eye[1], eye[2] + 1];
    }
    forward = normalize(forward);
    // Straight up or down, world up gives no direction: the top faces +z.
    let up = [0, 1, 0];
    const side = cross(up, forward);
    if (Math.hypot(side[0], side[1], side[2]) < 1e-4) up = [0, 0, 1];
    if (roll !== 0) {
      const a = roll * Math.PI / 180, c = Math.cos(a), s = Math.sin(a);
      const k = cross(forward, up), d = dot(forward, up) * (1 - c);
      up = [0, 1, 2].map((i) => up[i] * c + k[i] * s + forward[i] * d);
    }
    fov = Math.max(1, Math.min(170, fov));
    return { view: lookAtLH(eye, target, up), fov: fov * Math.PI / 180, far: 2000, toLight: normalize(eye),
             eye: eye, target: target, roll: roll };
  }

  // The camera at time t, the figures posed for t: the track's shot of the
  // step shown; a stage's camera turned about its fixed point; else the
  // editor's on the whole figure: the eye from yaw, pitch and distance about
  // the root's position now, looking at where the root was one step before
  // (the editor aims at the part as its last frame left it), lit from that
  // frame's eye.
  function cameraAt(t) {
    if (shots && view.onTrack) {
      const k = Math.max(0, Math.min(shots.length / 8 - 1, Math.floor(t / STEP + 1e-6)));
      const s = shots.subarray(k * 8, k * 8 + 8);
      return shotCamera([s[0], s[1], s[2]], [s[3], s[4], s[5]], s[6], s[7]);
    }
    const turn = yawPitch(view.yaw, view.pitch);
    const back = transform([0, 0, view.distance], turn, true);
    const up = transform([0, 1, 0], turn, false);
    if (view.target) {
      const eye = back.map((c, i) => c + view.target[i]);
      return { view: lookAtLH(eye, view.target, up), fov: Math.PI / 3,
               far: Math.max(2000, -4 * view.distance), toLight: normalize(eye), eye: eye, target: view.target };
    }
    // At the start and once it rests on the last pose the editor's camera
    // has caught up with the figure.
    const lead = figures[0].figure;
    lead.pose(t >= duration ? t : Math.max(0, t - STEP));
    const before = lead.parts[lead.order[0]].world;
    lead.pose(t);
    const now = lead.parts[lead.order[0]].world;
    const at = [before[12], before[13], before[14]];
    const eye = back.map((c, i) => c + now[12 + i]);
    return { view: lookAtLH(eye, at, up), fov: Math.PI / 3, far: 2000,
             toLight: normalize(back.map((c, i) => c + before[12 + i])), eye: eye, target: at };
  }

  // Off the track to the free orbit, from where the track's view is now.
  function leaveTrack() {
    if (!view.onTrack) return;
    view.onTrack = false;
    trackBox.checked = false;
    if (!shownShot) return;
    const d = sub(shownShot.target, shownShot.eye), length = Math.hypot(d[0], d[1], d[2]);
    if (!(length > 0)) return;
    view.pitch = Math.asin(Math.max(-1, Math.min(1, -d[1] / length))) * 180 / Math.PI;
    view.yaw = Math.atan2(d[0], d[2]) * 180 / Math.PI;
    view.distance = Math.max(-500, Math.min(-1, -length));
  }

  function frame(t) {
    shownTime = t;
    shownAt = performance.now();
    for (const f of figures) f.figure.pose(t);
    const camera = cameraAt(t);
    shownShot = camera;
    renderer.draw(figures, view, camera);
    if (document.activeElement !== scrub) scrub.value = String(t);
    timeText.textContent = format(t) + ' / ' + format(duration);
  }

  function resize() {
    const r = canvas.getBoundingClientRect(), ratio = window.devicePixelRatio || 1;
    const w = Math.max(1, Math.round(r.width * ratio)), h = Math.max(1, Math.round(r.height * ratio));
    if (canvas.width !== w || canvas.height !== h) { canvas.width = w; canvas.height = h; }
  }

  function tick() {
    resize();
    if (figures) {
      if (hasSound && audio.ended && !loopBox.checked) showControls();
      frame(now());
    }
    requestAnimationFrame(tick);
  }

  function play() {
    startButton.hidden = true;
    if (hasSound) {
      if (audio.ended || audio.currentTime >= duration) audio.currentTime = 0;
      return audio.play().then(showControls, showControls);
    }
    if (clockAt >= duration) clockAt = 0;
    clockStart = performance.now() - clockAt * 1000;
    clockRunning = true;
    showControls();
    return Promise.resolve();
  }

  function pause() {
    if (hasSound) audio.pause();
    else { clockAt = now(); clockRunning = false; }
    showControls();
  }

  startButton.addEventListener('click', play);
  playButton.addEventListener('click', () => (playing() ? pause() : play()));
  scrub.addEventListener('input', () => setTime(Number(scrub.value)));
  scrub.addEventListener('change', () => scrub.blur());
  loopBox.addEventListener('change', () => { audio.loop = loopBox.checked; });
  trackBox.addEventListener('change', () => {
    if (trackBox.checked) view.onTrack = !!shots;
    else leaveTrack();
    trackBox.blur();
    if (figures) frame(shownTime);
  });
  if (hasSound) {
    audio.addEventListener('pause', showControls);
    audio.addEventListener('play', showControls);
  }
  document.addEventListener('keydown', (e) => {
    if (e.key === ' ' && e.target === document.body) { e.preventDefault(); playing() ? pause() : play(); }
  });

  // Orbit: dragging turns the camera about the figure, the wheel moves it
  // nearer; either leaves the camera track for the free orbit.
  let dragging = null;
  canvas.addEventListener('pointerdown', (e) => {
    leaveTrack();
    dragging = { x: e.clientX, y: e.clientY };
    canvas.setPointerCapture(e.pointerId);
  });
  canvas.addEventListener('pointermove', (e) => {
    if (!dragging) return;
    view.yaw += (e.clientX - dragging.x) * 0.5;
    view.pitch = Math.max(-89, Math.min(89, view.pitch + (e.clientY - dragging.y) * 0.5));
    dragging = { x: e.clientX, y: e.clientY };
  });
  canvas.addEventListener('pointerup', () => { dragging = null; });
  canvas.addEventListener('wheel', (e) => {
    e.preventDefault();
    leaveTrack();
    view.distance = Math.max(-500, Math.min(-1, view.distance * Math.exp(e.deltaY * 0.001)));
  }, { passive: false });

  const ready = (async () => {
    renderer = new Renderer(canvas);
    figures = await Promise.all(data.figures.map((f) => {
      const gltf = readGlb(base64Bytes(f.glb));
      return renderer.upload(gltf, data.toon ? data.toon.outline : 0)
        .then((gpu) => ({ figure: new Figure(gltf, f.dancers), gpu: gpu }));
    }));
    dancers = [];
    for (const f of figures) for (const d of f.figure.dancers) dancers.push({ figure: f.figure, name: d.name, parts: d.parts });
    if (data.toon) await renderer.ramp(base64Bytes(data.toon.ramp));
    duration = data.duration;
    scrub.max = String(duration);
    showControls();
    resize();
    frame(0);
    requestAnimationFrame(tick);
  })();

  // For scripts and tests: the editor's world matrices of the pose shown, of
  // one dancer: the first unless another is named by its index in
  // `dancers` (a stage's: its dancers in the order of `kavtool stage pose
  // --json`, each by its "mod").
  window.kavelinPlayer = {
    ready: ready,
    seek(seconds) {
      setTime(seconds);
      frame(seconds);
    },
    partMatrices(dancer) {
      const d = dancers[dancer || 0], out = {};
      for (const i of d.parts) out[d.figure.parts[i].name] = d.figure.parts[i].world.slice();
      return out;
    },
    get dancers() { return dancers.map((d) => d.name); },
    // Whether the view follows the camera track, and the shot shown.
    get onTrack() { return view.onTrack; },
    get shot() {
      const s = shownShot;
      return { eye: s.eye.slice(), target: s.target.slice(), fov: s.fov * 180 / Math.PI };
    },
    get shownTime() { return shownTime; },
    // The page's clock (performance.now()) when that time was read.
    get shownAt() { return shownAt; },
    get audio() { return hasSound ? audio : null; },
    setGrid(on) { view.grid = !!on; frame(shownTime); },
  };
})();
