// Reads a DAWproject archive with @opendaw/lib-dawproject, a DAWproject
// library written by others, and prints what it understood as JSON: the
// tracks and their channels and sends, the clips with their times, and the
// automation points, so that a test can hold them against the session the
// archive was written from.
//
//   node read_with_opendaw.mjs NODE_MODULES ARCHIVE
//
// NODE_MODULES is the folder the packages were installed into (outside the
// clone). Exits 2 when they are not there, 1 when the archive cannot be read.
import { readFileSync, existsSync } from "node:fs";
import { createRequire, register } from "node:module";
import { pathToFileURL } from "node:url";

const [modules, archivePath] = process.argv.slice(2);
if (!modules || !archivePath) {
    console.error("usage: node read_with_opendaw.mjs NODE_MODULES ARCHIVE");
    process.exit(64);
}
const library = `${modules}/@opendaw/lib-dawproject/dist/index.js`;
if (!existsSync(library) || !existsSync(`${modules}/@xmldom/xmldom`)) {
    console.error(`@opendaw/lib-dawproject or @xmldom/xmldom is not installed in ${modules}`);
    process.exit(2);
}

// The library is published for bundlers: its imports leave out the ".js".
register("data:text/javascript," + encodeURIComponent(`
export async function resolve(specifier, context, next) {
    try {
        return await next(specifier, context);
    } catch (error) {
        if (error.code !== "ERR_MODULE_NOT_FOUND" || !specifier.startsWith(".") || specifier.endsWith(".js")) throw error;
        try {
            return await next(specifier + ".js", context);
        } catch {
            return next(specifier + "/index.js", context);
        }
    }
}`));

// The library greets on the console: standard output is for the JSON alone.
console.log = console.debug = console.info = console.error;
// It parses with the browser's DOMParser, which Node lacks.
const require = createRequire(`${modules}/`);
globalThis.DOMParser = require("@xmldom/xmldom").DOMParser;
const JSZip = require("jszip");
const { ProjectSchema, MetaDataSchema } = await import(pathToFileURL(library).href);
const { Xml } = await import(pathToFileURL(`${modules}/@opendaw/lib-xml/dist/index.js`).href);

const zip = await JSZip.loadAsync(readFileSync(archivePath));
const project = Xml.parse(await zip.file("project.xml").async("string"), ProjectSchema);
const metadataEntry = zip.file("metadata.xml");
const metadata = metadataEntry ? Xml.parse(await metadataEntry.async("string"), MetaDataSchema) : undefined;

const number = (value) => (value === undefined ? null : Number(value));
const parameter = (element) => (element ? { id: element.id ?? null, value: number(element.value) } : null);
const className = (object) => object.constructor.name.replace(/Schema$/, "");
// The audio or video a clip plays, directly or inside the clip's lanes.
const mediaOf = (content) => {
    for (const timeline of content ?? []) {
        if (timeline.file) return timeline;
        const inner = mediaOf(timeline.lanes);
        if (inner) return inner;
    }
    return undefined;
};

const tracks = [];
const collectTracks = (lanes) => {
    for (const lane of lanes ?? []) {
        if (className(lane) !== "Track") continue;
        const channel = lane.channel;
        tracks.push({
            id: lane.id,
            name: lane.name ?? null,
            contentType: lane.contentType ?? null,
            color: lane.color ?? null,
            channel: channel && {
                id: channel.id,
                role: channel.role ?? null,
                destination: channel.destination ?? null,
                solo: channel.solo ?? null,
                volume: parameter(channel.volume),
                pan: parameter(channel.pan),
                mute: channel.mute ? channel.mute.value : null,
                devices: (channel.devices ?? []).map((device) => className(device)),
                sends: (channel.sends ?? []).map((send) => ({
                    destination: send.destination ?? null,
                    type: send.type ?? null,
                    volume: parameter(send.volume),
                })),
            },
        });
        collectTracks(lane.tracks);
    }
};
collectTracks(project.structure);

const clips = [];
const points = [];
// Clips and points by the track their lanes name, with the time unit the
// nearest lanes give.
const walk = (timeline, track, timeUnit) => {
    if (!timeline) return;
    track = timeline.track ?? track;
    timeUnit = timeline.timeUnit ?? timeUnit;
    switch (className(timeline)) {
    case "Lanes":
        for (const lane of timeline.lanes ?? []) walk(lane, track, timeUnit);
        break;
    case "Clips":
        for (const clip of timeline.clips ?? []) {
            const media = mediaOf(clip.content);
            clips.push({
                track,
                timeUnit,
                name: clip.name ?? null,
                time: number(clip.time),
                duration: number(clip.duration),
                playStart: number(clip.playStart),
                loopStart: number(clip.loopStart),
                loopEnd: number(clip.loopEnd),
                fadeInTime: number(clip.fadeInTime),
                fadeOutTime: number(clip.fadeOutTime),
                enable: clip.enable ?? null,
                media: media ? className(media) : null,
                file: media?.file?.path ?? null,
            });
        }
        break;
    case "Points":
        points.push({
            track,
            parameter: timeline.target?.parameter ?? null,
            expression: timeline.target?.expression ?? null,
            points: (timeline.points ?? []).map((point) => ({
                kind: className(point),
                time: number(point.time),
                value: typeof point.value === "boolean" ? point.value : number(point.value),
                interpolation: point.interpolation ?? null,
            })),
        });
        break;
    }
};
walk(project.arrangement?.lanes, null, null);

process.stdout.write(JSON.stringify({
    tempo: number(project.transport?.tempo?.value),
    timeSignature: project.transport?.timeSignature
        ? [number(project.transport.timeSignature.numerator), number(project.transport.timeSignature.denominator)]
        : null,
    title: metadata?.title ?? null,
    tracks,
    clips,
    points,
}, null, 1) + "\n");
