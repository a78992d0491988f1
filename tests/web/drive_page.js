// Opens a page in headless Chromium (Debian's chromium, started here, spoken
// to over its DevTools pipe: no port, no network) and runs a plan on it,
// printing what it found as JSON on standard output.
//
//   node drive_page.js CHROMIUM PAGE.html PLAN.json
//
// Plan: {"moments": [seconds...]}: kavelinPlayer.partMatrices() after
// kavelinPlayer.seek at each (with "everyDancer": an array of every
// dancer's, and the dancers' names in "dancers"); {"drag": true}: whether
// the view is on the camera track before and after a drag over the view;
// {"width": w, "height": h, "pictures": [{"at": s,
// "out": "file.png"}...]}: the canvas at those moments without the grid;
// {"listen": seconds}: one click on the start button, then at every animation
// frame the audio element's time, the time of the pose shown, and the page's
// clock now and when the player read that time;
// {"screenshot": {"at": s, "out": "file.png"}}: the window as a viewer sees it
// once started and paused at that moment, controls included.
// Chromium needs no sound server: without one it plays to a silent output
// whose clock runs in real time, so the song's time advances as it would.
// Every console error, uncaught exception and failed request is reported.
'use strict';
const { spawn } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

const [chromium, page, planFile] = process.argv.slice(2);
const plan = JSON.parse(fs.readFileSync(planFile, 'utf8'));
const width = plan.width || 780;
const height = plan.height || 640;
const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'kav-chromium-'));

