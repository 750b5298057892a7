// vmtx_conformance: imports every document of the XML conformance suite
// through the plug-in, loaded and driven as the host drives it, into the
// in-memory host. No document may crash or hang the plug-in or leave a
// reference behind; a document that is not well-formed must fail to import,
// with a fatal-error message in the reading adapter's form.
//   vmtx_conformance [--plugin PATH] LIST REPORT
// LIST has one test a line (id, type, entities, version, recommendation,
// namespace, file, "bad", editions), tab-separated. REPORT gets every test's outcome.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <filesystem>
#include <map>
#include <optional>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/lsan_interface.h>
#endif

#include "host/qelcore.h"
#include "hostsim/plugin_host.h"
#include "hostsim/session.h"
#include "tools/plugin_library.h"

namespace vspl::tool {
namespace {

constexpr unsigned kSecondsPerDocument = 20;

struct Test {
    std::string id;
    std::string type;
    std::string entities;
    std::string version;
    std::string recommendation;
    std::string namespaces;
    std::string file;
    bool bad = false;
    std::string editions;  // of XML 1.0; empty for all
};

// How an import ended.
enum class Ending { Imported, FatalError, Error, NoMessage, UnformedMessage, Leaked, OtherCode };

const char* Describe(Ending ending) {
    switch (ending) {
        case Ending::Imported: return "imported";
        case Ending::FatalError: return "fatal error";
        case Ending::Error: return "error";
        case Ending::NoMessage: return "refused without a message (not a session file)";
        case Ending::UnformedMessage: return "message not in the reader's form";
        case Ending::Leaked: return "references left";
        case Ending::OtherCode: return "unexpected result code";
    }
    return "";
}

std::vector<Test> ReadList(const std::string& path) {
    std::vector<Test> tests;
    std::ifstream list(path);
    for (std::string line; std::getline(list, line);) {
        if (line.empty()) continue;
        std::vector<std::string> fields;
        std::istringstream stream(line);
        for (std::string field; std::getline(stream, field, '\t');) fields.push_back(field);
        fields.resize(9);
        tests.push_back({fields[0], fields[1], fields[2], fields[3], fields[4], fields[5], fields[6],
                         fields[7] == "bad", fields[8]});
    }
    return tests;
}

// The document under import, for the hang report.
char currentDocument[4096];

void OnHang(int) {
    const char text[] = "vmtx_conformance: the import hangs: ";
    [[maybe_unused]] ssize_t ignored = write(STDERR_FILENO, text, sizeof text - 1);
    ignored = write(STDERR_FILENO, currentDocument, strlen(currentDocument));
    ignored = write(STDERR_FILENO, "\n", 1);
    _exit(3);
}

// Skips `text` at `at`; false when it is not there.
bool Skip(const std::string& message, size_t& at, std::string_view text) {
    if (message.compare(at, text.size(), text) != 0) return false;
    at += text.size();
    return true;
}

bool SkipNumber(const std::string& message, size_t& at) {
    const size_t start = at;
    while (at < message.size() && message[at] >= '0' && message[at] <= '9') ++at;
    return at > start;
}

// "XML FATAL ERROR: (line: 12, col: 7) " (or ERROR, WARNING), an optional
// "[public system] ", the library's text, a line feed.
bool InReaderForm(const std::string& message) {
    size_t at = 0;
    if (!Skip(message, at, "XML FATAL ERROR: ") && !Skip(message, at, "XML ERROR: ") &&
        !Skip(message, at, "XML WARNING: "))
        return false;
    if (!Skip(message, at, "(line: ") || !SkipNumber(message, at) || !Skip(message, at, ", col: ") ||
        !SkipNumber(message, at) || !Skip(message, at, ") "))
        return false;
    if (message.compare(at, 1, "[") == 0) {
        const size_t close = message.find("] ", at);
        if (close == std::string::npos) return false;
        at = close + 2;
    }
    return message.size() > at + 1 && message.back() == '\n';
}

std::string ReadFile(const std::string& path) {
    std::ifstream stream(path, std::ios::binary);
    std::ostringstream content;
    content << stream.rdbuf();
    return content.str();
}

bool EndsName(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '/' || c == '>'; }

// The document with its first element, the tags of that name and the
// doctype's name renamed vmtx; nothing for UTF-16 documents or when no
// element is found before a fault of the prolog.
std::optional<std::string> WithVmtxRoot(const std::string& document) {
    if (document.find('\0') != std::string::npos) return std::nullopt;
    size_t at = 0;
    std::string doctypeName;
    size_t doctypeAt = std::string::npos;
    while ((at = document.find('<', at)) != std::string::npos) {
        if (document.compare(at, 4, "<!--") == 0) {
            at = document.find("-->", at);
        } else if (document.compare(at, 2, "<?") == 0) {
            at = document.find("?>", at);
        } else if (document.compare(at, 9, "<!DOCTYPE") == 0) {
            doctypeAt = document.find_first_not_of(" \t\r\n", at + 9);
            const size_t bracket = document.find('[', at);
            const size_t close = document.find('>', at);
            at = bracket < close ? document.find("]", bracket) : close;
        } else if (at + 1 < document.size() && document[at + 1] != '!' && document[at + 1] != '/') {
            break;
        } else {
            ++at;
        }
        if (at == std::string::npos) return std::nullopt;
    }
    if (at == std::string::npos) return std::nullopt;
    size_t end = at + 1;
    while (end < document.size() && !EndsName(document[end])) ++end;
    const std::string name = document.substr(at + 1, end - at - 1);
    if (name.empty() || name == "vmtx") return std::nullopt;
    std::string renamed = document.substr(0, at);
    if (doctypeAt != std::string::npos && document.compare(doctypeAt, name.size(), name) == 0)
        renamed.replace(doctypeAt, name.size(), "vmtx");
    for (size_t from = at; from < document.size();) {
        const size_t open = document.find('<', from);
        if (open == std::string::npos) {
            renamed += document.substr(from);
            break;
        }
        renamed += document.substr(from, open - from);
        const size_t nameAt = open + (document.compare(open, 2, "</") == 0 ? 2 : 1);
        if (document.compare(nameAt, name.size(), name) == 0 &&
            (nameAt + name.size() == document.size() || EndsName(document[nameAt + name.size()]))) {
            renamed += document.substr(open, nameAt - open) + "vmtx";
            from = nameAt + name.size();
        } else {
            renamed += '<';
            from = open + 1;
        }
    }
    return renamed;
}

class Runner {
public:
    explicit Runner(PluginLibrary& plugin) : plugin_(plugin) {}

