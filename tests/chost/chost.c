/* A host written in plain C: it loads the plug-in as the editor does
 * (dlopen or LoadLibraryW), registers, sets the path, imports a small
 * document and exports a small session through SessionInterface alone, and
 * checks the calls it receives. Every table is a plain struct of function
 * pointers in declaration order, the object first: what a host built by
 * another compiler hands the plug-in.
 * usage: chost PLUGIN WORK_FOLDER */
#include <stdarg.h>
#include <stdbool.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <uchar.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

typedef int32_t (*SessionInterfaceFunction)(int32_t selector, void* object);

/* ---- The journal of calls, one formatted line each ---------------------- */

enum { kMaxLines = 512, kLineLength = 256 };
static char journal[kMaxLines][kLineLength];
static int journalLength;
static int failures;

static void Note(const char* format, ...) {
    if (journalLength == kMaxLines) return;
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(journal[journalLength++], kLineLength, format, arguments);
    va_end(arguments);
}

static void Check(bool holds, const char* what) {
    if (holds) return;
    ++failures;
    fprintf(stderr, "FAILED: %s\n", what);
}

/* The expected lines appear in the journal in this order (others may lie between). */
static void CheckCallsInOrder(const char* what, const char* const* expected, int count) {
    int next = 0;
    for (int line = 0; line < journalLength && next < count; ++line) {
        if (strcmp(journal[line], expected[next]) == 0) ++next;
    }
    if (next == count) return;
    ++failures;
    fprintf(stderr, "FAILED: %s: missing or out of order: %s\nthe calls received:\n", what, expected[next]);
    for (int line = 0; line < journalLength; ++line) fprintf(stderr, "  %s\n", journal[line]);
}

