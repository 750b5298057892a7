// vmtx view's pages in headless Chromium: what each page draws is checked
// against what `vmtx dump` says the host holds for the same document.
// Arguments: playwright-core's folder, the vmtx executable, examples/session.vmtx,
// a scratch folder (the sample page's screenshot is left there as sample.png).
"use strict";
const assert = require("node:assert/strict");
const { execFileSync } = require("node:child_process");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");

const [playwrightFolder, vmtx, example, work] = process.argv.slice(2);
const { chromium } = require(playwrightFolder);

// A session whose texts are markup: the page must show them as text.
const markupSession = `<vmtx version="1.0">
  <session sampleRate="48000" duration="96000"><name>&lt;/script&gt;&lt;script&gt;window.injected = 1&lt;/script&gt;</name>
    <tracks>
      <audioTrack id="1">
        <trackParameters><name>&lt;script&gt;</name></trackParameters>
        <audioClip id="7" fileID="3" startPoint="12000" endPoint="60000" sourceInPoint="0" sourceOutPoint="48000"
                   name="&lt;img src=x onerror=&quot;window.injected=2&quot;&gt;"/>
      </audioTrack>
    </tracks>
  </session>
  <files><file id="3" absolutePath="/vmtx-none/&lt;/script&gt;&lt;!--.wav"/></files>
</vmtx>
`;

// Two overlapping clips on one track, cross-faded, one on media that exists
// and one on media that is missing; fades given by their lengths, one longer
// than its clip; bars and beats on the ruler.
function arrangementSession(found) {
  const path = found.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/"/g, "&quot;");
  return `<vmtx version="1.0">
  <session sampleRate="48000" duration="480000"><name>Cross-fade</name>
    <tracks>
      <audioTrack id="5">
        <trackParameters trackHue="0.3"><name>Takes</name></trackParameters>
        <audioClip id="1" fileID="1" startPoint="24000" endPoint="120000" sourceInPoint="0" sourceOutPoint="96000" crossFadeTailClipID="2" name="first">
          <fadeIn startPoint="0" endPoint="4800"/>
          <fadeOut startPoint="100" endPoint="9700"/>
        </audioClip>
        <audioClip id="2" fileID="2" startPoint="96000" endPoint="192000" sourceInPoint="0" sourceOutPoint="96000" crossFadeHeadClipID="1" name="second">
          <fadeIn startPoint="0" endPoint="200000"/>
        </audioClip>
      </audioTrack>
    </tracks>
    <sessionState ctiPosition="0">
      <timeFormatState timeFormat="timeFormatBarsAndBeats" beatsPerMinute="120" beatsPerBar="4" noteLength="4"/>
    </sessionState>
  </session>
  <files><file id="1" absolutePath="${path}"/><file id="2" absolutePath="/vmtx-none/second.wav"/></files>
</vmtx>
`;
}

function run(...args) { return execFileSync(vmtx, args, { encoding: "utf8", maxBuffer: 1 << 30 }); }

function chromiumPath() {
  if (process.env.VMTX_CHROMIUM) return process.env.VMTX_CHROMIUM;
  for (const folder of (process.env.PATH || "").split(path.delimiter)) {
    const candidate = path.join(folder, "chromium");
    if (fs.existsSync(candidate)) return candidate;
  }
  throw new Error("no chromium on PATH (set VMTX_CHROMIUM)");
}

const near = (actual, expected, what) => assert.ok(Math.abs(actual - expected) <= 0.75, `${what}: ${actual} is not ${expected}`);

// "M1 2L3 4Z..." as a list of subpaths, each a list of [x, y] points.
function subpaths(d) {
  const result = [];
  for (const match of d.matchAll(/([ML])([-\d.e]+) ([-\d.e]+)/g)) {
    if (match[1] === "M") result.push([]);
    result[result.length - 1].push([Number(match[2]), Number(match[3])]);
  }
  return result;
}