const browser = spawn(chromium, [
  '--headless', '--no-sandbox', '--remote-debugging-pipe', '--user-data-dir=' + profile,
  '--no-first-run', '--no-default-browser-check', '--disable-extensions', '--mute-audio',
  '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--disable-background-timer-throttling',
  '--host-resolver-rules=MAP * ~NOTFOUND', '--window-size=' + width + ',' + height,
  '--force-device-scale-factor=1', 'about:blank',
], { stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe'] });
let stderr = '';
browser.stderr.on('data', (d) => { stderr += d; });

const toBrowser = browser.stdio[3], fromBrowser = browser.stdio[4];
let nextId = 1, buffer = '';
const waiting = new Map(), events = [];
const report = { errors: [] };

function send(method, params, sessionId) {
  const id = nextId++;
  toBrowser.write(JSON.stringify({ id, method, params: params || {}, sessionId }) + '\0');
  return new Promise((resolve, reject) => waiting.set(id, { resolve, reject, method }));
}

fromBrowser.on('data', (chunk) => {
  buffer += chunk;
  let end;
  while ((end = buffer.indexOf('\0')) >= 0) {
    const m = JSON.parse(buffer.slice(0, end));
    buffer = buffer.slice(end + 1);
    if (m.id && waiting.has(m.id)) {
      const w = waiting.get(m.id);
      waiting.delete(m.id);
      if (m.error) w.reject(new Error(w.method + ': ' + m.error.message));
      else w.resolve(m.result);
    } else if (m.method) {
      events.push(m);
      const p = m.params;
      if (m.method === 'Runtime.consoleAPICalled' && (p.type === 'error' || p.type === 'assert'))
        report.errors.push('console: ' + p.args.map((a) => a.value || a.description).join(' '));
      if (m.method === 'Runtime.exceptionThrown')
        report.errors.push('exception: ' + (p.exceptionDetails.exception || {}).description);
      if (m.method === 'Log.entryAdded' && p.entry.level === 'error')
        report.errors.push('log: ' + p.entry.text + (p.entry.url ? ' ' + p.entry.url : ''));
      if (m.method === 'Network.loadingFailed') report.errors.push('request failed: ' + p.errorText);
      if (m.method === 'Network.requestWillBeSent' && !/^(file|data|blob):/.test(p.request.url))
        report.errors.push('request: ' + p.request.url);
    }
  }
});

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function main() {
  const { targetInfos } = await send('Target.getTargets');
  const target = targetInfos.find((t) => t.type === 'page');
  const { sessionId } = await send('Target.attachToTarget', { targetId: target.targetId, flatten: true });
  const s = (method, params) => send(method, params, sessionId);
  const evaluate = async (expression) => {
    const r = await s('Runtime.evaluate', { expression, awaitPromise: true, returnByValue: true });
    if (r.exceptionDetails) throw new Error(expression + ': ' + r.exceptionDetails.text + ' ' +
                                            ((r.exceptionDetails.exception || {}).description || ''));
    return r.result.value;
  };
  await s('Runtime.enable');
  await s('Log.enable');
  await s('Network.enable');
  await s('Page.enable');
  await s('Emulation.setDeviceMetricsOverride', { width, height, deviceScaleFactor: 1, mobile: false });
  await s('Page.navigate', { url: 'file://' + path.resolve(page) });
  for (let i = 0; i < 600; ++i) {
    if (await evaluate('!!(window.kavelinPlayer && window.kavelinPlayer.ready)').catch(() => false)) break;
    await sleep(50);
  }
  await evaluate('window.kavelinPlayer.ready.then(() => true)');

  if (plan.moments) {
    report.matrices = [];
    const matrices = plan.everyDancer ? 'kavelinPlayer.dancers.map((_, i) => kavelinPlayer.partMatrices(i))'
                                      : 'kavelinPlayer.partMatrices()';
    for (const t of plan.moments)
      report.matrices.push(await evaluate(`(kavelinPlayer.seek(${t}), ${matrices})`));
    report.dancers = await evaluate('kavelinPlayer.dancers');
  }
  for (const picture of plan.pictures || []) {
    const url = await evaluate(`(kavelinPlayer.setGrid(false), kavelinPlayer.seek(${picture.at}),
                                 document.getElementById('view').toDataURL('image/png'))`);
    fs.writeFileSync(picture.out, Buffer.from(url.split(',')[1], 'base64'));
  }
  if (plan.drag) {
    report.onTrackBefore = await evaluate('kavelinPlayer.onTrack');
    const steps = [['mousePressed', 300, 300], ['mouseMoved', 340, 310], ['mouseReleased', 340, 310]];
    for (const [type, x, y] of steps)
      await s('Input.dispatchMouseEvent', { type, x, y, button: 'left', buttons: type === 'mouseReleased' ? 0 : 1,
                                            clickCount: 1 });
    report.onTrackAfter = await evaluate('kavelinPlayer.onTrack');
  }
  if (plan.screenshot) {
    await evaluate(`(document.getElementById('start').click(), document.getElementById('play').click(),
                     kavelinPlayer.seek(${plan.screenshot.at}), true)`);
    await sleep(300);
    const shot = await s('Page.captureScreenshot', { format: 'png' });
    fs.writeFileSync(plan.screenshot.out, Buffer.from(shot.data, 'base64'));
  }
  if (plan.listen) {
    // Before the click the song is still.
    report.pausedBefore = await evaluate('kavelinPlayer.audio.paused');
    await evaluate(`window.kavSamples = [];
      (function log() {
        const a = kavelinPlayer.audio;
        kavSamples.push([a.currentTime, kavelinPlayer.shownTime, performance.now(), kavelinPlayer.shownAt]);
        requestAnimationFrame(log);
      })(), true`);
    const box = await evaluate(`(() => { const r = document.getElementById('start').getBoundingClientRect();
                                         return [r.x + r.width / 2, r.y + r.height / 2]; })()`);
    for (const type of ['mousePressed', 'mouseReleased'])
      await s('Input.dispatchMouseEvent', { type, x: box[0], y: box[1], button: 'left', clickCount: 1 });
    await sleep(plan.listen * 1000);
    report.samples = await evaluate('kavSamples');
    report.pausedAfter = await evaluate('kavelinPlayer.audio.paused');
  }
}

main().then(
  () => { report.ok = true; },
  (e) => { report.ok = false; report.failure = String(e.stack || e); },
).then(async () => {
  await send('Browser.close').catch(() => {});
  setTimeout(() => browser.kill('SIGKILL'), 3000).unref();
  browser.on('exit', () => {
    fs.rmSync(profile, { recursive: true, force: true });
    if (!report.ok) report.stderr = stderr.slice(-3000);
    // Exit once written: a report larger than the pipe would be cut short.
    process.stdout.write(JSON.stringify(report) + '\n', () => process.exit(0));
  });
});
