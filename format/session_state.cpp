#include "format/session_state.h"

#include "serializer/reader_context.h"

namespace vspl {

// Names are compared as views: a different length answers at once.
using namespace std::string_view_literals;

namespace {

constexpr int32_t kTimeCode = 2;
constexpr double kDefaultBeatsPerMinute = 0.0;
constexpr double kDefaultPanPower = -3.0;

// The host's time display formats by name. The time-code variants share one
// name; the reader tells them apart by the frame rate and the NTSC and
// drop-frame flags.
struct TimeFormatName {
    const char16_t* name;
    int32_t code;
};

constexpr TimeFormatName kTimeFormatNames[] = {
    {u"timeFormatDecimal", 0},  {u"timeFormatSamples", 1}, {u"timeFormatTimeCode", kTimeCode},
    {u"timeFormatBarsAndBeats", 6},
};

// Codes also accepted as numbers, and the code each reads as.
constexpr TimeFormatName kTimeFormatNumbers[] = {
    {u"0", 0},          {u"1", 1},          {u"2", kTimeCode},  {u"3", kTimeCode}, {u"4", kTimeCode},
    {u"12", kTimeCode}, {u"13", kTimeCode}, {u"14", kTimeCode}, {u"6", 6},
};

bool IsTimeCode(int32_t code) {
    return code == 2 || code == 3 || code == 4 || code == 12 || code == 13 || code == 14;
}

// Any text not in the tables gives code 0.
int32_t ReadTimeFormat(const String& text) {
    for (const TimeFormatName& entry : kTimeFormatNames) {
        if (text == entry.name) return entry.code;
    }
    for (const TimeFormatName& entry : kTimeFormatNumbers) {
        if (text == entry.name) return entry.code;
    }
    return 0;
}

String TimeFormatText(int32_t code) {
    if (IsTimeCode(code)) return u"timeFormatTimeCode";
    for (const TimeFormatName& entry : kTimeFormatNames) {
        if (entry.code == code) return entry.name;
    }
    return FormatInt32(code);
}

// NTSC time code comes in variants by frame rate and drop frame.
int32_t RefineTimeCode(int32_t frameRate, bool dropFrame) {
    if (frameRate == 60) return dropFrame ? 13 : 12;
    if (frameRate == 24) return 14;
    return dropFrame ? 4 : 3;
}

bool WriteSelectionState(const WriteContext& out, HostPtr<HostSessionSource> source) {
    int64_t start = 0;
    int64_t duration = 0;
    source->GetSelection(&start, &duration);
    const AttributeMap attributes{{u"selectionStart", FormatInt64(start)},
                                  {u"selectionDuration", FormatInt64(duration)}};
    return WriteEmptyElement(out, u"selectionState", attributes);
}

bool WriteViewState(const WriteContext& out, HostPtr<HostSessionSource> source) {
    int64_t horizontalStart = 0;
    int64_t horizontalDuration = 0;
    int32_t trackControlsWidth = 0;
    int32_t verticalScrollOffset = 0;
    source->GetViewState(&horizontalStart, &horizontalDuration, &trackControlsWidth, &verticalScrollOffset);
    const AttributeMap attributes{
        {u"horizontalViewStart", FormatInt64(horizontalStart)},
        {u"horizontalViewDuration", FormatInt64(horizontalDuration)},
        {u"trackControlsWidth", FormatInt32(trackControlsWidth)},
        {u"verticalScrollOffset", FormatInt32(verticalScrollOffset)},
    };
    return WriteEmptyElement(out, u"viewState", attributes);
}

bool WriteTimeFormatState(const WriteContext& out, HostPtr<HostSessionSource> source) {
    int32_t code = 0;
    int32_t frameRate = 0;
    bool ntsc = false;
    bool dropFrame = false;
    int32_t customFrameRate = 0;
    source->GetTimeFormat(&code, &frameRate, &ntsc, &dropFrame, &customFrameRate);
    const bool link = source->GetLinkToDefaultTimeSettings();
    double beatsPerMinute = 0.0;
    int32_t beatsPerBar = 0;
    int32_t noteLength = 0;
    int32_t subdivisions = 0;
    source->GetTempo(&beatsPerMinute, &beatsPerBar, &noteLength, &subdivisions);
    const AttributeMap attributes{
        {u"timeFormat", TimeFormatText(code)},
        {u"timeCodeFrameRate", FormatInt32(frameRate)},
        {u"timeCodeNTSC", FormatBool(ntsc)},
        {u"timeCodeDropFrame", FormatBool(dropFrame)},
        {u"customFrameRate", FormatInt32(customFrameRate)},
        {u"linkToDefaultTimeSettings", FormatBool(link)},
        {u"beatsPerMinute", FormatDouble(beatsPerMinute, kDefaultBeatsPerMinute)},
        {u"beatsPerBar", FormatInt32(beatsPerBar)},
        {u"noteLength", FormatInt32(noteLength)},
        {u"subdivisions", FormatInt32(subdivisions)},
    };
    return WriteEmptyElement(out, u"timeFormatState", attributes);
}

bool WriteMixingOptionState(const WriteContext& out, HostPtr<HostSessionSource> source) {
    bool logarithmic = false;
    double panPower = 0.0;
    source->GetMixingOptions(&logarithmic, &panPower);
    return WriteEmptyElement(out, u"mixingOptionState",
                             {{u"defaultPanModeLogarithmic", FormatBool(logarithmic)},
                              {u"panPower", FormatDouble(panPower, kDefaultPanPower)}});
}

}  // namespace

// The play-head is staged as well: the end of `session` decides whether it
// or the selection start becomes the current time.
void StartSessionState(ReaderContext& context, const AttributeMap& attributes) {
    int64_t playHead = 0;
    int64_t smpteStart = 0;
    if (const String* value = FindAttribute(attributes, u"ctiPosition")) ParseInt64(*value, playHead);
    if (const String* value = FindAttribute(attributes, u"smpteStart")) ParseInt64(*value, smpteStart);
    context.area.playHead = playHead;
    context.session->SetCurrentTime(playHead);
    context.session->SetSmpteStart(smpteStart);
}

void StartSelectionState(ReaderContext& context, const AttributeMap& attributes) {
    int64_t start = 0;
    int64_t duration = 0;
    if (const String* value = FindAttribute(attributes, u"selectionStart")) ParseInt64(*value, start);
    if (const String* value = FindAttribute(attributes, u"selectionDuration")) ParseInt64(*value, duration);
    context.area.selectionStart = start;
    context.session->SetSelection(start, duration);
}

void StartViewState(ReaderContext& context, const AttributeMap& attributes) {
    int64_t horizontalStart = 0;
    int64_t horizontalDuration = 0;
    int32_t trackControlsWidth = 0;
    int32_t verticalScrollOffset = 0;
    for (const auto& [name, value] : attributes) {
        if (name == u"horizontalViewStart"sv) {
            ParseInt64(value, horizontalStart);
        } else if (name == u"horizontalViewDuration"sv) {
            ParseInt64(value, horizontalDuration);
        } else if (name == u"trackControlsWidth"sv) {
            ParseInt32(value, trackControlsWidth);
        } else if (name == u"verticalScrollOffset"sv) {
            ParseInt32(value, verticalScrollOffset);
        }
    }
    context.session->SetViewState(horizontalStart, horizontalDuration, trackControlsWidth, verticalScrollOffset);
}

void StartTimeFormatState(ReaderContext& context, const AttributeMap& attributes) {
    int32_t code = 0;
    int32_t frameRate = 0;
    bool ntsc = false;
    bool dropFrame = false;
    int32_t customFrameRate = 0;
    bool link = true;
    double beatsPerMinute = kDefaultBeatsPerMinute;
    int32_t beatsPerBar = 0;
    int32_t noteLength = 0;
    int32_t subdivisions = 0;
    for (const auto& [name, value] : attributes) {
        if (name == u"timeFormat"sv) {
            code = ReadTimeFormat(value);
        } else if (name == u"timeCodeFrameRate"sv) {
            ParseInt32(value, frameRate);
        } else if (name == u"timeCodeNTSC"sv) {
            ntsc = ParseBool(value);
        } else if (name == u"timeCodeDropFrame"sv) {
            dropFrame = ParseBool(value);
        } else if (name == u"customFrameRate"sv) {
            ParseInt32(value, customFrameRate);
        } else if (name == u"linkToDefaultTimeSettings"sv) {
            link = ParseBool(value);
        } else if (name == u"beatsPerMinute"sv) {
            beatsPerMinute = ParseDouble(value);
        } else if (name == u"beatsPerBar"sv) {
            ParseInt32(value, beatsPerBar);
        } else if (name == u"noteLength"sv) {
            ParseInt32(value, noteLength);
        } else if (name == u"subdivisions"sv) {
            ParseInt32(value, subdivisions);
        }
    }
    if (code == kTimeCode && ntsc) code = RefineTimeCode(frameRate, dropFrame);
    HostSession& session = *context.session;
    session.SetTimeFormat(code, frameRate, ntsc, dropFrame, customFrameRate);
    session.SetLinkToDefaultTimeSettings(link);
    session.SetTempo(beatsPerMinute, beatsPerBar, noteLength, subdivisions);
}

void StartMixingOptionState(ReaderContext& context, const AttributeMap& attributes) {
    bool logarithmic = false;
    double panPower = kDefaultPanPower;
    if (const String* value = FindAttribute(attributes, u"defaultPanModeLogarithmic"))
        logarithmic = ParseBool(*value);
    if (const String* value = FindAttribute(attributes, u"panPower")) panPower = ParseDouble(*value);
    context.session->SetMixingOptions(logarithmic, panPower);
}

bool WriteSessionState(const WriteContext& out, HostPtr<HostSessionSource> source) {
    const int64_t playHead = source->GetCurrentTime();
    const int64_t smpteStart = source->GetSmpteStart();
    if (!out.xml.StartElement(u"sessionState",
                              {{u"ctiPosition", FormatInt64(playHead)}, {u"smpteStart", FormatInt64(smpteStart)}}))
        return false;
    using ChildWriter = bool (*)(const WriteContext&, HostPtr<HostSessionSource>);
    static constexpr ChildWriter kChildren[] = {&WriteSelectionState, &WriteViewState, &WriteTimeFormatState,
                                                &WriteMixingOptionState};
    for (ChildWriter writeChild : kChildren) {
        if (!writeChild(out, source)) return false;
    }
    return out.xml.EndElement();
}

}  // namespace vspl