// Every component under a track (not under its clips) whose automation has keyframes.
function automatedParameters(value, place, out) {
  if (value === null || typeof value !== "object") return out;
  if (Array.isArray(value.automation) && "componentId" in value) {
    for (const list of value.automation) {
      if (list.keyframes.some((k) => typeof k.value === "number")) out.push(`${place}#${list.parameter}`);
    }
  }
  for (const [key, item] of Object.entries(value)) {
    if (key === "clips" || key === "automation") continue;
    automatedParameters(item, Array.isArray(value) ? `${place}[${key}]` : place ? `${place}.${key}` : key, out);
  }
  return out;
}
const at = (value, place) => place.split(/\.|\[(\d+)\]/).filter(Boolean).reduce((v, key) => v[key], value);

async function open(context, file) {
  const page = await context.newPage();
  const errors = [];
  page.on("console", (message) => { if (message.type() === "error") errors.push(message.text()); });
  page.on("pageerror", (error) => errors.push(error.message));
  page.on("dialog", (dialog) => { errors.push(`dialog ${dialog.message()}`); dialog.dismiss(); });
  const started = Date.now();
  await page.goto("file://" + file);
  await page.waitForSelector("html[data-rendered]", { timeout: 120000 });
  return { page, errors, milliseconds: Date.now() - started };
}

// What the page shows of one lane, its automation and its mixer row.
function readPage() {
  const box = (node) => node.getBoundingClientRect();
  const lanes = [...document.querySelectorAll(".row.lane")].map((row) => {
    const body = box(row.querySelector("svg.body"));
    return {
      trackId: Number(row.dataset.trackId),
      kind: row.dataset.kind,
      name: row.querySelector(".name").textContent,
      clips: [...row.querySelectorAll("svg.clip")].map((clip) => ({
        id: Number(clip.dataset.clipId),
        left: box(clip.querySelector("rect")).left - body.left,
        width: box(clip.querySelector("rect")).width,
        classes: [...clip.classList],
        text: clip.textContent,
      })),
      fades: row.querySelector("path.fades").getAttribute("d"),
      crossFades: row.querySelector("path.xfades").getAttribute("d"),
    };
  });
  const automation = [...document.querySelectorAll(".row.automation")].map((row) => ({
    trackId: Number(row.dataset.trackId),
    place: `${row.dataset.component}#${row.dataset.parameter}`,
    curve: row.querySelector("path.curve").getAttribute("d"),
    points: row.querySelector("path.points").getAttribute("d"),
  }));
  const mixer = [...document.querySelectorAll("#mixer tr[data-track-id]")].map((row) => ({
    trackId: Number(row.dataset.trackId),
    sends: [...row.querySelectorAll("ul.sends li")].map((item) => ({ outputId: Number(item.dataset.outputId), text: item.textContent })),
    output: row.children[5].textContent,
    effects: [...row.querySelectorAll("ul.effects li")].map((item) => ({ off: item.classList.contains("off"), text: item.textContent })),
  }));
  const files = [...document.querySelectorAll("ul.files li")].map((item) => ({
    id: Number(item.dataset.fileId), missing: item.classList.contains("missing"), path: item.querySelector(".path").textContent,
  }));
  const origin = box(document.querySelector(".row.lane svg.body")).left;
  const selection = document.getElementById("selection");
  return {
    scale: Number(document.getElementById("timeline").dataset.pixelsPerSample),
    playHead: box(document.getElementById("playhead")).left - origin,
    selection: selection.hidden ? null : [box(selection).left - origin, box(selection).width],
    title: document.querySelector("h1").textContent,
    ruler: {
      name: document.querySelector(".ruler .head").textContent,
      marks: [...document.querySelectorAll(".ruler svg.body line")].map((line) => ({
        x: Number(line.getAttribute("x1")), text: line.nextElementSibling.textContent,
      })),
    },
    lanes, automation, mixer, files,
  };
}

