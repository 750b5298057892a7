/*
 * Runs the plug-in's entry point against a simulated host, passing documents through files in a
 * scratch folder. Construction registers the plug-in and destruction shuts it down before removing
 * the folder. Each import or export goes through Run, which sets the path, performs the operation,
 * has the plug-in let go of what it kept and then checks the path source for leftover references.
 * Result codes go back to the caller, while a leftover reference aborts the process.
 */
#include "fuzz/driver.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "host/qelcore.h"

extern "C" int32_t SessionInterface(int32_t selector, void* object);

namespace vspl::fuzz {
namespace {

// These numbers are what SessionInterface receives, so they cannot be renumbered on this side
// alone.
enum Selector : int32_t { kRegister = 0, kReserved = 1, kShutdown = 2, kSetPath = 3, kImport = 4, kExport = 5 };

// A scratch folder in memory where the machine has one.
std::string MakeFolder() {
    std::error_code error;
    const char* base = std::filesystem::is_directory("/dev/shm", error) && access("/dev/shm", W_OK) == 0
                           ? "/dev/shm"
                           : "/tmp";
    // mkdtemp replaces the six X characters in place, which is why the pattern is a writable
    // string.
    std::string pattern = std::string(base) + "/vmtx-fuzz-XXXXXX";
    if (!mkdtemp(pattern.data())) Fail("cannot create a scratch folder in " + std::string(base));
    return pattern;
}

void Report(const char* what, const std::vector<std::string>& leaks, std::string& out) {
    for (const std::string& leak : leaks) out += std::string(what) + ": " + leak + "\n";
}

}  // namespace

void Fail(const std::string& message) {
    std::fprintf(stderr, "%s\n", message.c_str());
    std::fflush(stderr);
    // Aborting makes the fuzzer record the current input as a crash.
    std::abort();
}

Driver::Driver() : folder_(MakeFolder()) {
    // The cast comes before the conversion to void*, which carries no type: the address passed
    // must be that of the HostRegistrar base.
    if (SessionInterface(kRegister, static_cast<HostRegistrar*>(&registrar_)) != 0) Fail("registration failed");
}

Driver::~Driver() {
    SessionInterface(kShutdown, nullptr);
    // Taking the error code keeps remove_all from throwing a filesystem error out of the
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

std::string Driver::Path(const std::string& name) const { return folder_ + "/" + name; }

int32_t Driver::Import(sim::Session& session, const uint8_t* data, size_t size) {
    const std::string path = Path("input.vmtx");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the import opens it.
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                    static_cast<std::streamsize>(size));
    return ImportFile(session, path);
}

int32_t Driver::ImportFile(sim::Session& session, const std::string& path) {
    return Run(kImport, session.ImportSide(), path);
}

int32_t Driver::Export(sim::Session& session, const std::string& name) {
    const std::string path = Path(name);
    std::error_code ignored;
    // Removes the result of an earlier run, so that a document found here afterwards comes from
    // this export. A file that does not exist yet is no error.
    std::filesystem::remove(path, ignored);
    return Run(kExport, session.ExportSide(), path);
}

int32_t Driver::Run(int32_t selector, void* object, const std::string& path) {
    // A path source of its own: it keeps every string it hands out.
    sim::PathSource paths(qelcore::utility::UTF8to16(path));
    int32_t result = SessionInterface(kSetPath, static_cast<HostPathSource*>(&paths));
    // Runs only once the path was accepted; otherwise the code of the refused path is the result.
    if (result == 0) result = SessionInterface(selector, object);
    // Lets go of what an export asked the plug-in to keep, so that the
    // session may end with the input.
    SessionInterface(kReserved, nullptr);
    // Checked after the release call above, since references kept until then are legitimate.
    std::string leaks;
    Report("path source", paths.Leaks(), leaks);
    if (!leaks.empty()) Fail("references left by the plug-in:\n" + leaks);
    return result;
}

void Driver::CheckBalanced(const sim::Session& session, const char* what) {
    std::string leaks;
    Report("session", session.Leaks(), leaks);
    Report("registrar", registrar_.Leaks(), leaks);
    if (!leaks.empty()) Fail(std::string("references left after ") + what + ":\n" + leaks);
}

}  // namespace vspl::fuzz
