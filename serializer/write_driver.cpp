// The export: the document's sections in their fixed order.
#include "format/routing.h"
#include "format/session.h"
#include "host/session.h"
#include "serializer/impl.h"
#include "xml/writer.h"

namespace vspl {
namespace {

constexpr int32_t kSectionCount = ReaderContext::kSectionCount;

bool WriteDocument(SessionXMLWriter& xml, const String& path, HostSessionSource& source) {
    if (!xml.CreateDocument(u"vmtx")) return false;
    int32_t major = 0;
    int32_t minor = 0;
    source.GetFormatVersion(&major, &minor);
    if (!xml.SetRootAttributes({{u"version", FormatInt32(major) + u"." + FormatInt32(minor)}})) return false;

    const WriteContext out{xml, path};
    using SectionWriter = bool (*)(const WriteContext&, HostPtr<HostSessionSource>);
    static constexpr SectionWriter kSections[] = {&WriteSessionSection, &WriteFilesSection,
                                                  &WriteAudioDeviceSection};
    int32_t step = 2;
    for (SectionWriter writeSection : kSections) {
        // A section that raises has failed like one that answers false; its
        // progress is reported all the same.
        bool written = false;
        try {
            written = writeSection(out, HostPtr<HostSessionSource>(&source));
        } catch (...) {
            written = false;
        }
        source.ReportProgress(step++, kSectionCount, 0, 0);
        if (!written) return false;
    }
    return xml.Save();
}

}  // namespace

bool Serializer::Impl::Write(const String& path, HostPtr<HostSessionSource> source) {
    if (path.empty()) return false;
    context_.filePath = path;
    source->ReportProgress(1, kSectionCount, 0, 0);
    // Whatever a writer or the XML library raises fails the export; nothing
    // has been saved by then.
    try {
        SessionXMLWriter xml(path);
        return WriteDocument(xml, path, *source);
    } catch (...) {
        return false;
    }
}

}  // namespace vspl