/* UTF-16 text as UTF-8, for the journal. */
static const char* Utf8(const char16_t* text) {
    static char buffers[4][kLineLength];
    static int turn;
    char* out = buffers[turn++ % 4];
    size_t length = 0;
    if (!text) return "(null)";
    for (size_t i = 0; text[i] && length + 5 < kLineLength; ++i) {
        uint32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        if (c < 0x80) {
            out[length++] = (char)c;
        } else if (c < 0x800) {
            out[length++] = (char)(0xC0 | (c >> 6));
            out[length++] = (char)(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out[length++] = (char)(0xE0 | (c >> 12));
            out[length++] = (char)(0x80 | ((c >> 6) & 0x3F));
            out[length++] = (char)(0x80 | (c & 0x3F));
        } else {
            out[length++] = (char)(0xF0 | (c >> 18));
            out[length++] = (char)(0x80 | ((c >> 12) & 0x3F));
            out[length++] = (char)(0x80 | ((c >> 6) & 0x3F));
            out[length++] = (char)(0x80 | (c & 0x3F));
        }
    }
    out[length] = 0;
    return out;
}

static size_t Length16(const char16_t* text) {
    size_t length = 0;
    while (text[length]) ++length;
    return length;
}

/* ---- Reference counts ---------------------------------------------------- */

/* Every object starts with its table pointer, then its count; the host holds
 * the first reference. */
typedef struct Counted {
    const void* table;
    uint32_t references;
    const char* name;
} Counted;

static uint32_t AddRef(void* object) { return ++((Counted*)object)->references; }
static uint32_t Release(void* object) {
    Counted* counted = object;
    if (counted->references == 0) {
        Note("%s.Release below zero", counted->name);
        return 0;
    }
    return --counted->references;
}

static void CheckOnlyHostHolds(const Counted* object) {
    char what[128];
    snprintf(what, sizeof what, "the plug-in released every reference to %s (count %u)", object->name,
             (unsigned)object->references);
    Check(object->references == 1, what);
}

/* ---- HostString and HostObject ------------------------------------------- */

typedef struct HostObjectTable {
    uint32_t (*AddRef)(void* self);
    uint32_t (*Release)(void* self);
} HostObjectTable;

typedef struct HostStringTable {
    uint32_t (*AddRef)(void* self);
    uint32_t (*Release)(void* self);
    void (*Reserved)(void* self);
    uint32_t (*GetLength)(void* self);
    const char16_t* (*GetChars)(void* self);
} HostStringTable;

typedef struct HostString {
    Counted counted;
    const char16_t* chars;
} HostString;

static void StringReserved(void* self) { Note("%s.Reserved", ((Counted*)self)->name); }
static uint32_t StringGetLength(void* self) { return (uint32_t)Length16(((HostString*)self)->chars); }
static const char16_t* StringGetChars(void* self) { return ((HostString*)self)->chars; }

static const HostStringTable kStringTable = {AddRef, Release, StringReserved, StringGetLength, StringGetChars};
static const HostObjectTable kObjectTable = {AddRef, Release};

#define HOST_STRING(variable, text) HostString variable = {{&kStringTable, 1, #variable}, text}

/* ---- Registration and the path ------------------------------------------- */

typedef struct HostRegistrarTable {
    uint32_t (*AddRef)(void* self);
    uint32_t (*Release)(void* self);
    void (*SetInterfaceVersion)(void* self, int32_t major, int32_t minor);
    void (*RegisterPlugIn)(void* self, const char* classId, const char16_t* displayName);
    void (*AddImportFormat)(void* self, const char16_t* formatName, const char16_t* const* extensions,
                            int32_t count);
    void (*AddExportFormat)(void* self, const char16_t* formatName, const char16_t* const* extensions,
                            int32_t count);
} HostRegistrarTable;

static void SetInterfaceVersion(void* self, int32_t major, int32_t minor) {
    (void)self;
    Note("Registrar.SetInterfaceVersion(%d, %d)", (int)major, (int)minor);
}
static void RegisterPlugIn(void* self, const char* classId, const char16_t* displayName) {
    (void)self;
    Note("Registrar.RegisterPlugIn(%s, \"%s\")", classId, Utf8(displayName));
}
static void NoteFormat(const char* operation, const char16_t* formatName, const char16_t* const* extensions,
                       int32_t count) {
    char list[kLineLength] = "";
    for (int32_t i = 0; i < count; ++i) {
        strncat(list, i ? " " : "", sizeof list - strlen(list) - 1);
        strncat(list, Utf8(extensions[i]), sizeof list - strlen(list) - 1);
    }
    Note("Registrar.%s(\"%s\", [%s], %d)", operation, Utf8(formatName), list, (int)count);
}
static void AddImportFormat(void* self, const char16_t* formatName, const char16_t* const* extensions,
                            int32_t count) {
    (void)self;
    NoteFormat("AddImportFormat", formatName, extensions, count);
}
static void AddExportFormat(void* self, const char16_t* formatName, const char16_t* const* extensions,
                            int32_t count) {
    (void)self;
    NoteFormat("AddExportFormat", formatName, extensions, count);
}
static const HostRegistrarTable kRegistrarTable = {AddRef, Release, SetInterfaceVersion, RegisterPlugIn,
                                                   AddImportFormat, AddExportFormat};

typedef struct HostPathSourceTable {
    uint32_t (*AddRef)(void* self);
    uint32_t (*Release)(void* self);
    void* (*GetPath)(void* self);
} HostPathSourceTable;

typedef struct HostPathSource {
    Counted counted;
    HostString* path;
} HostPathSource;

static void* PathSourceGetPath(void* self) { return ((HostPathSource*)self)->path; }
static const HostPathSourceTable kPathSourceTable = {AddRef, Release, PathSourceGetPath};

/* ---- Import side ---------------------------------------------------------- */

typedef struct HostMessageSinkTable {
    uint32_t (*AddRef)(void* self);
    uint32_t (*Release)(void* self);
    void (*AddMessage)(void* self, const char16_t* text);
} HostMessageSinkTable;

static void AddMessage(void* self, const char16_t* text) {
    (void)self;
    Note("MessageSink.AddMessage(\"%s\")", Utf8(text));
}
static const HostMessageSinkTable kMessageSinkTable = {AddRef, Release, AddMessage};
static Counted messageSink = {&kMessageSinkTable, 1, "MessageSink"};

typedef struct HostMediaFileTable {
    uint32_t (*AddRef)(void* self);
    uint32_t (*Release)(void* self);
    void (*SetPath)(void* self, const char16_t* path);
    void (*SetRecoveryId)(void* self, const char16_t* id);
    void (*SetMediaHandler)(void* self, const char16_t* handlerId);
    void (*SetImporterPrivateSettings)(void* self, const char16_t* settings);
} HostMediaFileTable;

static void FileSetPath(void* self, const char16_t* path) {
    (void)self;
    Note("MediaFile.SetPath(\"%s\")", Utf8(path));
}
static void FileSetRecoveryId(void* self, const char16_t* id) {
    (void)self;
    Note("MediaFile.SetRecoveryId(\"%s\")", Utf8(id));
}
static void FileSetMediaHandler(void* self, const char16_t* handlerId) {
    (void)self;
    Note("MediaFile.SetMediaHandler(\"%s\")", Utf8(handlerId));
}
static void FileSetImporterPrivateSettings(void* self, const char16_t* settings) {
    (void)self;
    Note("MediaFile.SetImporterPrivateSettings(\"%s\")", Utf8(settings));
}
static const HostMediaFileTable kMediaFileTable = {AddRef, Release, FileSetPath, FileSetRecoveryId,
                                                   FileSetMediaHandler, FileSetImporterPrivateSettings};
static Counted mediaFile = {&kMediaFileTable, 1, "MediaFile"};

typedef struct HostTrackTable {
    uint32_t (*AddRef)(void* self);
    uint32_t (*Release)(void* self);
    void (*SetIndex)(void* self, uint32_t index);
    void (*SetKind)(void* self, uint32_t kind);
    void (*SetSelected)(void* self, bool selected);
    void (*SetHue)(void* self, double hue);
    void (*SetMinimized)(void* self, bool minimized);
    void (*SetName)(void* self, const char16_t* name);
    void (*SetHeight)(void* self, int32_t height);
    void (*SetChannelType)(void* self, uint32_t code);
    void (*SetSolo)(void* self, bool solo);
    void (*SetRecordArmed)(void* self, bool armed);
    void (*SetMonitoring)(void* self, bool monitoring);
    void (*SetSoloSafe)(void* self, bool soloSafe);
    void (*SetOutputTrackID)(void* self, int32_t trackId);
    void (*SetInputID)(void* self, int32_t inputId);
    void (*SetHardwareOutputID)(void* self, int32_t outputId);
    void (*SetPhaseInverted)(void* self, bool inverted);
    void (*SetPreRendered)(void* self, bool preRendered);
    void (*SetSumToMono)(void* self, bool sumToMono);
    void (*SetPreRenderedFile)(void* self, const char16_t* path);
    void* (*CreateClip)(void* self, int32_t id);
    void* (*GetEffectsRack)(void* self);
    void* (*GetFaderComponent)(void* self);
    void* (*GetMuteComponent)(void* self);
    void* (*GetPanComponent)(void* self);
    void* (*GetEQComponent)(void* self);
    void (*AddEditParameter)(void* self, uint32_t slotIndex, uint32_t parameterIndex);
    void (*SetAutomationLaneOpen)(void* self, bool open);
    void (*SetAutomationMode)(void* self, int32_t mode);
    void* (*GetSendList)(void* self);
    void (*SetVisible)(void* self, bool visible);
} HostTrackTable;

/* One recorder per argument shape; each names the operation it stands for. */
#define NOTE_UINT(Interface, Operation)                          \
    static void Interface##Operation(void* self, uint32_t value) { \
        (void)self;                                              \
        Note(#Interface "." #Operation "(%u)", (unsigned)value); \
    }
#define NOTE_INT(Interface, Operation)                          \
    static void Interface##Operation(void* self, int32_t value) { \
        (void)self;                                             \
        Note(#Interface "." #Operation "(%d)", (int)value);     \
    }
#define NOTE_INT64(Interface, Operation)                                \
    static void Interface##Operation(void* self, int64_t value) {       \
        (void)self;                                                     \
        Note(#Interface "." #Operation "(%lld)", (long long)value);     \
    }
#define NOTE_BOOL(Interface, Operation)                                  \
    static void Interface##Operation(void* self, bool value) {           \
        (void)self;                                                      \
        Note(#Interface "." #Operation "(%s)", value ? "true" : "false"); \
    }
#define NOTE_DOUBLE(Interface, Operation)                        \
    static void Interface##Operation(void* self, double value) { \
        (void)self;                                              \
        Note(#Interface "." #Operation "(%g)", value);           \
    }
#define NOTE_TEXT(Interface, Operation)                                   \
    static void Interface##Operation(void* self, const char16_t* value) { \
        (void)self;                                                       \
        Note(#Interface "." #Operation "(\"%s\")", Utf8(value));          \
    }
#define NOTE_NULL(Interface, Operation)             \
    static void* Interface##Operation(void* self) { \
        (void)self;                                 \
        Note(#Interface "." #Operation);            \
        return NULL;                                \
    }

NOTE_UINT(Track, SetIndex)
NOTE_UINT(Track, SetKind)
NOTE_BOOL(Track, SetSelected)
NOTE_DOUBLE(Track, SetHue)
NOTE_BOOL(Track, SetMinimized)
NOTE_TEXT(Track, SetName)
NOTE_INT(Track, SetHeight)
NOTE_UINT(Track, SetChannelType)
NOTE_BOOL(Track, SetSolo)
NOTE_BOOL(Track, SetRecordArmed)
NOTE_BOOL(Track, SetMonitoring)
NOTE_BOOL(Track, SetSoloSafe)
NOTE_INT(Track, SetOutputTrackID)
NOTE_INT(Track, SetInputID)
NOTE_INT(Track, SetHardwareOutputID)
NOTE_BOOL(Track, SetPhaseInverted)
NOTE_BOOL(Track, SetPreRendered)
NOTE_BOOL(Track, SetSumToMono)
NOTE_TEXT(Track, SetPreRenderedFile)
static void* TrackCreateClip(void* self, int32_t id) {
    (void)self;
    Note("Track.CreateClip(%d)", (int)id);
    return NULL;
}
NOTE_NULL(Track, GetEffectsRack)
NOTE_NULL(Track, GetFaderComponent)
NOTE_NULL(Track, GetMuteComponent)
NOTE_NULL(Track, GetPanComponent)
NOTE_NULL(Track, GetEQComponent)
static void TrackAddEditParameter(void* self, uint32_t slotIndex, uint32_t parameterIndex) {
    (void)self;
    Note("Track.AddEditParameter(%u, %u)", (unsigned)slotIndex, (unsigned)parameterIndex);
}
NOTE_BOOL(Track, SetAutomationLaneOpen)
NOTE_INT(Track, SetAutomationMode)
NOTE_NULL(Track, GetSendList)
NOTE_BOOL(Track, SetVisible)

static const HostTrackTable kTrackTable = {
    AddRef, Release, TrackSetIndex, TrackSetKind, TrackSetSelected, TrackSetHue, TrackSetMinimized,
    TrackSetName, TrackSetHeight, TrackSetChannelType, TrackSetSolo, TrackSetRecordArmed, TrackSetMonitoring,
    TrackSetSoloSafe, TrackSetOutputTrackID, TrackSetInputID, TrackSetHardwareOutputID, TrackSetPhaseInverted,
    TrackSetPreRendered, TrackSetSumToMono, TrackSetPreRenderedFile, TrackCreateClip, TrackGetEffectsRack,
    TrackGetFaderComponent, TrackGetMuteComponent, TrackGetPanComponent, TrackGetEQComponent,
    TrackAddEditParameter, TrackSetAutomationLaneOpen, TrackSetAutomationMode, TrackGetSendList,
    TrackSetVisible};
static Counted track = {&kTrackTable, 1, "Track"};

typedef struct HostSessionTable {
    uint32_t (*AddRef)(void* self);
    uint32_t (*Release)(void* self);
    void* (*GetMessageSink)(void* self);
    void (*ReportProgress)(void* self, int32_t step, int32_t total, int32_t reserved, int64_t reserved2);
    void (*SetName)(void* self, const char16_t* name);
    void (*SetFormatDescription)(void* self, const char16_t* text);
    void (*SetSampleRate)(void* self, int32_t rate);
    void (*SetChannelType)(void* self, uint32_t code);
    void (*SetDuration)(void* self, int64_t samples);
    void (*SetBitDepth)(void* self, uint32_t bits);
    void* (*AddFile)(void* self, int32_t id);
    void* (*GetTrack)(void* self, uint32_t id);
    void* (*GetMetronome)(void* self);
    void (*SetInputDevice)(void* self, const char16_t* text);
    void (*AddInputPort)(void* self, int32_t id, const char16_t* name);
    void (*SetOutputDevice)(void* self, const char16_t* text);
    void (*AddOutputPort)(void* self, int32_t id, const char16_t* name);
    void* (*GetVideoTrack)(void* self, uint32_t id);
    void* (*CreateClipGroup)(void* self, uint32_t id);
    void (*SetSelection)(void* self, int64_t start, int64_t duration);
    void (*SetCurrentTime)(void* self, int64_t position);
    void (*SetViewState)(void* self, int64_t horizontalStart, int64_t horizontalDuration,
                         int32_t trackControlsWidth, int32_t verticalScrollOffset);
    void (*SetTimeFormat)(void* self, int32_t code, int32_t timeCodeFrameRate, bool ntsc, bool dropFrame,
                          int32_t customFrameRate);
    void (*SetMixingOptions)(void* self, bool logarithmicPanMode, double panPower);
    void (*SetLinkToDefaultTimeSettings)(void* self, bool link);
    void (*SetTempo)(void* self, double beatsPerMinute, int32_t beatsPerBar, int32_t noteLength,
                     int32_t subdivisions);
    void (*SetSmpteStart)(void* self, int64_t position);
    void (*SetXmpMetadata)(void* self, const char16_t* packet);
    void* (*GetProperties)(void* self);
} HostSessionTable;

static void* SessionGetMessageSink(void* self) {
    (void)self;
    return &messageSink;
}
static void SessionReportProgress(void* self, int32_t step, int32_t total, int32_t reserved, int64_t reserved2) {
    (void)self;
    Note("Session.ReportProgress(%d, %d, %d, %lld)", (int)step, (int)total, (int)reserved, (long long)reserved2);
}
NOTE_TEXT(Session, SetName)
NOTE_TEXT(Session, SetFormatDescription)
NOTE_INT(Session, SetSampleRate)
NOTE_UINT(Session, SetChannelType)
NOTE_INT64(Session, SetDuration)
NOTE_UINT(Session, SetBitDepth)
static void* SessionAddFile(void* self, int32_t id) {
    (void)self;
    Note("Session.AddFile(%d)", (int)id);
    return &mediaFile;
}
static void* SessionGetTrack(void* self, uint32_t id) {
    (void)self;
    Note("Session.GetTrack(%u)", (unsigned)id);
    return &track;
}
NOTE_NULL(Session, GetMetronome)
NOTE_TEXT(Session, SetInputDevice)
static void SessionAddInputPort(void* self, int32_t id, const char16_t* name) {
    (void)self;
    Note("Session.AddInputPort(%d, \"%s\")", (int)id, Utf8(name));
}
NOTE_TEXT(Session, SetOutputDevice)
static void SessionAddOutputPort(void* self, int32_t id, const char16_t* name) {
    (void)self;
    Note("Session.AddOutputPort(%d, \"%s\")", (int)id, Utf8(name));
}
static void* SessionGetVideoTrack(void* self, uint32_t id) {
    (void)self;
    Note("Session.GetVideoTrack(%u)", (unsigned)id);
    return NULL;
}
static void* SessionCreateClipGroup(void* self, uint32_t id) {
    (void)self;
    Note("Session.CreateClipGroup(%u)", (unsigned)id);
    return NULL;
}
static void SessionSetSelection(void* self, int64_t start, int64_t duration) {
    (void)self;
    Note("Session.SetSelection(%lld, %lld)", (long long)start, (long long)duration);
}
NOTE_INT64(Session, SetCurrentTime)
static void SessionSetViewState(void* self, int64_t horizontalStart, int64_t horizontalDuration,
                                int32_t trackControlsWidth, int32_t verticalScrollOffset) {
    (void)self;
    Note("Session.SetViewState(%lld, %lld, %d, %d)", (long long)horizontalStart, (long long)horizontalDuration,
         (int)trackControlsWidth, (int)verticalScrollOffset);
}
static void SessionSetTimeFormat(void* self, int32_t code, int32_t timeCodeFrameRate, bool ntsc, bool dropFrame,
                                 int32_t customFrameRate) {
    (void)self;
    Note("Session.SetTimeFormat(%d, %d, %s, %s, %d)", (int)code, (int)timeCodeFrameRate, ntsc ? "true" : "false",
         dropFrame ? "true" : "false", (int)customFrameRate);
}
static void SessionSetMixingOptions(void* self, bool logarithmicPanMode, double panPower) {
    (void)self;
    Note("Session.SetMixingOptions(%s, %g)", logarithmicPanMode ? "true" : "false", panPower);
}
NOTE_BOOL(Session, SetLinkToDefaultTimeSettings)
static void SessionSetTempo(void* self, double beatsPerMinute, int32_t beatsPerBar, int32_t noteLength,
                            int32_t subdivisions) {
    (void)self;
    Note("Session.SetTempo(%g, %d, %d, %d)", beatsPerMinute, (int)beatsPerBar, (int)noteLength, (int)subdivisions);
}
NOTE_INT64(Session, SetSmpteStart)
NOTE_TEXT(Session, SetXmpMetadata)
NOTE_NULL(Session, GetProperties)

static const HostSessionTable kSessionTable = {
    AddRef, Release, SessionGetMessageSink, SessionReportProgress, SessionSetName, SessionSetFormatDescription,
    SessionSetSampleRate, SessionSetChannelType, SessionSetDuration, SessionSetBitDepth, SessionAddFile,
    SessionGetTrack, SessionGetMetronome, SessionSetInputDevice, SessionAddInputPort, SessionSetOutputDevice,
    SessionAddOutputPort, SessionGetVideoTrack, SessionCreateClipGroup, SessionSetSelection,
    SessionSetCurrentTime, SessionSetViewState, SessionSetTimeFormat, SessionSetMixingOptions,
    SessionSetLinkToDefaultTimeSettings, SessionSetTempo, SessionSetSmpteStart, SessionSetXmpMetadata,
    SessionGetProperties};
static Counted session = {&kSessionTable, 1, "Session"};

/* ---- Export side: a session of one media file and one audio track --------- */

static HOST_STRING(sessionName, u"Orgel \u00dc \U0001F3B5");
static HOST_STRING(emptyText, u"");
static HOST_STRING(filePath, u"/media/Pfeife \U0001F3B5.wav");
static HOST_STRING(trackName, u"Pedal & <Bass>");
static Counted heldObject = {&kObjectTable, 1, "HeldObject"};

typedef struct HostMediaFileSourceTable {
    uint32_t (*AddRef)(void* self);
    uint32_t (*Release)(void* self);
    uint32_t (*GetID)(void* self);
    void* (*GetPath)(void* self);
    void* (*GetRecoveryId)(void* self);
    void* (*GetMediaHandler)(void* self);
    void* (*GetImporterPrivateSettings)(void* self);
} HostMediaFileSourceTable;

static uint32_t FileSourceGetID(void* self) {
    (void)self;
    return 5;
}
static void* FileSourceGetPath(void* self) {
    (void)self;
    return &filePath;
}
static void* EmptyText(void* self) {
    (void)self;
    return &emptyText;
}
static void* NoObject(void* self) {
    (void)self;
    return NULL;
}
static void* NoObjectAt(void* self, uint32_t position) {
    (void)self;
    (void)position;
    return NULL;
}
static const HostMediaFileSourceTable kMediaFileSourceTable = {AddRef, Release, FileSourceGetID, FileSourceGetPath,
                                                               EmptyText, EmptyText, NoObject};
static Counted mediaFileSource = {&kMediaFileSourceTable, 1, "MediaFileSource"};

static uint32_t Zero(void* self) {
    (void)self;
    return 0;
}
static int32_t ZeroInt(void* self) {
    (void)self;
    return 0;
}
static int64_t ZeroInt64(void* self) {
    (void)self;
    return 0;
}
static int32_t NoneId(void* self) {
    (void)self;
    return -1;
}
static bool False(void* self) {
    (void)self;
    return false;
}
static bool True(void* self) {
    (void)self;
    return true;
}

typedef struct HostTrackSourceTable {
    uint32_t (*AddRef)(void* self);
    uint32_t (*Release)(void* self);
    uint32_t (*GetID)(void* self);
    uint32_t (*GetIndex)(void* self);
    uint32_t (*GetKind)(void* self);
    bool (*IsSelected)(void* self);
    double (*GetHue)(void* self);
    void* (*GetName)(void* self);
    int32_t (*GetHeight)(void* self);
    bool (*IsMinimized)(void* self);
    uint32_t (*GetChannelType)(void* self);
    bool (*IsSolo)(void* self);
    bool (*IsRecordArmed)(void* self);
    bool (*IsMonitoring)(void* self);
    bool (*IsSoloSafe)(void* self);
    int32_t (*GetOutputTrackID)(void* self);
    int32_t (*GetInputID)(void* self);
    int32_t (*GetHardwareOutputID)(void* self);
    bool (*IsPhaseInverted)(void* self);
    bool (*IsPreRendered)(void* self);
    bool (*IsSumToMono)(void* self);
    void* (*GetPreRenderedFile)(void* self);
    uint32_t (*GetClipCount)(void* self);
    void* (*GetClip)(void* self, uint32_t position);
    void* (*GetEffectsRack)(void* self);
    void* (*GetFaderComponent)(void* self);
    void* (*GetMuteComponent)(void* self);
    void* (*GetPanComponent)(void* self);
    void* (*GetEQComponent)(void* self);
    uint32_t (*GetEditParameterCount)(void* self);
    void (*GetEditParameter)(void* self, uint32_t position, uint32_t* slotIndex, uint32_t* parameterIndex);
    bool (*IsAutomationLaneOpen)(void* self);
    int32_t (*GetAutomationMode)(void* self);
    void* (*GetSendList)(void* self);
    bool (*IsVisible)(void* self);
} HostTrackSourceTable;

static uint32_t TrackSourceGetID(void* self) {
    (void)self;
    return 9;
}
static uint32_t TrackSourceGetIndex(void* self) {
    (void)self;
    return 2;
}
static uint32_t TrackSourceGetKind(void* self) {
    (void)self;
    return 1;
}
static double TrackSourceGetHue(void* self) {
    (void)self;
    return 0.375;
}
static void* TrackSourceGetName(void* self) {
    (void)self;
    return &trackName;
}
static int32_t TrackSourceGetHeight(void* self) {
    (void)self;
    return 72;
}
static uint32_t TrackSourceGetChannelType(void* self) {
    (void)self;
    return 1;
}
static void TrackSourceGetEditParameter(void* self, uint32_t position, uint32_t* slotIndex,
                                        uint32_t* parameterIndex) {
    (void)self;
    (void)position;
    (void)slotIndex;
    (void)parameterIndex;
}

static const HostTrackSourceTable kTrackSourceTable = {
    AddRef, Release, TrackSourceGetID, TrackSourceGetIndex, TrackSourceGetKind, True, TrackSourceGetHue,
    TrackSourceGetName, TrackSourceGetHeight, False, TrackSourceGetChannelType, False, True, False, False,
    NoneId, NoneId, NoneId, False, False, False, NoObject, Zero, NoObjectAt, NoObject, NoObject, NoObject,
    NoObject, NoObject, Zero, TrackSourceGetEditParameter, False, ZeroInt, NoObject, True};
static Counted trackSource = {&kTrackSourceTable, 1, "TrackSource"};

typedef struct HostSessionSourceTable {
    uint32_t (*AddRef)(void* self);
    uint32_t (*Release)(void* self);
    void* (*GetHeldObject)(void* self);
    void (*GetFormatVersion)(void* self, int32_t* major, int32_t* minor);
    void (*ReportProgress)(void* self, int32_t step, int32_t total, int32_t reserved, int64_t reserved2);
    void* (*GetName)(void* self);
    uint32_t (*GetSampleRate)(void* self);
    int32_t (*GetChannelType)(void* self);
    int64_t (*GetDuration)(void* self);
    uint32_t (*GetBitDepth)(void* self);
    uint32_t (*GetFileCount)(void* self);
    void* (*GetFile)(void* self, uint32_t index);
    uint32_t (*GetVideoTrackCount)(void* self);
    void* (*GetVideoTrack)(void* self, uint32_t position);
    uint32_t (*GetTrackCount)(void* self);
    void* (*GetTrack)(void* self, uint32_t position);
    void* (*GetInputDevice)(void* self);
    uint32_t (*GetInputPortCount)(void* self);
    int32_t (*GetInputPortID)(void* self, uint32_t position);
    void* (*GetInputPortName)(void* self, uint32_t position);
    void* (*GetOutputDevice)(void* self);
    uint32_t (*GetOutputPortCount)(void* self);
    int32_t (*GetOutputPortID)(void* self, uint32_t position);
    void* (*GetOutputPortName)(void* self, uint32_t position);
    uint32_t (*GetClipGroupCount)(void* self);
    void* (*GetClipGroup)(void* self, uint32_t position);
    void (*GetSelection)(void* self, int64_t* start, int64_t* duration);
    int64_t (*GetCurrentTime)(void* self);
    void (*GetViewState)(void* self, int64_t* horizontalStart, int64_t* horizontalDuration,
                         int32_t* trackControlsWidth, int32_t* verticalScrollOffset);
    void (*GetTimeFormat)(void* self, int32_t* code, int32_t* timeCodeFrameRate, bool* ntsc, bool* dropFrame,
                          int32_t* customFrameRate);
    void (*GetMixingOptions)(void* self, bool* logarithmicPanMode, double* panPower);
    bool (*GetLinkToDefaultTimeSettings)(void* self);
    void (*GetTempo)(void* self, double* beatsPerMinute, int32_t* beatsPerBar, int32_t* noteLength,
                     int32_t* subdivisions);
    int64_t (*GetSmpteStart)(void* self);
    void* (*GetMetronome)(void* self);
    void* (*GetXmpMetadata)(void* self);
    void* (*GetProperties)(void* self);
} HostSessionSourceTable;

static void* SourceGetHeldObject(void* self) {
    (void)self;
    return &heldObject;
}
static void SourceGetFormatVersion(void* self, int32_t* major, int32_t* minor) {
    (void)self;
    *major = 1;
    *minor = 0;
}
static void* SourceGetName(void* self) {
    (void)self;
    return &sessionName;
}
static uint32_t SourceGetSampleRate(void* self) {
    (void)self;
    return 44100;
}
static int32_t SourceGetChannelType(void* self) {
    (void)self;
    return 2;
}
static int64_t SourceGetDuration(void* self) {
    (void)self;
    return 5000000000LL; /* beyond 32 bits: a 64-bit result must arrive whole */
}
static uint32_t SourceGetBitDepth(void* self) {
    (void)self;
    return 32;
}
static uint32_t One(void* self) {
    (void)self;
    return 1;
}
static void* SourceGetFile(void* self, uint32_t index) {
    (void)self;
    return index == 0 ? &mediaFileSource : NULL;
}
static void* SourceGetTrack(void* self, uint32_t position) {
    (void)self;
    return position == 0 ? &trackSource : NULL;
}
static int32_t NoPortId(void* self, uint32_t position) {
    (void)self;
    (void)position;
    return 0;
}
static void SourceGetSelection(void* self, int64_t* start, int64_t* duration) {
    (void)self;
    *start = 0;
    *duration = 0;
}
static void SourceGetViewState(void* self, int64_t* horizontalStart, int64_t* horizontalDuration,
                               int32_t* trackControlsWidth, int32_t* verticalScrollOffset) {
    (void)self;
    *horizontalStart = 0;
    *horizontalDuration = 0;
    *trackControlsWidth = 0;
    *verticalScrollOffset = 0;
}
static void SourceGetTimeFormat(void* self, int32_t* code, int32_t* timeCodeFrameRate, bool* ntsc,
                                bool* dropFrame, int32_t* customFrameRate) {
    (void)self;
    *code = 0;
    *timeCodeFrameRate = 0;
    *ntsc = false;
    *dropFrame = false;
    *customFrameRate = 0;
}
static void SourceGetMixingOptions(void* self, bool* logarithmicPanMode, double* panPower) {
    (void)self;
    *logarithmicPanMode = false;
    *panPower = 0;
}
static void SourceGetTempo(void* self, double* beatsPerMinute, int32_t* beatsPerBar, int32_t* noteLength,
                           int32_t* subdivisions) {
    (void)self;
    *beatsPerMinute = 0;
    *beatsPerBar = 0;
    *noteLength = 0;
    *subdivisions = 0;
}

static const HostSessionSourceTable kSessionSourceTable = {
    AddRef, Release, SourceGetHeldObject, SourceGetFormatVersion, SessionReportProgress, SourceGetName,
    SourceGetSampleRate, SourceGetChannelType, SourceGetDuration, SourceGetBitDepth, One, SourceGetFile, Zero,
    NoObjectAt, One, SourceGetTrack, NoObject, Zero, NoPortId, NoObjectAt, NoObject, Zero, NoPortId, NoObjectAt,
    Zero, NoObjectAt, SourceGetSelection, ZeroInt64, SourceGetViewState, SourceGetTimeFormat,
    SourceGetMixingOptions, False, SourceGetTempo, ZeroInt64, NoObject, NoObject, NoObject};
static Counted sessionSource = {&kSessionSourceTable, 1, "SessionSource"};

/* ---- Files and the library ------------------------------------------------ */

/* The import document: header, one media file, one audio track. */
static const char kDocument[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<vmtx version=\"1.0\">\n"
    "  <session sampleRate=\"48000\" audioChannelType=\"stereo\" bitDepth=\"24\" duration=\"96000\">\n"
    "    <name>Chor \xC3\xA4 \xF0\x9F\x8E\xB5</name>\n"
    "    <tracks>\n"
    "      <audioTrack id=\"3\" index=\"0\" select=\"true\">\n"
    "        <trackParameters trackHeight=\"80\" trackHue=\"0.5\" trackMinimized=\"false\">"
    "<name>Stimme</name></trackParameters>\n"
    "      </audioTrack>\n"
    "    </tracks>\n"
    "  </session>\n"
    "  <files>\n"
    "    <file id=\"7\" absolutePath=\"/media/take.wav\" recoveryID=\"r-7\"/>\n"
    "  </files>\n"
    "</vmtx>\n";

enum { kMaxPath = 4096 };

/* A path in the work folder: UTF-16 for the plug-in, native for this program. */
typedef struct Path {
    char16_t wide[kMaxPath];
#ifndef _WIN32
    char narrow[kMaxPath];
#endif
} Path;

#ifdef _WIN32
static void MakePath(Path* path, const wchar_t* folder, const char16_t* name) {
    size_t length = 0;
    for (; folder[length] && length + 1 < kMaxPath; ++length) path->wide[length] = (char16_t)folder[length];
    path->wide[length++] = u'\\';
    for (size_t i = 0; name[i] && length + 1 < kMaxPath; ++i) path->wide[length++] = name[i];
    path->wide[length] = 0;
}
static FILE* OpenPath(const Path* path, const wchar_t* mode) { return _wfopen((const wchar_t*)path->wide, mode); }
#define MODE(text) L##text
#else
static void MakePath(Path* path, const char* folder, const char16_t* name) {
    snprintf(path->narrow, kMaxPath, "%s/%s", folder, Utf8(name));
    /* UTF-8 to UTF-16, for the names this program makes. */
    size_t length = 0;
    const unsigned char* in = (const unsigned char*)path->narrow;
    while (*in && length + 2 < kMaxPath) {
        uint32_t c = *in++;
        int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        c &= extra == 3 ? 0x07 : extra == 2 ? 0x0F : extra == 1 ? 0x1F : 0x7F;
        while (extra-- > 0 && *in) c = (c << 6) | (*in++ & 0x3F);
        if (c >= 0x10000) {
            c -= 0x10000;
            path->wide[length++] = (char16_t)(0xD800 | (c >> 10));
            path->wide[length++] = (char16_t)(0xDC00 | (c & 0x3FF));
        } else {
            path->wide[length++] = (char16_t)c;
        }
    }
    path->wide[length] = 0;
}
static FILE* OpenPath(const Path* path, const char* mode) { return fopen(path->narrow, mode); }
#define MODE(text) text
#endif

static char* ReadWhole(const Path* path) {
    FILE* file = OpenPath(path, MODE("rb"));
    if (!file) return NULL;
    static char text[1 << 16];
    const size_t length = fread(text, 1, sizeof text - 1, file);
    fclose(file);
    text[length] = 0;
    return text;
}

static void CheckContains(const char* document, const char* fragment) {
    char what[kLineLength + 32];
    snprintf(what, sizeof what, "the export holds %s", fragment);
    Check(document && strstr(document, fragment), what);
}

#ifdef _WIN32
static SessionInterfaceFunction LoadPlugIn(const wchar_t* path) {
    HMODULE module = LoadLibraryW(path);
    if (!module) return NULL;
    /* Through a generic function pointer, which converts to any function type. */
    FARPROC symbol = GetProcAddress(module, "SessionInterface");
    SessionInterfaceFunction entry;
    memcpy(&entry, &symbol, sizeof entry);
    return entry;
}
#else
static SessionInterfaceFunction LoadPlugIn(const char* path) {
    void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        fprintf(stderr, "%s\n", dlerror());
        return NULL;
    }
    void* symbol = dlsym(handle, "SessionInterface");
    SessionInterfaceFunction entry;
    memcpy(&entry, &symbol, sizeof entry);
    return entry;
}
#endif

#ifdef _WIN32
static int Run(const wchar_t* plugInPath, const wchar_t* folder) {
#else
static int Run(const char* plugInPath, const char* folder) {
#endif
    const SessionInterfaceFunction entry = LoadPlugIn(plugInPath);
    if (!entry) {
        fprintf(stderr, "cannot load the plug-in or find SessionInterface\n");
        return 1;
    }

    /* Registration. */
    Counted registrar = {&kRegistrarTable, 1, "Registrar"};
    Check(entry(0, &registrar) == 0, "registration succeeds");
    static const char* const kRegistration[] = {
        "Registrar.SetInterfaceVersion(1, 3)",
        "Registrar.RegisterPlugIn(3B9D7A21-5C6E-4F80-A1D2-7E4C9B0F1A63, \"Velomar Vmtx plug-in\")",
        "Registrar.AddImportFormat(\"Velomar Session\", [vmtx], 1)",
        "Registrar.AddExportFormat(\"Velomar Session\", [vmtx], 1)",
    };
    CheckCallsInOrder("registration", kRegistration, 4);
    CheckOnlyHostHolds(&registrar);
    Check(entry(99, NULL) == -2, "an unknown selector answers -2");
    Check(entry(4, NULL) == -6, "an import without a session answers -6");

    /* Import, from a file whose name is not ASCII. */
    Path document;
    MakePath(&document, folder, u"Chor \u00e4 \U0001F3B5.vmtx");
    FILE* file = OpenPath(&document, MODE("wb"));
    if (!file) {
        fprintf(stderr, "cannot write the document in the work folder\n");
        return 1;
    }
    fputs(kDocument, file);
    fclose(file);
    HostString importPath = {{&kStringTable, 1, "ImportPath"}, document.wide};
    HostPathSource importPathSource = {{&kPathSourceTable, 1, "ImportPathSource"}, &importPath};
    Check(entry(3, &importPathSource) == 0, "setting the import path succeeds");
    journalLength = 0;
    Check(entry(4, &session) == 0, "the import succeeds");
    static const char* const kImport[] = {
        "Session.SetChannelType(2)",
        "Session.SetSampleRate(48000)",
        "Session.SetDuration(96000)",
        "Session.SetBitDepth(24)",
        "Session.SetName(\"Chor \xC3\xA4 \xF0\x9F\x8E\xB5\")",
        "Session.GetTrack(3)",
        "Track.SetIndex(0)",
        "Track.SetKind(1)",
        "Track.SetSelected(true)",
        "Track.SetName(\"Stimme\")",
        "Track.SetHeight(80)",
        "Track.SetHue(0.5)",
        "Track.SetMinimized(false)",
        "Session.AddFile(7)",
        "MediaFile.SetPath(\"/media/take.wav\")",
        "MediaFile.SetRecoveryId(\"r-7\")",
    };
    CheckCallsInOrder("import", kImport, (int)(sizeof kImport / sizeof kImport[0]));
    for (int line = 0; line < journalLength; ++line) {
        if (strncmp(journal[line], "MessageSink.", 12) == 0) Check(false, journal[line]);
        if (strstr(journal[line], "below zero")) Check(false, journal[line]);
    }

    /* Export, into the same non-ASCII folder. */
    Path exported;
    MakePath(&exported, folder, u"Orgel \U0001F3B5.vmtx");
    HostString exportPath = {{&kStringTable, 1, "ExportPath"}, exported.wide};
    HostPathSource exportPathSource = {{&kPathSourceTable, 1, "ExportPathSource"}, &exportPath};
    Check(entry(3, &exportPathSource) == 0, "setting the export path succeeds");
    journalLength = 0;
    Check(entry(5, &sessionSource) == 0, "the export succeeds");
    Check(heldObject.references == 2, "the plug-in holds the held object after an export");
    const char* written = ReadWhole(&exported);
    Check(written != NULL, "the export wrote its file");
    CheckContains(written, "<vmtx version=\"1.0\">");
    CheckContains(written, "sampleRate=\"44100\"");
    CheckContains(written, "duration=\"5000000000\"");
    CheckContains(written, "bitDepth=\"32\"");
    CheckContains(written, "audioChannelType=\"stereo\"");
    CheckContains(written, "<name>Orgel \xC3\x9C \xF0\x9F\x8E\xB5</name>");
    CheckContains(written, "absolutePath=\"/media/Pfeife \xF0\x9F\x8E\xB5.wav\"");
    CheckContains(written, "id=\"5\"");
    CheckContains(written, "<audioTrack");
    CheckContains(written, "id=\"9\"");
    CheckContains(written, "index=\"2\"");
    CheckContains(written, "trackHeight=\"72\"");
    CheckContains(written, "trackHue=\"0.375\"");
    CheckContains(written, "<name>Pedal &amp; &lt;Bass&gt;</name>");
    CheckContains(written, "audioChannelType=\"mono\"");
    for (int line = 0; line < journalLength; ++line) {
        if (strstr(journal[line], "below zero")) Check(false, journal[line]);
    }

    Check(entry(2, NULL) == 0, "shutdown succeeds");
    const Counted* const objects[] = {&session, &track, &mediaFile, &messageSink,
                                      &sessionSource, &trackSource, &mediaFileSource, &heldObject,
                                      &sessionName.counted, &emptyText.counted, &filePath.counted,
                                      &trackName.counted, &importPath.counted, &importPathSource.counted,
                                      &exportPath.counted, &exportPathSource.counted};
    for (size_t i = 0; i < sizeof objects / sizeof objects[0]; ++i) CheckOnlyHostHolds(objects[i]);

    if (failures) {
        fprintf(stderr, "%d checks failed\n", failures);
        return 1;
    }
    printf("the plain C host: every check passed\n");
    return 0;
}

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: chost PLUGIN WORK_FOLDER\n");
        return 2;
    }
    return Run(argv[1], argv[2]);
}
#else
int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: chost PLUGIN WORK_FOLDER\n");
        return 2;
    }
    return Run(argv[1], argv[2]);
}
#endif