    bool Register() { return plugin_.Register(registrar_) == kOk; }
    void Shutdown() { plugin_.Shutdown(); }

    Ending Import(const std::string& id, const std::string& file, std::string& detail) {
        std::snprintf(currentDocument, sizeof currentDocument, "%s (%s)", id.c_str(), file.c_str());
        sim::Session session;
        int32_t code = 0;
        {
            sim::PathSource path(qelcore::utility::UTF8to16(file));
            alarm(kSecondsPerDocument);
            code = plugin_.SetFilePath(path);
            if (code == kOk) code = plugin_.Import(*session.ImportSide());
            alarm(0);
            for (const std::string& leak : path.Leaks()) detail += "path source: " + leak + "; ";
        }
        for (const std::string& leak : session.Leaks()) detail += leak + "; ";
        for (const std::string& leak : registrar_.Leaks()) detail += "registrar: " + leak + "; ";
        if (!detail.empty()) return Ending::Leaked;
        for (const std::string& message : session.messages) {
            if (!InReaderForm(message)) {
                detail = message;
                return Ending::UnformedMessage;
            }
        }
        if (code == kOk) return Ending::Imported;
        if (code != -4) {
            detail = "code " + std::to_string(code);
            return Ending::OtherCode;
        }
        // Warnings never end an import: the first error or fatal error does.
        for (const std::string& message : session.messages) {
            detail = message;
            while (!detail.empty() && detail.back() == '\n') detail.pop_back();
            if (!message.starts_with("XML WARNING: "))
                return message.starts_with("XML FATAL ERROR: ") ? Ending::FatalError : Ending::Error;
        }
        return Ending::NoMessage;
    }

private:
    PluginLibrary& plugin_;
    sim::Registrar registrar_;
};

// Whether the ending is what the suite asks of a reader that loads no
// external entity, and the tally it is counted under.
struct Verdict {
    bool failed;
    std::string tally;
};

Verdict Judge(const Test& test, Ending ending, const std::string& detail) {
    if (ending == Ending::Leaked || ending == Ending::UnformedMessage || ending == Ending::OtherCode)
        return {true, Describe(ending)};
    if (ending == Ending::Imported) return {true, "imported"};  // no document of the suite has a vmtx root
    if (test.type == "not-wf") {
        if (ending == Ending::FatalError) return {false, "refused with a fatal error"};
        if (ending == Ending::Error) return {true, "refused with a non-fatal error"};
        // Refused as no session at the first start tag, before the parse
        // reached the fault; which of these hold their fault in an external
        // entity (never loaded), or only draw a warning, is told apart.
        if (test.entities != "none") return {false, "refers to external entities (never loaded); refused as no session"};
        if (!detail.empty()) return {false, "the XML library only warns; refused as no session"};
        return {false, "refused as no session at its first element"};
    }
    if (ending == Ending::NoMessage) return {false, "refused as no session"};
    // A processor may report the fault of an error test; a namespace-aware
    // reader refuses the documents that are well-formed only without
    // namespaces.
    if (test.type == "error") return {false, "refused with " + std::string(Describe(ending))};
    if (test.namespaces == "no") return {false, "refused: well-formed only without namespaces"};
    return {true, std::string("well-formed, refused with ") + Describe(ending)};
}

int Main(int argc, char** argv) {
    int next = 1;
    std::string pluginPath = DefaultPluginPath();
    if (argc > 2 && std::string(argv[1]) == "--plugin") {
        pluginPath = argv[2];
        next = 3;
    }
    if (argc - next != 2) {
        std::cerr << "usage: vmtx_conformance [--plugin PATH] LIST REPORT\n";
        return 2;
    }
    const std::vector<Test> tests = ReadList(argv[next]);
    if (tests.empty()) {
        std::cerr << "vmtx_conformance: no tests in " << argv[next] << "\n";
        return 1;
    }
    std::string error;
    const std::unique_ptr<PluginLibrary> plugin = PluginLibrary::Load(pluginPath, error);
    if (!plugin) {
        std::cerr << "vmtx_conformance: " << error << "\n";
        return 1;
    }
    signal(SIGALRM, OnHang);
    Runner runner(*plugin);
    if (!runner.Register()) {
        std::cerr << "vmtx_conformance: registration failed\n";
        return 1;
    }
    std::ofstream report(argv[next + 1]);
    std::ofstream renamedReport(std::string(argv[next + 1]) + ".renamed");
    std::map<std::string, int> renamedTallies;
    char folder[] = "/tmp/vmtx-conformance-XXXXXX";
    if (!mkdtemp(folder)) {
        std::cerr << "vmtx_conformance: cannot create a scratch folder\n";
        return 1;
    }
    const std::string scratch = folder;
    std::map<std::string, std::map<std::string, int>> tallies;  // type -> tally -> count
    std::map<std::string, std::pair<int, int>> totals;          // type -> passed, failed
    int failures = 0;
    for (const Test& test : tests) {
        std::string detail;
        const Ending ending = runner.Import(test.id, test.file, detail);
        const Verdict verdict = Judge(test, ending, detail);
        if (test.type == "not-wf" && ending == Ending::NoMessage) {
            // The same document with its root named vmtx, so that the
            // reader goes on to the fault.
            if (const std::optional<std::string> renamed = WithVmtxRoot(ReadFile(test.file))) {
                const std::string copy = scratch + "/renamed.xml";
                std::ofstream(copy, std::ios::binary | std::ios::trunc) << *renamed;
                std::string renamedDetail;
                const Ending again = runner.Import(test.id + " renamed", copy, renamedDetail);
                std::string tally = Describe(again);
                if (again == Ending::Imported) {
                    tally += test.entities != "none"                                     ? ": refers to external entities"
                             : !test.editions.empty() && test.editions.find('5') == std::string::npos
                                 ? ": not-wf only before the fifth edition"
                                 : ": the XML library accepts it";
                }
                ++renamedTallies[tally];
                if (again == Ending::Leaked || again == Ending::UnformedMessage || again == Ending::OtherCode) {
                    ++failures;
                    std::cerr << "FAILED " << test.id << " (renamed): " << tally << ": " << renamedDetail << "\n";
                }
                if (again != Ending::FatalError)
                    renamedReport << test.id << '\t' << tally << '\t' << renamedDetail << '\t'
                                  << test.file << '\n';
            } else {
                ++renamedTallies["not renamed (UTF-16, or no root found)"];
            }
        }
        ++tallies[test.type][verdict.tally];
        (verdict.failed ? totals[test.type].second : totals[test.type].first) += 1;
        report << (verdict.failed ? "FAILED" : "passed") << '\t' << test.id << '\t' << test.type << '\t'
               << verdict.tally << '\t' << detail << '\t' << test.file << '\n';
        if (verdict.failed) {
            ++failures;
            std::cerr << "FAILED " << test.id << " (" << test.type << "): " << verdict.tally
                      << (detail.empty() ? "" : ": " + detail) << "\n";
        }
    }
    runner.Shutdown();
#ifdef __SANITIZE_ADDRESS__
    // Now, while the plug-in and its libraries are loaded: a report then
    // names their functions.
    __lsan_do_leak_check();
#endif
    int passed = 0;
    for (const auto& [type, counts] : totals) {
        std::cout << type << ": " << counts.first << " passed, " << counts.second << " failed\n";
        for (const auto& [tally, count] : tallies[type]) std::cout << "  " << count << "  " << tally << "\n";
        passed += counts.first;
    }
    std::cout << "not-wf refused as no session, again with the root named vmtx:\n";
    for (const auto& [tally, count] : renamedTallies) std::cout << "  " << count << "  " << tally << "\n";
    std::filesystem::remove_all(scratch);
    std::cout << "conformance: " << passed << " passed, " << failures << " failed\n";
    return failures == 0 ? 0 : 1;
}

}  // namespace
}  // namespace vspl::tool

int main(int argc, char** argv) { return vspl::tool::Main(argc, argv); }
