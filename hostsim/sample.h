// A session that exercises every element of the session document.
#pragma once

#include <string>

namespace vspl::sim {

class Session;

// What an import sets as the format description: built from the application
// version as written (the client version cut before its last full stop).
std::u16string ImportedFormatDescription();

// Fills an empty session with tracks of every kind, video tracks, clips with
// every part, racks, sends, routing, the audio device, clip groups, the
// metronome, session state, properties, XMP and media files; every value is
// set, with ids that refer to objects that exist, and texts hold XML-special,
// non-ASCII and non-BMP characters, and control characters (tabs, line
// feeds, carriage returns, C0 and C1 controls, line separators) inside them
// (never at their ends, which the reader trims).
//
// Every value is one a session document carries, chosen so that an export
// followed by an import into an empty session gives the same Dump(). So:
// - three values the document cannot carry are what such an import gives:
//   the format description (built from the written application version),
//   the video track index (never written, read back as 0) and the metronome
//   track's id (0: an import reaches that track through the metronome);
// - a track feeds either another track or a hardware output, the other id -1;
// - the master track has no clips and no send list, bus and metronome tracks
//   no clips (the reader skips them there);
// - slot components are unpowered (the slot's own switch stands for it),
//   editor rectangles have a width and a height, keyframe lists and clip
//   properties are not empty, send destination indices are not negative;
// - floating values need no more digits than the document keeps.
// The switches (booleans) of sibling objects follow different patterns, so
// that two of them mixed up on the way do not go unnoticed.
void BuildSampleSession(Session& session);

}  // namespace vspl::sim
