/*
 * Records what the plug-in registers at start-up and answers its request for a path. Both classes
 * append their own journal lines to their public call list, without the facets the session objects
 * use. Leaks then reports on the reference counts, for the path source also on the strings it
 * handed out.
 */
#include "hostsim/plugin_host.h"

#include "hostsim/inspect.h"
#include "hostsim/journal.h"

namespace vspl::sim {
namespace {

constexpr bool kJournaling = true;  // a path source journals every call

// Null becomes empty text, since a string may not be built from a null pointer. Only the journal
// keeps the two apart, as null and "".
std::u16string TextOf(const char16_t* text) { return text ? std::u16string(text) : std::u16string(); }

// A null array, or a count of zero or less, gives no extensions. A null entry inside the array
// keeps its place as empty text.
RegisteredFormat FormatOf(const char16_t* formatName, const char16_t* const* extensions, int32_t count) {
    RegisteredFormat format{TextOf(formatName), {}};
    for (int32_t i = 0; extensions && i < count; ++i) format.extensions.push_back(TextOf(extensions[i]));
    return format;
}

}  // namespace

// Repeated calls add up here, while a second RegisterPlugIn replaces the stored id and name.
void Registrar::SetInterfaceVersion(int32_t major, int32_t minor) {
    calls.push_back(journal::Call("HostRegistrar", "SetInterfaceVersion", major, minor));
    interfaceVersions.emplace_back(major, minor);
}

void Registrar::RegisterPlugIn(const char* classId, const char16_t* displayName) {
    calls.push_back(journal::Call("HostRegistrar", "RegisterPlugIn", classId, displayName));
    this->classId = classId ? classId : "";
    this->displayName = TextOf(displayName);
}

void Registrar::AddImportFormat(const char16_t* formatName, const char16_t* const* extensions, int32_t count) {
    // The count bounds the array and is also written as its own argument, so a null array with
    // count 2 ends in "null, 2)".
    calls.push_back(
        journal::Call("HostRegistrar", "AddImportFormat", formatName, journal::Texts{extensions, count}, count));
    importFormats.push_back(FormatOf(formatName, extensions, count));
}

void Registrar::AddExportFormat(const char16_t* formatName, const char16_t* const* extensions, int32_t count) {
    calls.push_back(
        journal::Call("HostRegistrar", "AddExportFormat", formatName, journal::Texts{extensions, count}, count));
    exportFormats.push_back(FormatOf(formatName, extensions, count));
}

std::vector<std::string> Registrar::Leaks() const {
    std::vector<std::string> leaks;
    AppendLeak("registrar", *this, leaks);
    return leaks;
}

// strings_ is given calls, which is declared earlier and so already constructed; the strings'
// lines land in the same list as GetPath.
PathSource::PathSource(std::u16string path) : path(std::move(path)), strings_(calls, kJournaling) {}

// Journalled before the refusal is looked at, so a refused call still leaves its line.
HostString* PathSource::GetPath() {
    calls.push_back(journal::Call("HostPathSource", "GetPath"));
    return refuseGetPath ? nullptr : strings_.Make(path);
}

std::vector<std::string> PathSource::Leaks() const {
    std::vector<std::string> leaks;
    AppendLeak("path source", *this, leaks);
    strings_.AppendLeaks("path source", leaks);
    return leaks;
}

}  // namespace vspl::sim
