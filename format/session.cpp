#include "format/session.h"

#include "format/channel_layout.h"
#include "format/clip_groups.h"
#include "format/metronome.h"
#include "format/properties.h"
#include "format/session_state.h"
#include "format/tracks.h"
#include "host/media_file.h"
#include "host/qelcore.h"
#include "host/velcore.h"
#include "serializer/reader_context.h"

namespace vspl {

// Names are compared as views: a different length answers at once.
using namespace std::string_view_literals;

namespace {

namespace files = qelcore::filesupport;

// Looked up once per process: the text does not change while the host runs.
const String& FormatDescriptionTemplate() {
    static const String text = qelcore::config::Localizer::Get().GetLocalizedString(
        "$$$/SessionPlugIns/VmtxNative/FormatDescription=Korvane Velomar @0 Multitrack Session");
    return text;
}

// "8.1.0" gives "8.1"; a version without a full stop stays whole.
String ShortVersion(const String& version) {
    const size_t lastStop = version.rfind(u'.');
    return lastStop == String::npos ? version : version.substr(0, lastStop);
}

// The children of `session` after its `name`, in their fixed order.
bool WriteSessionChildren(const WriteContext& out, HostSessionSource& source) {
    using SectionWriter = bool (*)(const WriteContext&, HostPtr<HostSessionSource>);
    static constexpr SectionWriter kSections[] = {&WriteTracksSection, &WriteSessionState, &WriteXmpMetadata,
                                                  &WriteClipGroups,    &WriteMetronome,    &WriteProperties};
    for (SectionWriter writeSection : kSections) {
        if (!writeSection(out, HostPtr<HostSessionSource>(&source))) return false;
    }
    return true;
}

bool WriteMediaFile(const WriteContext& out, HostMediaFileSource& file) {
    AttributeMap attributes{{u"id", FormatUInt32(file.GetID())}};
    const String path = CopyText(file.GetPath());
    if (!path.empty()) {
        const String relative =
            files::MakeNormalizedRelativePath(files::File(path), files::File(out.sessionPath));
        if (!relative.empty()) attributes[u"relativePath"] = relative;
        attributes[u"absolutePath"] = path;
    }
    const String handlerId = CopyText(file.GetMediaHandler());
    if (!handlerId.empty()) {
        String handlerName;
        if (velcore::utility::TranslateToHumanReadableMediaHandler(handlerId, handlerName))
            attributes[u"mediaHandler"] = handlerName;
        attributes[u"mediaHandlerID"] = handlerId;
    }
    const String recoveryId = CopyText(file.GetRecoveryId());
    if (!recoveryId.empty()) attributes[u"recoveryID"] = recoveryId;
    const String settings = CopyText(file.GetImporterPrivateSettings());
    if (!settings.empty()) attributes[u"importerPrivateSettings"] = settings;
    return WriteEmptyElement(out, u"file", attributes);
}

}  // namespace

void StartSession(ReaderContext& context, const AttributeMap& attributes) {
    int32_t sampleRate = 48000;
    int64_t duration = 0;
    uint32_t bitDepth = 32;
    String applicationVersion = u"4.0";
    HostSession& session = *context.session;
    for (const auto& [name, value] : attributes) {
        if (name == u"sampleRate"sv) {
            ParseInt32(value, sampleRate);
        } else if (name == u"audioChannelType"sv) {
            if (uint32_t code = 0; ReadChannelLayout(value, code)) session.SetChannelType(code);
        } else if (name == u"duration"sv) {
            ParseInt64(value, duration);
        } else if (name == u"bitDepth"sv) {
            ParseUInt32(value, bitDepth);
        } else if (name == u"appVersion"sv) {
            applicationVersion = value;
        }
    }
    context.area.applicationVersion = applicationVersion;
    session.SetSampleRate(sampleRate);
    session.SetDuration(duration);
    session.SetBitDepth(bitDepth);
    const String replacements[10] = {applicationVersion};
    const String description = qelcore::utility::ReplaceInString(FormatDescriptionTemplate(), replacements);
    session.SetFormatDescription(description.c_str());
}

// Documents of version 4.0 kept the play-head in the selection start.
void EndSession(ReaderContext& context) {
    const AreaState& area = context.area;
    context.session->SetCurrentTime(area.applicationVersion == u"4.0"sv ? area.selectionStart : area.playHead);
    context.ProgressStep();
}

void EndSessionName(ReaderContext& context) {
    Trim(context.text);
    context.session->SetName(context.text.c_str());
}

void StartFile(ReaderContext& context, const AttributeMap& attributes) {
    StagedMediaFile& file = context.area.file;
    file = StagedMediaFile();
    // In the map's order `absolutePath` comes before `relativePath`, and
    // `mediaHandler` before `mediaHandlerID`, which wins.
    for (const auto& [name, value] : attributes) {
        if (name == u"id"sv) {
            ParseInt32(value, file.id);
        } else if (name == u"absolutePath"sv) {
            file.resolvedPath = value;
        } else if (name == u"relativePath"sv) {
            file.relativePath = value;
            const files::File candidate = files::MakeFileFromPath(value, files::File(context.filePath));
            if (file.resolvedPath.empty() ||
                (!files::File(file.resolvedPath).Exists() && candidate.Exists()))
                file.resolvedPath = candidate.FullPath();
        } else if (name == u"mediaHandler"sv) {
            String handlerId;
            if (velcore::utility::TranslateFromHumanReadableMediaHandler(value, handlerId))
                file.mediaHandlerId = handlerId;
        } else if (name == u"mediaHandlerID"sv) {
            file.mediaHandlerId = value;
        } else if (name == u"recoveryID"sv) {
            file.recoveryId = value;
        } else if (name == u"importerPrivateSettings"sv) {
            file.importerSettings = value;
        }
    }
    const HostPtr<HostMediaFile> mediaFile(context.session->AddFile(file.id));
    if (!mediaFile) return;
    mediaFile->SetPath(file.resolvedPath.c_str());
    if (!file.mediaHandlerId.empty()) mediaFile->SetMediaHandler(file.mediaHandlerId.c_str());
    if (!file.recoveryId.empty()) mediaFile->SetRecoveryId(file.recoveryId.c_str());
    if (!file.importerSettings.empty()) mediaFile->SetImporterPrivateSettings(file.importerSettings.c_str());
}

bool WriteSessionSection(const WriteContext& out, HostPtr<HostSessionSource> source) {
    const uint32_t sampleRate = source->GetSampleRate();
    const int32_t channelType = source->GetChannelType();
    const int64_t duration = source->GetDuration();
    const uint32_t bitDepth = source->GetBitDepth();
    const String version = qelcore::config::GetClientVersion();
    const AttributeMap attributes{
        {u"sampleRate", FormatUInt32(sampleRate)},
        {u"audioChannelType", ChannelLayoutWord(static_cast<uint32_t>(channelType))},
        {u"duration", FormatInt64(duration)},
        {u"bitDepth", FormatUInt32(bitDepth)},
        {u"appVersion", ShortVersion(version)},
        {u"appBuild", version + u"." + qelcore::config::GetClientBuildNumber()},
    };
    if (!out.xml.StartElement(u"session", attributes)) return false;

    const String name = CopyText(source->GetName());
    if (!out.xml.StartElement(u"name", {})) return false;
    if (!name.empty() && !out.xml.AddText(name)) return false;
    if (!out.xml.EndElement()) return false;

    if (!WriteSessionChildren(out, *source)) return false;
    return out.xml.EndElement();
}

bool WriteFilesSection(const WriteContext& out, HostPtr<HostSessionSource> source) {
    const uint32_t count = source->GetFileCount();
    if (!out.xml.StartElement(u"files", {})) return false;
    for (uint32_t index = 0; index < count; ++index) {
        const HostPtr<HostMediaFileSource> file(source->GetFile(index));
        if (file && !WriteMediaFile(out, *file)) return false;
    }
    return out.xml.EndElement();
}

}  // namespace vspl