// The ruler's labels, read back as the time they name in the session's time
// format, match where they stand.
function checkRuler(ruler, session, scale) {
  const format = session.timeFormat, tempo = session.tempo, rate = session.sampleRate;
  const timeCode = format.code === "timeFormatTimeCode";
  const bars = format.code === "timeFormatBarsAndBeats" && tempo.beatsPerMinute > 0 && tempo.beatsPerBar > 0;
  const fps = format.timeCodeFrameRate;
  const [name, read, expected, tolerance] = format.code === "timeFormatSamples"
    ? ["samples", Number, (t) => t, 0.5]
    : timeCode
      ? [`time code, ${fps} fps${format.ntsc ? " NTSC" : ""}${format.dropFrame ? " drop frame" : ""}`,
        (text) => { const [h, m, sec, f] = text.split(/[:;]/).map(Number); return h * 3600 + m * 60 + sec + f / fps; },
        (t) => t / rate * (format.ntsc ? 1000 / 1001 : 1), 1 / fps]
      : bars
        ? ["bars and beats", (text) => { const [bar, beat] = text.split(".").map(Number); return (bar - 1) * tempo.beatsPerBar + beat - 1; },
          (t) => t / rate * tempo.beatsPerMinute / 60, 0.01]
        : ["seconds", (text) => text.split(":").reduce((sum, part) => sum * 60 + Number(part), 0), (t) => t / rate, 0.001];
  assert.equal(ruler.name, name);
  assert.ok(ruler.marks.length >= 2, "the ruler has marks");
  ruler.marks.forEach((mark, i) => {
    if (i > 0) assert.ok(mark.x > ruler.marks[i - 1].x);
    const value = read(mark.text);
    assert.ok(Math.abs(value - expected(mark.x / scale)) <= tolerance, `ruler mark ${mark.text} at ${mark.x}`);
  });
}

