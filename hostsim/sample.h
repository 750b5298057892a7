// A session that exercises every element of the session document.
#pragma once

namespace vspl::sim {

class Session;

// Fills an empty session with tracks of every kind, video tracks, clips with
// every part, racks, sends, routing, the audio device, clip groups, the
// metronome, session state, properties, XMP and media files; every value is
// set, with ids that refer to objects that exist, and texts hold XML-special,
// non-ASCII and non-BMP characters.
//
// Every value is one a session document carries, chosen so that an export
// followed by an import into an empty session gives the same Dump(). Three
// values the document cannot carry are set to what such an import gives:
// the format description (the import builds it from the application
// version), the video track index (never written) and the metronome track's
// id (0: the import reaches that track through the metronome, not by id).
// Likewise the slot components are unpowered (a slot's own switch stands
// for their power), and every editor rectangle has a width and a height.
void BuildSampleSession(Session& session);

}  // namespace vspl::sim
