/*
 * Routes the host's numbered calls, each with an untyped object, to typed methods and turns their
 * outcome into status codes. Registration creates the serializer and shutdown drops it; the import
 * and export calls between them work on the path stored by the latest path call.
 */
#include "plugin/session_interface.h"

#include "host/host_string.h"
#include "host/plugin_host.h"
#include "host/qelcore.h"
#include "host/session.h"
#include "serializer/serializer.h"
#include "xml/xml_library.h"

namespace vspl {
namespace {

constexpr char kClassId[] = "3B9D7A21-5C6E-4F80-A1D2-7E4C9B0F1A63";

// The key carries its own text: the localizer returns what follows the first '=', so
// "$$$/.../PlugInName=Velomar Vmtx plug-in" yields "Velomar Vmtx plug-in".
String Localized(const char* key) { return qelcore::config::Localizer::Get().GetLocalizedString(key); }

}  // namespace

// Defaults for a plug-in that overrides nothing: lifecycle calls succeed, while path, import and
// export calls answer kNotProvided.
int32_t SessionInterface::Register(HostRegistrar&) { return kSuccess; }
int32_t SessionInterface::Reserved() { return kSuccess; }
int32_t SessionInterface::Shutdown() { return kSuccess; }
int32_t SessionInterface::SetFilePath(HostPathSource&) { return kNotProvided; }
int32_t SessionInterface::Import(HostSession&) { return kNotProvided; }
int32_t SessionInterface::Export(HostSessionSource&) { return kNotProvided; }

int32_t SessionInterface::Dispatch(int32_t selector, void* object) {
    // What an export left in held_ stays there after that call returns and is let go only here,
    // when the next call of any kind arrives.
    held_.Reset();
    // As unsigned, a negative selector becomes huge (-1 turns into 4294967295), so the single test
    // against 5 rejects both ends of the range.
    const auto choice = static_cast<uint32_t>(selector);
    if (choice > 5) return kUnknownSelector;
    // Selectors 1 and 2 use no object, so they must be answered before the null check.
    if (choice == 1) return Reserved();
    if (choice == 2) return Shutdown();
    if (!object) return kMissingObject;
    switch (choice) {
        case 0: {
            auto& registrar = *static_cast<HostRegistrar*>(object);
            registrar.SetInterfaceVersion(1, 3);
            return Register(registrar);
        }
        case 3:
            return SetFilePath(*static_cast<HostPathSource*>(object));
        case 4:
            return Import(*static_cast<HostSession*>(object));
        // Only 5 can reach this branch: 1 and 2 have returned and larger values were rejected.
        default: {
            auto& source = *static_cast<HostSessionSource*>(object);
            held_.Reset(source.GetHeldObject());
            return Export(source);
        }
    }
}

SessionNativeInterface::SessionNativeInterface() = default;
SessionNativeInterface::~SessionNativeInterface() = default;

int32_t SessionNativeInterface::Register(HostRegistrar& registrar) {
    StartXmlLibrary();
    const String plugInName = Localized("$$$/VelomarSessionPlugIns/VmtxNative/PlugInName=Velomar Vmtx plug-in");
    registrar.RegisterPlugIn(kClassId, plugInName.c_str());
    registrar.SetInterfaceVersion(1, 3);
    const String formatName =
        Localized("$$$/VelomarSessionPlugIns/VmtxNative/FormatNameVmtxNative=Velomar Session");
    const String extension = Widen("vmtx");
    const char16_t* const extensions[] = {extension.c_str()};
    registrar.AddImportFormat(formatName.c_str(), extensions, 1);
    registrar.AddExportFormat(formatName.c_str(), extensions, 1);
    serializer_ = std::make_unique<Serializer>();
    return kSuccess;
}

int32_t SessionNativeInterface::Shutdown() {
    StopXmlLibrary();
    serializer_.reset();
    return kSuccess;
}

// A path source that gives no string keeps the previous path.
int32_t SessionNativeInterface::SetFilePath(HostPathSource& pathSource) {
    const HostPtr<HostString> path(pathSource.GetPath());
    if (!path) return kSuccess;
    // A string object without characters clears the stored path, unlike a missing string object,
    // which keeps it.
    const char16_t* chars = path->GetChars();
    filePath_ = chars ? String(chars) : String();
    return kSuccess;
}

int32_t SessionNativeInterface::Import(HostSession& session) {
    // Without a serializer, before registration or after shutdown, the call reports success and
    // leaves the session untouched.
    if (!serializer_) return kSuccess;
    return serializer_->Read(filePath_, HostPtr<HostSession>(&session)) ? kSuccess : kImportFailed;
}

int32_t SessionNativeInterface::Export(HostSessionSource& source) {
    if (!serializer_) return kSuccess;
    return serializer_->Write(filePath_, HostPtr<HostSessionSource>(&source)) ? kSuccess : kExportFailed;
}

}  // namespace vspl