// The checks every page passes, against the session `vmtx dump` printed.
function checkPage(shown, session) {
  const byIndex = (a, b) => a.index - b.index;
  const tracks = session.tracks.filter((track) => !track.metronome).sort(byIndex).map((track) => ({ track, video: false }))
    .concat([...session.videoTracks].sort(byIndex).map((track) => ({ track, video: true })))
    .concat(session.tracks.filter((track) => track.metronome).map((track) => ({ track, video: false })));
  assert.equal(shown.title, session.name);
  assert.deepEqual(shown.lanes.map((lane) => lane.trackId), tracks.map(({ track }) => track.id), "lanes in track order");
  const scale = shown.scale;
  assert.ok(scale > 0);
  checkRuler(shown.ruler, session, scale);

  near(shown.playHead, session.currentTime * scale, "play-head");
  if (session.selection.duration > 0) {
    near(shown.selection[0], session.selection.start * scale, "selection start");
    near(shown.selection[1], Math.max(2, session.selection.duration * scale), "selection length (its edges at least)");
  }

  const files = new Map(session.files.map((file) => [file.id, file]));
  const missing = (id) => !files.has(id) || !fs.existsSync(files.get(id).path);
  assert.deepEqual(shown.files, session.files.map((file) => ({ id: file.id, missing: missing(file.id), path: file.path })));

  tracks.forEach(({ track, video }, i) => {
    const lane = shown.lanes[i];
    assert.equal(lane.name, track.name);
    assert.equal(lane.clips.length, track.clips.length, `clips of track ${track.id}`);
    const fades = [];
    track.clips.forEach((clip, j) => {
      const box = lane.clips[j];
      const what = `track ${track.id} clip ${clip.id}`;
      assert.equal(box.id, clip.id);
      near(box.left, clip.startPoint * scale, `${what} left`);
      near(box.width, Math.max(1, clip.sourceDuration * scale), `${what} width`);
      assert.equal(box.classes.includes("missing"), missing(clip.fileId), `${what} missing media`);
      for (const flag of ["looped", "offline"]) assert.equal(box.classes.includes(flag), Boolean(clip[flag]), `${what} ${flag}`);
      assert.equal(box.classes.includes("locked"), Boolean(clip.lockedInTime), `${what} locked`);
      assert.ok(box.text.startsWith(clip.name), `${what} name`);
      if (video) return;
      // A fade-in shades from the clip's top left down to its ramp, over its
      // length from the clip's start; a fade-out the mirror, up to its end.
      const length = (fade) => fade ? Math.min(fade.endPoint - fade.startPoint, clip.sourceDuration) : 0;
      const end = clip.startPoint + clip.sourceDuration;
      if (length(clip.fadeIn) > 0) fades.push(["in", clip.startPoint * scale, (clip.startPoint + length(clip.fadeIn)) * scale]);
      if (length(clip.fadeOut) > 0) fades.push(["out", (end - length(clip.fadeOut)) * scale, end * scale]);
    });
    const drawn = subpaths(lane.fades);
    assert.equal(drawn.length, fades.length, `fades of track ${track.id}`);
    drawn.forEach((triangle, k) => {
      const [kind, a, b] = fades[k];
      const [p, q, r] = triangle;
      near(p[0], a, "fade start");
      near(kind === "in" ? q[0] : r[0], kind === "in" ? a : b, "fade corner");
      near(kind === "in" ? r[0] : q[0], b, "fade end");
      assert.ok(kind === "in" ? q[1] > r[1] : q[1] > p[1], `fade-${kind} ramp`);
    });
    // Each pair of cross-fade partners on the track that overlap: one cross over the overlap.
    const overlaps = new Map();
    for (const clip of track.clips) {
      for (const id of [clip.crossFadeHeadClipId, clip.crossFadeTailClipId]) {
        const partner = track.clips.find((other) => other.id === id && other !== clip);
        if (!partner) continue;
        const a = Math.max(clip.startPoint, partner.startPoint), b = Math.min(clip.startPoint + clip.sourceDuration, partner.startPoint + partner.sourceDuration);
        if (b > a) overlaps.set([clip.id, id].sort().join(":"), [a * scale, b * scale]);
      }
    }
    const crosses = subpaths(lane.crossFades);
    assert.equal(crosses.length, overlaps.size * 2, `cross-fades of track ${track.id}`);
    [...overlaps.values()].forEach(([a, b], k) => {
      const [down, up] = [crosses[2 * k], crosses[2 * k + 1]];
      near(down[0][0], a, "cross-fade start");
      near(down[1][0], b, "cross-fade end");
      near(up[0][0], a, "cross-fade start");
      near(up[1][0], b, "cross-fade end");
      assert.ok(down[1][1] > down[0][1] && up[1][1] < up[0][1], "cross-fade lines cross");
    });
  });

  // Automation: a lane for each automated parameter, its points where its keyframes are.
  for (const { track, video } of tracks) {
    if (video) continue;
    const rows = shown.automation.filter((row) => row.trackId === track.id);
    assert.deepEqual(rows.map((row) => row.place).sort(), automatedParameters(track, "", []).sort(), `automation of track ${track.id}`);
    for (const row of rows) {
      const [place, parameter] = row.place.split("#");
      const list = at(track, place).automation.find((a) => a.parameter === Number(parameter));
      const keyframes = list.keyframes.filter((k) => typeof k.value === "number").sort((a, b) => a.sampleOffset - b.sampleOffset);
      const points = subpaths(row.points).map(([corner]) => [corner[0] + 2.5, corner[1] + 2.5]);
      assert.equal(points.length, keyframes.length, row.place);
      keyframes.forEach((keyframe, k) => near(points[k][0], keyframe.sampleOffset * scale, `${row.place} keyframe ${k}`));
      // Higher values lie higher; a hold keeps its value up to the next keyframe.
      for (let k = 1; k < keyframes.length; ++k) {
        const order = Math.sign(keyframes[k].value - keyframes[k - 1].value);
        assert.equal(Math.sign(points[k - 1][1] - points[k][1]), order, `${row.place} values ${k}`);
      }
      const curve = subpaths(row.curve)[0].slice(1, -1);
      let v = 0;
      keyframes.forEach((keyframe, k) => {
        if (k > 0 && keyframes[k - 1].hold) {
          near(curve[v][0], points[k][0], `${row.place} hold step x`);
          near(curve[v][1], points[k - 1][1], `${row.place} hold step y`);
          ++v;
        }
        near(curve[v][0], points[k][0], `${row.place} curve x`);
        near(curve[v][1], points[k][1], `${row.place} curve y`);
        ++v;
      });
      assert.equal(v, curve.length, `${row.place} curve vertices`);
    }
  }

  // The mixer: each track's output, each send with its target and pre/post,
  // each rack slot with its name, bypass and power.
  const audioSide = tracks.filter(({ video }) => !video).map(({ track }) => track);
  assert.deepEqual(shown.mixer.map((row) => row.trackId), audioSide.map((track) => track.id));
  audioSide.forEach((track, i) => {
    const sends = track.sendList ? track.sendList.slots : [];
    assert.equal(shown.mixer[i].sends.length, sends.length, `sends of track ${track.id}`);
    sends.forEach((slot, k) => {
      const send = shown.mixer[i].sends[k];
      assert.equal(send.outputId, slot.outputId);
      assert.match(send.text, slot.preFader ? /\(pre\b/ : /\(post\b/);
      const destination = audioSide.find((t) => t.id === slot.outputId);
      if (destination) assert.ok(send.text.includes(destination.name), `send to ${destination.name}`);
    });
    const shownOutput = shown.mixer[i].output;
    const outputTrack = audioSide.find((t) => t.id === track.outputTrackId);
    const port = session.outputPorts.find((p) => p.id === track.hardwareOutputId);
    if (track.outputTrackId >= 0) {
      assert.ok(shownOutput.startsWith(`track ${track.outputTrackId} `) && (!outputTrack || shownOutput.endsWith(outputTrack.name)), `output of track ${track.id}`);
    } else if (track.hardwareOutputId >= 0) {
      assert.ok(shownOutput.startsWith(`output ${track.hardwareOutputId}`) && (!port || shownOutput.endsWith(port.name)), `output of track ${track.id}`);
    }
    const rack = track.effectsRack ? track.effectsRack.slots : [];
    assert.equal(shown.mixer[i].effects.length, rack.length, `effects of track ${track.id}`);
    rack.forEach((slot, k) => {
      const { off, text } = shown.mixer[i].effects[k];
      const what = `track ${track.id} slot ${slot.slotIndex}`;
      assert.ok(text.startsWith(`${slot.slotIndex}: ${slot.component ? slot.component.name : ""}`), what);
      assert.equal(off, slot.bypassed, `${what} bypassed`);
      assert.equal(text.includes("bypassed"), slot.bypassed, `${what} bypassed`);
      if (slot.component) assert.equal(text.includes("unpowered"), !slot.component.powered, `${what} power`);
    });
  });
}

async function zoomIn(page, how) {
  const before = await page.evaluate(() => Number(document.getElementById("timeline").dataset.pixelsPerSample));
  if (how === "key") {
    await page.locator("#arrangement").focus();
    await page.keyboard.press("+");
  } else {
    await page.locator("#arrangement").hover();
    await page.keyboard.down("Control");
    await page.mouse.wheel(0, -200);
    await page.keyboard.up("Control");
    await page.waitForFunction((b) => Number(document.getElementById("timeline").dataset.pixelsPerSample) !== b, before);
  }
  const after = await page.evaluate(() => Number(document.getElementById("timeline").dataset.pixelsPerSample));
  return after / before;
}

async function main() {
  fs.mkdirSync(work, { recursive: true });
  const sample = path.join(work, "sample.vmtx");
  const generated = path.join(work, "generated.vmtx");
  const markup = path.join(work, "markup.vmtx");
  const arrangement = path.join(work, "arrangement.vmtx");
  const found = path.join(work, "found & <1>.wav");
  run("sample", sample);
  run("generate", generated, "1");
  fs.writeFileSync(markup, markupSession);
  fs.writeFileSync(found, "");
  fs.writeFileSync(arrangement, arrangementSession(found));
  const pages = [];
  for (const [name, document] of [["sample", sample], ["example", example], ["generated", generated], ["markup", markup], ["arrangement", arrangement]]) {
    const page = path.join(work, `${name}.html`);
    if (name === "sample") run("view", document); else run("view", document, "-o", page);
    pages.push({ name, page, session: JSON.parse(run("dump", document)) });
  }
  assert.ok(fs.existsSync(path.join(work, "sample.html")), "the page beside the document by default");

  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "vmtx-chromium-"));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: chromiumPath(),
    headless: true,
    chromiumSandbox: process.getuid?.() !== 0,
    args: ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking", "--disable-component-update", "--disable-sync"],
    viewport: { width: 1400, height: 1000 },
  });
  let failures = 0, passes = 0;
  const check = async (what, body) => {
    try {
      await body();
      ++passes;
      console.log(`ok ${what}`);
    } catch (error) {
      ++failures;
      console.log(`FAILED ${what}\n${error.stack}`);
    }
  };
  try {
    for (const { name, page: file, session } of pages) {
      await check(`${name} page`, async () => {
        const { page, errors, milliseconds } = await open(context, file);
        console.log(`${name}: ${fs.statSync(file).size} bytes, rendered in ${milliseconds} ms`);
        checkPage(await page.evaluate(readPage), session);
        for (const how of ["key", "wheel"]) {
          const ratio = await zoomIn(page, how);
          assert.ok(ratio > 1.05, `zoom by ${how} changes the scale (${ratio})`);
          checkPage(await page.evaluate(readPage), session);
        }
        if (name === "sample") {
          const clip = session.tracks.find((track) => track.clips.length).clips[0];
          await page.locator(`svg.clip[data-clip-id="${clip.id}"] rect`).first().hover();
          await page.screenshot({ path: path.join(work, "sample.png"), fullPage: true });
        }
        if (name === "markup") {
          assert.equal(await page.evaluate(() => window.injected), undefined);
          assert.equal(await page.evaluate(() => document.querySelectorAll("script, img").length), 2);
          assert.equal(await page.evaluate(() => document.title), `${session.name} — vmtx view`);
        }
        assert.deepEqual(errors, [], "console errors");
        await page.close();
      });
    }
    await check("scroll by keys and by dragging", async () => {
      const { page, errors } = await open(context, pages[0].page);
      const left = () => page.evaluate(() => document.getElementById("arrangement").scrollLeft);
      await zoomIn(page, "key");
      await zoomIn(page, "key");
      assert.equal(await left(), 0);
      await page.keyboard.press("ArrowRight");
      const stepped = await left();
      assert.ok(stepped > 0, "the right arrow scrolls");
      const body = await page.locator(".row.lane svg.body").first().boundingBox();
      await page.mouse.move(body.x + 300, body.y + 2);
      await page.mouse.down();
      await page.mouse.move(body.x + 200, body.y + 2, { steps: 4 });
      await page.mouse.up();
      near(await left(), stepped + 100, "dragging left scrolls right by as much");
      await page.keyboard.press("Home");
      assert.equal(await left(), 0);
      assert.deepEqual(errors, []);
      await page.close();
    });
    await check("hover card and clip group", async () => {
      const { page, errors } = await open(context, pages[0].page);
      const group = pages[0].session.clipGroups.find((g) => g.items.length > 1);
      const [first, second] = group.items;
      await page.locator(`.row.lane[data-track-id="${first.trackId}"] svg.clip[data-clip-id="${first.clipId}"] rect`).hover();
      const card = await page.locator("#card").textContent();
      const clip = pages[0].session.tracks.find((t) => t.id === first.trackId).clips.find((c) => c.id === first.clipId);
      for (const value of ["sourceInPoint", "fadeIn.endPoint", "stretch.ratio", "takes[1]"]) {
        assert.ok(card.includes(value + JSON.stringify(at(clip, value))), `card shows ${value}`);
      }
      assert.ok(card.includes(group.name));
      const member = page.locator(`.row.lane[data-track-id="${second.trackId}"] svg.clip[data-clip-id="${second.clipId}"]`);
      assert.ok((await member.getAttribute("class")).includes("in-group"), "the group's other member is highlighted");
      assert.deepEqual(errors, []);
      await page.close();
    });
  } finally {
    await context.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
  console.log(`${passes} passed, ${failures} failed`);
  process.exitCode = failures ? 1 : 0;
}

main().catch((error) => { console.error(error); process.exitCode = 1; });
