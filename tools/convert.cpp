// vmtx convert: sessions to and from DAWproject archives, through the
// plug-in and the in-memory host.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <system_error>

#include "hostsim/session.h"
#include "tools/command.h"
#include "tools/convert.h"
#include "tools/conversion_report.h"
#include "tools/dawproject_read.h"
#include "tools/dawproject_write.h"
#include "tools/utf8_path.h"
#include "tools/zip_archive.h"

namespace vspl::tool {
namespace {

// Unknown covers an unfamiliar extension as well as an unfamiliar --to value; Convert answers it
// with a usage message before either conversion starts.
enum class Target { Unknown, DawProject, Vmtx };

// The comparison is exact, so "song.DAWPROJECT" is Unknown, as is "-", which has no extension.
Target TargetOfName(const std::string& path) {
    const std::string extension = Utf8Name(Utf8Path(path).extension());
    if (extension == ".dawproject") return Target::DawProject;
    if (extension == ".vmtx") return Target::Vmtx;
    return Target::Unknown;
}

// The target named by --to, by OUT's extension, or (OUT "-") the other
// format than IN's.
Target ChooseTarget(const Arguments& arguments, const std::string& in, const std::string& out) {
    // --to wins over both names, and a value other than the two formats ends as Unknown instead of
    // falling back to an extension.
    if (arguments.Has("--to")) {
        const std::string to = arguments.Value("--to");
        return to == "dawproject" ? Target::DawProject : to == "vmtx" ? Target::Vmtx : Target::Unknown;
    }
    if (out != kStandardOutput) return TargetOfName(out);
    const Target source = TargetOfName(in);
    return source == Target::Vmtx ? Target::DawProject : source == Target::DawProject ? Target::Vmtx : Target::Unknown;
}

// A bare "song.vmtx" has an empty parent path, so the path is made absolute first.
std::string FolderOf(const std::string& path) { return Utf8Name(Utf8Path(AbsolutePath(path)).parent_path()); }

bool ToDawProject(Tool& tool, const std::string& in, const std::string& out, bool strict, ConversionReport& report) {
    sim::Session session;
    if (!ImportSession(tool, in, session)) return false;
    PrintMessages(session);
    const std::vector<ZipEntry> entries = WriteDawProject(session, FolderOf(in), report);
    // Losses are known once the entries are made in memory, so a strict run stops here with OUT
    // untouched; Convert prints the message.
    if (strict && report.AnythingLost()) return false;
    std::string archive;
    std::string error;
    if (!BuildZip(entries, archive, error)) {
        Fail("cannot build the archive: " + error);
        return false;
    }
    if (out == kStandardOutput) {
        // Text still buffered in std::cout goes out before the archive's bytes, and the fflush
        // below brings up a write error that a buffered fwrite would hide.
        std::cout.flush();
        if (std::fwrite(archive.data(), 1, archive.size(), stdout) != archive.size() || std::fflush(stdout) != 0) {
            Fail("cannot write the archive to standard output");
            return false;
        }
        return true;
    }
    if (!SaveAtomically(out, archive, error)) {
        Fail(error);
        return false;
    }
    return true;
}

// Media held inside the archive go into a temporary folder beside OUT, which
// becomes "OUT.media" once the session is written.
bool ToVmtx(Tool& tool, const std::string& in, const std::string& out, const std::string& schemaFolder, bool strict,
            ConversionReport& report) {
    if (!InputExists(in)) return false;
    DawProjectSource source;
    source.schemaFolder = schemaFolder;
    std::filesystem::path extracted;
    std::filesystem::path mediaFolder;
    if (out != kStandardOutput) {
        mediaFolder = Utf8Path(AbsolutePath(out + ".media"));
        // For OUT "song.vmtx" and process 4711 this is ".song.vmtx.media.4711", next to
        // "song.vmtx.media": the later rename stays within one folder, and runs at the same time
        // do not share a folder.
        extracted = mediaFolder.parent_path() / ("." + Utf8Name(mediaFolder.filename()) + "." + std::to_string(getpid()));
        source.extractFolder = Utf8Name(extracted);
        source.mediaFolder = Utf8Name(mediaFolder);
    }
    sim::Session session;
    std::string error;
    // Each failing return from here up to the rename has to call this, as the reader may have
    // extracted files already. Its own errors are dropped so that the first failure is the one
    // told.
    const auto removeExtracted = [&] {
        std::error_code ignored;
        if (!extracted.empty()) std::filesystem::remove_all(extracted, ignored);
    };
    if (!ReadDawProject(in, source, session, report, error)) {
        removeExtracted();
        Fail(error);
        return false;
    }
    if (strict && report.AnythingLost()) {
        removeExtracted();
        return false;
    }
    std::error_code failed;
    // An archive whose media are all external extracts nothing, and then OUT.media is neither
    // checked nor made.
    const bool extractedAny = !extracted.empty() && std::filesystem::exists(extracted, failed);
    // The media of an earlier conversion are not overwritten, nor mixed with these.
    if (extractedAny && std::filesystem::exists(mediaFolder, failed)) {
        removeExtracted();
        Fail(Utf8Name(mediaFolder) + " already exists: remove it or choose another OUT");
        return false;
    }
    PluginLibrary* plugin = tool.Plugin();
    if (!plugin) {
        removeExtracted();
        return false;
    }
    Run run(*plugin);
    if (!run.Register() || !run.Export(session, out, in)) {
        removeExtracted();
        return false;
    }
    PrintMessages(session);
    if (extractedAny) {
        // The session already names its files under mediaFolder, so its paths hold once this
        // rename is done.
        std::filesystem::rename(extracted, mediaFolder, failed);
        if (failed) {
            // The text is taken now because the remove below reuses `failed`.
            const std::string problem = failed.message();
            removeExtracted();
            std::filesystem::remove(Utf8Path(out), failed);  // a session without its media is no conversion
            Fail("cannot move the extracted media to " + Utf8Name(mediaFolder) + ": " + problem);
            return false;
        }
    }
    return true;
}

}  // namespace

int Convert(Tool& tool, const std::vector<std::string>& operands) {
    Arguments arguments;
    if (!arguments.Parse(operands, {{"--to", true}, {"--report", true}, {"--strict"}, {"--schemas", true}}, {"IN", "OUT"})) {
        return tool.Misuse(arguments.problem());
    }
    const std::string& in = arguments.positional()[0];
    const std::string& out = arguments.positional()[1];
    const Target target = ChooseTarget(arguments, in, out);
    if (target == Target::Unknown) {
        return tool.Misuse("cannot tell the direction: name OUT .dawproject or .vmtx, or give --to dawproject|vmtx");
    }
    // Writing OUT would replace the input. Standard output names no file and skips the check.
    if (out != kStandardOutput && AbsolutePath(in) == AbsolutePath(out)) return tool.Misuse("OUT names IN");
    const bool strict = arguments.Has("--strict");
    const std::string schemaFolder = arguments.Has("--schemas") ? arguments.Value("--schemas") : DefaultDawProjectSchemas();

    ConversionReport report;
    const bool converted = target == Target::DawProject ? ToDawProject(tool, in, out, strict, report)
                                                        : ToVmtx(tool, in, out, schemaFolder, strict, report);
    // Standard output may be carrying the converted data, so the report goes to standard error,
    // after a failed conversion too.
    report.Print(std::cerr);
    bool reported = true;
    if (arguments.Has("--report")) {
        std::string error;
        reported = SaveAtomically(arguments.Value("--report"), report.ToJson().dump(2) + "\n", error);
        if (!reported) Fail("cannot write the report: " + error);
    }
    if (strict && report.AnythingLost()) Fail("--strict: values would be lost; nothing was written");
    // A report that cannot be saved turns the exit status to failure although OUT may have been
    // written.
    return converted && reported ? kExitOk : kExitFailed;
}

}  // namespace vspl::tool
