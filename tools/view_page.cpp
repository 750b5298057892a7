// The page of vmtx view around its data: markup and style before it, the
// script that draws the session after it. The script builds every element
// with textContent and attributes, so names and paths stay text.
#include "tools/view.h"

namespace vspl::tool {

// The page is cut where its data goes: this half ends inside an open script element of type
// application/json, which a browser keeps as text and doesn't run, and the other half begins by
// closing it. WriteViewPage must therefore put the JSON directly between them, with each "<"
// escaped. The element ids here are the ones the drawing script looks up. The sizes --head, --lane
// and --auto (230, 64 and 30 px) are repeated there as headWidth, laneHeight and autoHeight, so
// change them in pairs, or the clips, curves, selection and playhead stop lining up with their
// rows.
const std::string_view kViewPageHead = R"page(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<link rel="icon" href="data:,">
<title>vmtx view</title>
<style>
:root { --head: 230px; --lane: 64px; --auto: 30px; font: 13px/1.35 "DejaVu Sans", "Liberation Sans", sans-serif; color: #e8e8ea; background: #1d1f24; }
body { margin: 0; }
header { padding: 12px 16px 6px; }
h1 { font-size: 18px; margin: 0 0 6px; white-space: pre-wrap; }
h2 { font-size: 14px; margin: 14px 16px 6px; }
dl.facts { display: flex; flex-wrap: wrap; gap: 4px 18px; margin: 0; }
dl.facts div { display: flex; gap: 6px; }
dt { color: #9aa0aa; }
dd { margin: 0; }
details { margin-top: 6px; }
summary { cursor: pointer; color: #b9bec7; }
ul.files { list-style: none; margin: 4px 0 0; padding: 0; font-size: 12px; max-height: 14em; overflow: auto; }
ul.files li { white-space: pre-wrap; }
ul.files .state { display: inline-block; min-width: 58px; font-weight: bold; color: #7fc98b; }
ul.files li.missing .state { color: #ff6b6b; }
.toolbar { display: flex; gap: 6px; align-items: center; padding: 4px 16px; }
.toolbar button { background: #30343c; color: inherit; border: 1px solid #4a4f59; border-radius: 3px; padding: 2px 9px; cursor: pointer; }
.toolbar .hint { color: #9aa0aa; margin-left: 12px; }
#arrangement { position: relative; overflow: auto; max-height: 72vh; border-top: 1px solid #3a3e46; border-bottom: 1px solid #3a3e46; outline: none; cursor: grab; }
#arrangement.dragging { cursor: grabbing; user-select: none; }
#timeline { position: relative; }
.row { display: flex; border-bottom: 1px solid #2c2f36; }
.row > .head { position: sticky; left: 0; z-index: 2; flex: none; box-sizing: border-box; width: var(--head); padding: 4px 8px; background: #262930; border-right: 1px solid #3a3e46; overflow: hidden; white-space: pre; text-overflow: ellipsis; }
.row > .body { flex: none; display: block; }
.ruler { position: sticky; top: 0; z-index: 3; background: #262930; }
.ruler .body { height: 24px; }
.ruler text { fill: #b9bec7; font-size: 11px; }
.ruler line { stroke: #5a606b; }
.lane .head { height: var(--lane); border-left: 6px solid var(--hue); }
.lane .body { height: var(--lane); }
.lane .name { font-weight: bold; max-height: 2.7em; overflow: hidden; text-overflow: ellipsis; }
.lane .kind { color: #9aa0aa; }
.badge { display: inline-block; font-size: 10px; padding: 0 4px; margin-right: 3px; border-radius: 2px; background: #3a3e46; color: #9aa0aa; }
.badge.on { color: #111; }
.badge.mute.on { background: #f2c94c; }
.badge.solo.on { background: #56ccf2; }
svg.clip rect { stroke: rgba(0, 0, 0, 0.55); }
svg.clip text { fill: #111; font-size: 11px; pointer-events: none; }
svg.clip text.flags { font-size: 10px; fill: #222; }
svg.clip.offline rect { fill-opacity: 0.45; stroke-dasharray: 3 2; }
svg.clip.missing rect { stroke: #ff3b3b; stroke-width: 3; stroke-dasharray: 6 3; }
svg.clip.selected rect { stroke: #fff; stroke-width: 2; }
svg.clip.in-group rect { stroke: #fff200; stroke-width: 4; stroke-dasharray: none; }
path.fades { fill: rgba(0, 0, 0, 0.35); stroke: #fff; stroke-width: 1; }
path.xfades { fill: none; stroke: #ffb347; stroke-width: 1.5; }
.automation .head { height: var(--auto); padding-left: 22px; color: #b9bec7; font-size: 12px; }
.automation .body { height: var(--auto); background: #22252b; }
path.curve { fill: none; stroke: #f2994a; stroke-width: 1.5; }
path.points { fill: #f2994a; }
#selection { position: absolute; box-sizing: border-box; top: 0; bottom: 0; background: rgba(86, 204, 242, 0.16); border-left: 1px solid #56ccf2; border-right: 1px solid #56ccf2; pointer-events: none; z-index: 1; }
#playhead { position: absolute; top: 0; bottom: 0; width: 0; border-left: 2px solid #ff5a5a; pointer-events: none; z-index: 1; }
#mixer { margin: 0 16px 24px; border-collapse: collapse; font-size: 12px; }
#mixer th, #mixer td { border: 1px solid #3a3e46; padding: 3px 6px; text-align: left; vertical-align: top; white-space: pre-wrap; }
#mixer th { background: #262930; }
#mixer ul { margin: 0; padding-left: 14px; }
#mixer .off { color: #8a8f98; text-decoration: line-through; }
meter { width: 70px; vertical-align: middle; }
#card { position: fixed; z-index: 10; width: 440px; max-height: 45vh; overflow: auto; background: #111317; border: 1px solid #5a606b; border-radius: 4px; padding: 6px 8px; font-size: 11px; pointer-events: none; box-shadow: 0 4px 14px rgba(0, 0, 0, 0.5); }
#card h3 { margin: 0 0 4px; font-size: 12px; white-space: pre-wrap; }
#card table { border-collapse: collapse; table-layout: fixed; width: 100%; }
#card td { padding: 0 6px 0 0; white-space: pre-wrap; overflow-wrap: anywhere; vertical-align: top; }
#card td:first-child { width: 62%; color: #9aa0aa; }
</style>
</head>
<body>
<noscript>This page draws the session with JavaScript.</noscript>
<header id="header"></header>
<div class="toolbar"><button id="zoom-in" title="zoom in (+)">+</button><button id="zoom-out" title="zoom out (-)">&minus;</button><button id="zoom-fit" title="fit (0)">fit</button><span id="scale"></span><span class="hint">Ctrl+wheel or +/&minus; zoom, drag or arrows scroll, hover a clip for its values</span></div>
<div id="arrangement" tabindex="0"><div id="timeline"></div></div>
<h2>Mixer</h2>
<table id="mixer"></table>
<div id="card" hidden></div>
<script type="application/json" id="vmtx-data">)page";

// The closing tag must come first, since it ends the data element that the script then parses.
// Order matters at the end: buildRows makes the rows, ruler, selection and playhead that draw()
// resizes, and fitScale needs the time axis end. Zoom stays between the fitting scale and 1 px a
// sample, or less where the drawing would pass 4e6 px: if the latest item ends at 28,800,000
// samples, end is 29,376,000 and the limit about 0.136. The ruler holds marks for the visible span
// only, so scrolling redraws it. Hover finds clips by lane and clip index, so neither array may be
// reordered after drawing.
const std::string_view kViewPageTail = R"page(</script>
<script>
"use strict";
(() => {
const data = JSON.parse(document.getElementById("vmtx-data").textContent);
const session = data.session;
const summary = data.summary;
const SVG = "http://www.w3.org/2000/svg";
const rate = session.sampleRate > 0 ? session.sampleRate : 1;
const headWidth = 230, laneHeight = 64, autoHeight = 30, maxWidth = 4e6;

function element(tag, attributes = {}, text) {
  const node = document.createElement(tag);
  for (const [name, value] of Object.entries(attributes)) node.setAttribute(name, value);
  if (text !== undefined) node.textContent = text;
  return node;
}
function vector(tag, attributes = {}, text) {
  const node = document.createElementNS(SVG, tag);
  for (const [name, value] of Object.entries(attributes)) node.setAttribute(name, value);
  if (text !== undefined) node.textContent = text;
  return node;
}
const isHue = (hue) => typeof hue === "number" && hue >= 0;
const colour = (hue, light = 58) => isHue(hue) ? `hsl(${((hue % 1) * 360).toFixed(1)} 55% ${light}%)` : `hsl(220 6% ${light}%)`;
const fixed = (value) => Math.round(value * 100) / 100;

// Time in the session's format.
const format = session.timeFormat;
const tempo = session.tempo;
const frameRate = format.timeCodeFrameRate > 0 ? format.timeCodeFrameRate : format.customFrameRate > 0 ? format.customFrameRate : 30;
const timeCode = format.code === "timeFormatTimeCode";
const bars = format.code === "timeFormatBarsAndBeats" && tempo.beatsPerMinute > 0 && tempo.beatsPerBar > 0;
const formatName = format.code === "timeFormatSamples" ? "samples" : timeCode ? `time code, ${frameRate} fps${format.ntsc ? " NTSC" : ""}${format.dropFrame ? " drop frame" : ""}`
  : bars ? "bars and beats" : "seconds";
const two = (n) => String(n).padStart(2, "0");
function clock(seconds, digits) {
  const sign = seconds < 0 ? "-" : "";
  seconds = Math.abs(seconds);
  const h = Math.floor(seconds / 3600), m = Math.floor(seconds / 60) % 60, s = seconds - Math.floor(seconds / 60) * 60;
  const rest = s.toFixed(digits).padStart(digits ? digits + 3 : 2, "0");
  return sign + (h ? `${h}:${two(m)}` : `${m}`) + ":" + rest;
}
function timeText(samples, step) {
  const seconds = samples / rate;
  if (format.code === "timeFormatSamples") return String(Math.round(samples));
  if (timeCode) {
    const frames = Math.round(Math.abs(seconds) * frameRate * (format.ntsc ? 1000 / 1001 : 1));
    const f = frames % frameRate, whole = Math.floor(frames / frameRate);
    return `${seconds < 0 ? "-" : ""}${two(Math.floor(whole / 3600))}:${two(Math.floor(whole / 60) % 60)}:${two(whole % 60)}${format.dropFrame ? ";" : ":"}${two(f)}`;
  }
  if (bars) {
    const beats = Math.round(seconds * tempo.beatsPerMinute / 60 * 1000) / 1000;
    return `${Math.floor(beats / tempo.beatsPerBar) + 1}.${Math.floor(beats % tempo.beatsPerBar) + 1}`;
  }
  const digits = step === undefined ? 3 : Math.max(0, Math.min(3, Math.ceil(-Math.log10(step / rate))));
  return clock(seconds, digits);
}
// Ruler steps in samples, the smallest of which leaves room for a label.
function rulerSteps() {
  if (format.code === "timeFormatSamples") return [1, 2, 5].flatMap((k) => [0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10].map((e) => k * 10 ** e));
  if (bars) {
    const beat = rate * 60 / tempo.beatsPerMinute;
    return [1, 2, 4, 8, 16, 32, 64, 128, 256].map((n) => n * beat * tempo.beatsPerBar).concat([beat]);
  }
  // NTSC time code runs 1000/1001 slower than the clock: steps of whole time code.
  const seconds = timeCode ? [1 / frameRate, 5 / frameRate] : [0.001, 0.005, 0.01, 0.05, 0.1, 0.5];
  const slower = timeCode && format.ntsc ? 1001 / 1000 : 1;
  return seconds.concat([1, 2, 5, 10, 15, 30, 60, 120, 300, 600, 900, 1800, 3600, 7200]).map((s) => s * rate * slower);
}

// Lanes in track order: audio, bus and master tracks, video tracks, the metronome.
const kinds = { audioTrack: "audio", busTrack: "bus", masterTrack: "master", metronomeTrack: "metronome" };
const byIndex = (a, b) => a.index - b.index;
const lanes = [];
for (const track of session.tracks.filter((t) => !t.metronome).sort(byIndex)) lanes.push({ track, kind: kinds[track.kind] || `kind ${track.kind}`, video: false });
for (const track of [...session.videoTracks].sort(byIndex)) lanes.push({ track, kind: "video", video: true });
for (const track of session.tracks.filter((t) => t.metronome)) lanes.push({ track, kind: "metronome", video: false });

const files = new Map(session.files.map((file) => [file.id, file]));
const missingFiles = new Set(summary.files.filter((file) => file.missing).map((file) => file.id));
const mediaMissing = (clip) => !files.has(clip.fileId) || missingFiles.has(clip.fileId);
const parameterOf = (component, index) => (component.parameters.find((p) => p.index === index) || {}).value;
const tracksById = new Map(lanes.filter((lane) => !lane.video).map((lane) => [lane.track.id, lane.track]));
const outputPorts = new Map(session.outputPorts.map((port) => [port.id, port.name]));
function target(trackId, portId) {
  if (trackId >= 0) return tracksById.has(trackId) ? `track ${trackId} ${tracksById.get(trackId).name}` : `track ${trackId} (none such)`;
  if (portId >= 0) return outputPorts.has(portId) ? `output ${portId} ${outputPorts.get(portId)}` : `output ${portId}`;
  return "none";
}

// A send's output id names a track or else an output port.
const destination = (id) => tracksById.has(id) ? target(id, -1) : outputPorts.has(id) ? target(-1, id) : `destination ${id}`;

// A lane for each parameter that has keyframes, in the track's components;
// each names the component by its place in the track's values.
function automationOf(track) {
  const components = [["Fader", track.fader, "fader"], ["Mute", track.mute, "mute"], ["Pan", track.pan, "pan"], ["EQ", track.eq, "eq"]];
  const rack = track.effectsRack;
  if (rack) {
    components.push(["Rack mix", rack.mix, "effectsRack.mix"], ["Rack in", rack.input, "effectsRack.input"], ["Rack out", rack.output, "effectsRack.output"]);
    rack.slots.forEach((slot, i) => components.push([`Slot ${slot.slotIndex}`, slot.component, `effectsRack.slots[${i}].component`]));
  }
  (track.sendList || { slots: [] }).slots.forEach((slot, i) => {
    components.push([`Send ${slot.slotIndex}`, slot.sendComponent, `sendList.slots[${i}].sendComponent`],
      [`Send ${slot.slotIndex} pan`, slot.panComponent, `sendList.slots[${i}].panComponent`]);
  });
  const result = [];
  for (const [label, component, path] of components) {
    if (!component) continue;
    for (const list of component.automation) {
      const parameter = component.parameters.find((p) => p.index === list.parameter);
      const keyframes = list.keyframes.filter((k) => typeof k.value === "number").sort((a, b) => a.sampleOffset - b.sampleOffset);
      const owner = !component.name || component.name.toLowerCase() === label.toLowerCase() ? label : `${label} ${component.name}`;
      if (keyframes.length) result.push({ label: `${owner}: ${parameter ? parameter.name : "parameter " + list.parameter}`, keyframes, path, parameter: list.parameter });
    }
  }
  return result;
}
for (const lane of lanes) lane.automation = lane.video ? [] : automationOf(lane.track);

// The time axis: everything placed on it fits.
let end = Math.max(session.duration, session.currentTime, session.selection.start + session.selection.duration);
for (const lane of lanes) {
  for (const clip of lane.track.clips) end = Math.max(end, clip.startPoint + clip.sourceDuration);
  for (const automation of lane.automation) end = Math.max(end, automation.keyframes[automation.keyframes.length - 1].sampleOffset);
}
end = end > 0 ? end * 1.02 : rate * 10;
let scale = 1;  // pixels a sample
const arrangement = document.getElementById("arrangement");
const timeline = document.getElementById("timeline");
const fitScale = () => Math.max(arrangement.clientWidth - headWidth - 2, 100) / end;
const limits = () => [fitScale(), Math.max(fitScale(), Math.min(1, maxWidth / end))];
const x = (samples) => fixed(samples * scale);

function badge(kind, on, text) { return element("span", { class: `badge ${kind}${on ? " on" : ""}` }, text); }
const muted = (track) => track.mute ? (parameterOf(track.mute, 0) || 0) >= 0.5 : false;

function drawHeader() {
  const header = document.getElementById("header");
  document.title = `${session.name} — vmtx view`;
  header.append(element("h1", {}, session.name));
  const facts = element("dl", { class: "facts" });
  const seconds = session.duration / rate;
  const add = (name, value) => { const item = element("div"); item.append(element("dt", {}, name), element("dd", {}, value)); facts.append(item); };
  add("sample rate", `${session.sampleRate} Hz`);
  add("layout", summary.channels);
  add("bit depth", String(session.bitDepth));
  add("duration", `${timeText(session.duration)} (${clock(seconds, 3)}, ${session.duration} samples)`);
  add("tempo", `${tempo.beatsPerMinute} bpm, ${tempo.beatsPerBar}/${tempo.noteLength || 4}`);
  add("time format", formatName);
  add("tracks", String(lanes.length));
  add("clips", String(lanes.reduce((n, lane) => n + lane.track.clips.length, 0)));
  header.append(facts);
  const media = element("details");
  media.open = session.files.length <= 12;
  media.append(element("summary", {}, `media files: ${session.files.length - missingFiles.size} found, ${missingFiles.size} missing`));
  const list = element("ul", { class: "files" });
  for (const file of session.files) {
    const item = element("li", { class: missingFiles.has(file.id) ? "missing" : "found" });
    item.dataset.fileId = file.id;
    item.append(element("span", { class: "state" }, missingFiles.has(file.id) ? "missing" : "found"), `file ${file.id} `, element("span", { class: "path" }, file.path));
    list.append(item);
  }
  media.append(list);
  header.append(media);
}

// Rows are built once; their drawings are redone at each scale.
const rows = [];
const clipBoxes = new Map();  // "trackId:clipId" -> box of an audio-side clip, for clip groups
let ruler, selectionBox, playHead;
function buildRows() {
  ruler = element("div", { class: "row ruler" });
  ruler.append(element("div", { class: "head" }, formatName), vector("svg", { class: "body" }));
  timeline.append(ruler);
  lanes.forEach((lane, laneIndex) => {
    const track = lane.track;
    const row = element("div", { class: `row lane ${lane.kind}` });
    row.dataset.trackId = track.id;
    row.dataset.kind = lane.kind;
    row.dataset.lane = laneIndex;
    const head = element("div", { class: "head", style: `--hue: ${colour(track.hue)}` });
    const kind = element("div", { class: "kind" });
    if (!lane.video) kind.append(badge("mute", muted(track), "M"), badge("solo", track.solo, "S"));
    kind.append(`${lane.kind} ${track.id}`);
    head.append(kind, element("div", { class: "name" }, track.name));
    row.append(head, vector("svg", { class: "body" }));
    timeline.append(row);
    rows.push({ row, draw: (body) => drawLane(lane, laneIndex, body) });
    for (const automation of lane.automation) {
      const autoRow = element("div", { class: "row automation" });
      autoRow.dataset.trackId = track.id;
      autoRow.dataset.component = automation.path;
      autoRow.dataset.parameter = automation.parameter;
      autoRow.append(element("div", { class: "head" }, automation.label), vector("svg", { class: "body" }));
      timeline.append(autoRow);
      rows.push({ row: autoRow, draw: (body) => drawAutomation(automation, body) });
    }
  });
  selectionBox = element("div", { id: "selection" });
  playHead = element("div", { id: "playhead" });
  timeline.append(selectionBox, playHead);
}

function drawLane(lane, laneIndex, body) {
  const top = 4, bottom = laneHeight - 4;
  const boxes = [];
  let fades = "", crossFades = "";
  const clipsById = new Map(lane.track.clips.map((clip) => [clip.id, clip]));
  const crossFaded = new Set();
  lane.track.clips.forEach((clip, clipIndex) => {
    const left = x(clip.startPoint), width = Math.max(1, x(clip.sourceDuration));
    const flags = [clip.looped && "looped", clip.lockedInTime && "locked", clip.offline && "offline", mediaMissing(clip) && "missing"].filter(Boolean);
    const box = vector("svg", { class: ["clip", ...flags, clip.selected ? "selected" : ""].join(" ").trim(), x: left, y: top, width, height: bottom - top });
    box.dataset.clipId = clip.id;
    box.dataset.ref = `${laneIndex}:${clipIndex}`;
    box.append(vector("rect", { width: "100%", height: "100%", fill: colour(isHue(clip.hue) ? clip.hue : lane.track.hue) }),
      vector("text", { x: 4, y: 14 }, clip.name));
    const words = flags.map((flag) => flag === "looped" ? "↻ looped" : flag === "missing" ? "⚠ media missing" : flag);
    if (words.length) box.append(vector("text", { class: "flags", x: 4, y: 28 }, words.join(" · ")));
    boxes.push(box);
    if (lane.video) return;
    clipBoxes.set(`${lane.track.id}:${clip.id}`, box);
    // A fade is a ramp of its length (end point less start point) at its end
    // of the clip, the attenuated side shaded; it is cut at the clip's length.
    const length = (fade) => fade ? Math.min(fade.endPoint - fade.startPoint, Math.max(clip.sourceDuration, 0)) : 0;
    const fadeIn = length(clip.fadeIn), fadeOut = length(clip.fadeOut);
    if (fadeIn > 0) {
      const b = x(clip.startPoint + fadeIn);
      fades += `M${left} ${top}L${left} ${bottom}L${b} ${top}Z`;
    }
    if (fadeOut > 0) {
      const clipEnd = clip.startPoint + clip.sourceDuration, a = x(clipEnd - fadeOut), b = x(clipEnd);
      fades += `M${a} ${top}L${b} ${bottom}L${b} ${top}Z`;
    }
    // A cross-fade with a partner (head or tail) on the same track: a cross
    // over their overlap, drawn once for the pair.
    for (const partner of [clipsById.get(clip.crossFadeHeadClipId), clipsById.get(clip.crossFadeTailClipId)]) {
      if (!partner || partner === clip) continue;
      const pair = [clip.id, partner.id].sort((p, q) => p - q).join(":");
      if (crossFaded.has(pair)) continue;
      crossFaded.add(pair);
      const a = Math.max(clip.startPoint, partner.startPoint), b = Math.min(clip.startPoint + clip.sourceDuration, partner.startPoint + partner.sourceDuration);
      if (b > a) crossFades += `M${x(a)} ${top}L${x(b)} ${bottom}M${x(a)} ${bottom}L${x(b)} ${top}`;
    }
  });
  body.replaceChildren(...boxes, vector("path", { class: "fades", d: fades }), vector("path", { class: "xfades", d: crossFades }));
}

function drawAutomation(automation, body) {
  const keyframes = automation.keyframes;
  const values = keyframes.map((k) => k.value);
  const low = Math.min(0, ...values), high = Math.max(1, ...values);
  const y = (value) => fixed(4 + (1 - (value - low) / (high - low)) * (autoHeight - 8));
  // Before the first keyframe and after the last the value holds; a hold
  // keyframe keeps its value up to the next one, any other ramps to it.
  let d = `M0 ${y(keyframes[0].value)}`, points = "";
  keyframes.forEach((keyframe, i) => {
    const px = x(keyframe.sampleOffset), py = y(keyframe.value);
    if (i > 0 && keyframes[i - 1].hold) d += `L${px} ${y(keyframes[i - 1].value)}`;
    d += `L${px} ${py}`;
    points += `M${fixed(px - 2.5)} ${fixed(py - 2.5)}h5v5h-5Z`;
  });
  d += `L${x(end)} ${y(keyframes[keyframes.length - 1].value)}`;
  body.replaceChildren(vector("path", { class: "curve", d }), vector("path", { class: "points", d: points }));
}

function drawRuler() {
  const body = ruler.lastChild;
  const step = rulerSteps().sort((a, b) => a - b).find((s) => s * scale >= 90) || end;
  const from = Math.max(0, Math.floor((arrangement.scrollLeft - headWidth) / scale / step) * step);
  const to = (arrangement.scrollLeft + arrangement.clientWidth) / scale;
  const marks = [];
  for (let t = from; t <= to && t <= end; t += step) {
    marks.push(vector("line", { x1: x(t), x2: x(t), y1: 14, y2: 24 }), vector("text", { x: x(t) + 3, y: 12 }, timeText(t, step)));
  }
  body.replaceChildren(...marks);
}

function draw() {
  const width = Math.ceil(end * scale);
  timeline.style.width = `${headWidth + width}px`;
  timeline.dataset.pixelsPerSample = scale;
  for (const { row, draw } of rows) {
    const body = row.lastChild;
    body.setAttribute("width", width);
    draw(body);
  }
  ruler.lastChild.setAttribute("width", width);
  drawRuler();
  selectionBox.style.left = `${headWidth + x(session.selection.start)}px`;
  selectionBox.style.width = `${x(session.selection.duration)}px`;
  selectionBox.hidden = session.selection.duration <= 0;
  playHead.style.left = `${headWidth + x(session.currentTime)}px`;
  const seconds = 1 / scale / rate;
  document.getElementById("scale").textContent = `1 px = ${seconds >= 1 ? seconds.toFixed(2) + " s" : (seconds * 1000).toFixed(2) + " ms"}`;
}

// Zooms keeping the time under `anchor` (a client x) in place.
function zoomTo(next, anchor = arrangement.getBoundingClientRect().left + headWidth) {
  const [low, high] = limits();
  next = Math.min(high, Math.max(low, next));
  const offset = anchor - arrangement.getBoundingClientRect().left - headWidth;
  const time = (arrangement.scrollLeft + offset) / scale;
  scale = next;
  draw();
  arrangement.scrollLeft = time * scale - offset;
  drawRuler();
}

function drawMixer() {
  const table = document.getElementById("mixer");
  const head = element("tr");
  for (const name of ["track", "fader", "pan", "mute", "solo", "output", "sends", "effects"]) head.append(element("th", {}, name));
  table.append(head);
  for (const lane of lanes) {
    if (lane.video) continue;
    const track = lane.track;
    const row = element("tr");
    row.dataset.trackId = track.id;
    const cell = (...content) => { const td = element("td"); td.append(...content); row.append(td); return td; };
    cell(`${lane.kind} ${track.id} `, element("b", {}, track.name));
    const fader = track.fader ? parameterOf(track.fader, 0) : undefined;
    if (typeof fader === "number") cell(element("meter", { min: 0, max: 1, value: fader }), ` ${fader}`); else cell("—");
    const pan = track.pan ? parameterOf(track.pan, 0) : undefined;
    cell(typeof pan === "number" ? String(pan) : "—");
    cell(badge("mute", muted(track), "M"));
    cell(badge("solo", track.solo, "S"));
    cell(target(track.outputTrackId, track.hardwareOutputId));
    const sends = element("ul", { class: "sends" });
    for (const slot of (track.sendList || { slots: [] }).slots) {
      const level = slot.sendComponent ? parameterOf(slot.sendComponent, 0) : undefined;
      const item = element("li", {}, `→ ${destination(slot.outputId)} (${slot.preFader ? "pre" : "post"}${typeof level === "number" ? ", " + level : ""})`);
      item.dataset.outputId = slot.outputId;
      sends.append(item);
    }
    cell(sends);
    const effects = element("ul", { class: "effects" });
    for (const slot of (track.effectsRack || { slots: [] }).slots) {
      const component = slot.component;
      const item = element("li", { class: slot.bypassed ? "off" : "" }, `${slot.slotIndex}: ${component ? component.name : "(empty)"}`);
      if (slot.bypassed) item.append(" (bypassed)");
      if (component) item.append(component.powered ? ", powered" : ", unpowered");
      effects.append(item);
    }
    cell(effects);
    table.append(row);
  }
}

// The hover card: every value the host holds for the clip, one a line.
function flatten(value, path, out) {
  if (value !== null && typeof value === "object") {
    const entries = Array.isArray(value) ? value.map((v, i) => [`${path}[${i}]`, v]) : Object.entries(value).map(([k, v]) => [path ? `${path}.${k}` : k, v]);
    if (!entries.length) out.push([path, Array.isArray(value) ? "[]" : "{}"]);
    for (const [key, item] of entries) flatten(item, key, out);
  } else {
    out.push([path, JSON.stringify(value)]);
  }
}
const card = document.getElementById("card");
let highlighted = [];
function showCard(box, event) {
  const [laneIndex, clipIndex] = box.dataset.ref.split(":").map(Number);
  const lane = lanes[laneIndex], clip = lane.track.clips[clipIndex];
  const groups = lane.video ? [] : session.clipGroups.filter((group) => group.items.some((item) => item.trackId === lane.track.id && item.clipId === clip.id));
  highlighted = groups.flatMap((group) => group.items.map((item) => clipBoxes.get(`${item.trackId}:${item.clipId}`))).filter(Boolean);
  for (const member of highlighted) member.classList.add("in-group");
  const values = [];
  flatten(clip, "", values);
  const table = element("table");
  for (const [key, value] of values) {
    const tr = element("tr");
    tr.append(element("td", {}, key), element("td", {}, value));
    table.append(tr);
  }
  card.replaceChildren(element("h3", {}, `${lane.kind} track ${lane.track.id} / clip ${clip.id} ${clip.name}`));
  for (const group of groups) card.append(element("div", { class: "group" }, `clip group ${group.id} ${group.name}: ${group.items.length} clips`));
  if (mediaMissing(clip)) card.append(element("div", {}, files.has(clip.fileId) ? `media missing: ${files.get(clip.fileId).path}` : `no media file ${clip.fileId}`));
  card.append(table);
  card.hidden = false;
  moveCard(event);
}
function moveCard(event) {
  const left = Math.min(event.clientX + 14, window.innerWidth - card.offsetWidth - 4);
  const top = Math.min(event.clientY + 14, window.innerHeight - card.offsetHeight - 4);
  card.style.left = `${Math.max(0, left)}px`;
  card.style.top = `${Math.max(0, top)}px`;
}
function hideCard() {
  card.hidden = true;
  for (const member of highlighted) member.classList.remove("in-group");
  highlighted = [];
}

let shownBox = null;
timeline.addEventListener("mouseover", (event) => {
  const box = event.target.closest("svg.clip");
  if (box === shownBox) return;
  hideCard();
  shownBox = box;
  if (box && !dragging) showCard(box, event);
});
timeline.addEventListener("mousemove", (event) => { if (shownBox) moveCard(event); });
timeline.addEventListener("mouseleave", () => { shownBox = null; hideCard(); });

arrangement.addEventListener("wheel", (event) => {
  if (!event.ctrlKey && !event.metaKey) return;
  event.preventDefault();
  zoomTo(scale * Math.exp(-event.deltaY * 0.002), event.clientX);
}, { passive: false });
let dragging = null;
arrangement.addEventListener("pointerdown", (event) => {
  if (event.button !== 0 || event.target.closest(".head")) return;
  dragging = { x: event.clientX, y: event.clientY, left: arrangement.scrollLeft, top: arrangement.scrollTop };
  arrangement.classList.add("dragging");
  hideCard();
});
window.addEventListener("pointermove", (event) => {
  if (!dragging) return;
  arrangement.scrollLeft = dragging.left - (event.clientX - dragging.x);
  arrangement.scrollTop = dragging.top - (event.clientY - dragging.y);
});
window.addEventListener("pointerup", () => { dragging = null; arrangement.classList.remove("dragging"); });
arrangement.addEventListener("scroll", drawRuler);
document.addEventListener("keydown", (event) => {
  if (event.ctrlKey || event.metaKey || event.altKey) return;
  const page = arrangement.clientWidth - headWidth;
  const keys = {
    "+": () => zoomTo(scale * 1.5), "=": () => zoomTo(scale * 1.5), "-": () => zoomTo(scale / 1.5), "0": () => zoomTo(fitScale()),
    ArrowLeft: () => { arrangement.scrollLeft -= page / 10; }, ArrowRight: () => { arrangement.scrollLeft += page / 10; },
    Home: () => { arrangement.scrollLeft = 0; }, End: () => { arrangement.scrollLeft = arrangement.scrollWidth; },
  };
  if (!keys[event.key]) return;
  event.preventDefault();
  keys[event.key]();
});
document.getElementById("zoom-in").addEventListener("click", () => zoomTo(scale * 1.5));
document.getElementById("zoom-out").addEventListener("click", () => zoomTo(scale / 1.5));
document.getElementById("zoom-fit").addEventListener("click", () => zoomTo(fitScale()));
window.addEventListener("resize", () => { if (scale < fitScale()) zoomTo(fitScale()); else drawRuler(); });

drawHeader();
buildRows();
drawMixer();
scale = fitScale();
draw();
document.documentElement.dataset.renderMilliseconds = Math.round(performance.now());
document.documentElement.dataset.rendered = "true";
})();
</script>
</body>
</html>
)page";

}  // namespace vspl::tool
