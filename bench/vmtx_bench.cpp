// Import and export of synthetic session documents through the plug-in,
// against the XML library alone on the same documents: a SAX2 parse with an
// empty handler, and building the same DOM tree and saving it with the same
// serializer settings; and export against the floor of writing the same
// bytes with one write().
//
//   vmtx_bench [--documents DIR] [--sizes 1,10,100] [benchmark options]
//
// Documents missing from DIR are generated (seed 1). After the runs a table
// gives throughput, the ratio to the library alone and the peak memory. Times
// are processor times (the file writes' system time included), so that a
// busy machine's waits stay out; with --benchmark_repetitions the table takes
// the fastest repetition.
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/LocalFileInputSource.hpp>
#include <xercesc/framework/MemBufFormatTarget.hpp>
#include <xercesc/sax2/Attributes.hpp>
#include <xercesc/sax2/DefaultHandler.hpp>
#include <xercesc/sax2/SAX2XMLReader.hpp>
#include <xercesc/sax2/XMLReaderFactory.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/XMLUni.hpp>

#include "host/qelcore.h"
#include "hostsim/plugin_host.h"
#include "hostsim/session.h"
#include "tools/generate.h"
#include "tools/plugin_library.h"

// Heap accounting: every allocation of the process (the plug-in's, the XML
// library's and the in-memory host's, operator new and the C allocator
// alike) passes through the allocator functions below, which stand in for
// the C library's and hand on to it. Counted only during the one untimed
// run of each benchmark that measures memory, so that the timed runs pay
// nothing for it.
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* block);
}

namespace {
bool heapCounting = false;
size_t heapNow = 0;
size_t heapPeak = 0;

void* Counted(void* block) {
    if (block && heapCounting) {
        heapNow += malloc_usable_size(block);
        heapPeak = std::max(heapPeak, heapNow);
    }
    return block;
}
// A block from before the count began may be freed during it.
void Uncount(size_t size) {
    if (heapCounting) heapNow -= std::min(heapNow, size);
}
size_t SizeOf(void* block) { return block ? malloc_usable_size(block) : 0; }
}  // namespace

extern "C" {
void* malloc(size_t size) noexcept { return Counted(__libc_malloc(size)); }
void* calloc(size_t count, size_t size) noexcept { return Counted(__libc_calloc(count, size)); }
void* realloc(void* block, size_t size) noexcept {
    const size_t before = heapCounting ? SizeOf(block) : 0;
    void* grown = __libc_realloc(block, size);
    if (grown || size == 0) Uncount(before);
    return Counted(grown);
}
void free(void* block) noexcept {
    if (heapCounting) Uncount(SizeOf(block));
    __libc_free(block);
}
void* memalign(size_t alignment, size_t size) noexcept { return Counted(__libc_memalign(alignment, size)); }
void* aligned_alloc(size_t alignment, size_t size) noexcept { return memalign(alignment, size); }
int posix_memalign(void** block, size_t alignment, size_t size) noexcept {
    if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0) return EINVAL;
    *block = memalign(alignment, size);
    return *block || size == 0 ? 0 : ENOMEM;
}
}

namespace vspl::bench {
namespace {

using namespace xercesc;

constexpr double kMB = 1e6;

// What one run allocates: its peak above the heap at the start, less what
// the host still holds at the end (its store, and the strings its getters
// handed out), and that held part.
struct Memory {
    double peak = 0.0;
    double held = 0.0;

    template <class Run>
    static Memory Measure(Run run) {
        heapNow = 0;
        heapPeak = 0;
        heapCounting = true;
        run();
        heapCounting = false;
        Memory memory;
        memory.held = static_cast<double>(heapNow) / kMB;
        memory.peak = static_cast<double>(heapPeak) / kMB - memory.held;
        return memory;
    }
    void Report(benchmark::State& state) const {
        state.counters["peak_MB"] = peak;
        state.counters["host_MB"] = held;
    }
};

struct Document {
    double megabytes = 0.0;  // the size asked for
    std::string path;
    uintmax_t bytes = 0;
    std::string output;
};

tool::PluginLibrary* plugin = nullptr;

std::u16string Utf16(const std::string& text) { return qelcore::utility::UTF8to16(text); }

bool RunImport(const std::string& path, sim::Session& session) {
    sim::PathSource source(Utf16(path));
    return plugin->SetFilePath(source) == tool::kOk && plugin->Import(*session.ImportSide()) == tool::kOk;
}

bool RunExport(const std::string& path, sim::Session& session) {
    sim::PathSource source(Utf16(path));
    return plugin->SetFilePath(source) == tool::kOk && plugin->Export(*session.ExportSide()) == tool::kOk;
}

void ImportThroughPlugin(benchmark::State& state, const Document& document) {
    auto session = std::make_unique<sim::Session>();
    session->journaling = false;
    const Memory memory = Memory::Measure([&] { RunImport(document.path, *session); });
    for (auto _ : state) {
        state.PauseTiming();
        session = std::make_unique<sim::Session>();
        session->journaling = false;
        state.ResumeTiming();
        if (!RunImport(document.path, *session)) state.SkipWithError("import failed");
    }
    memory.Report(state);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * document.bytes));
}

// Configured as the plug-in's reader configures its parser (its memory bounds aside).
std::unique_ptr<SAX2XMLReader> MakeReader(SecurityManager& security, DefaultHandler& handler) {
    std::unique_ptr<SAX2XMLReader> reader(XMLReaderFactory::createXMLReader(XMLPlatformUtils::fgMemoryManager));
    reader->setFeature(XMLUni::fgSAX2CoreValidation, false);
    reader->setFeature(XMLUni::fgSAX2CoreNameSpaces, true);
    reader->setFeature(XMLUni::fgXercesLoadExternalDTD, false);
    reader->setFeature(XMLUni::fgXercesDisableDefaultEntityResolution, true);
    reader->setFeature(XMLUni::fgXercesSchema, false);
    reader->setFeature(XMLUni::fgXercesLoadSchema, false);
    reader->setProperty(XMLUni::fgXercesSecurityManager, &security);
    reader->setContentHandler(&handler);
    reader->setErrorHandler(&handler);
    return reader;
}

void ParseWithLibrary(benchmark::State& state, const Document& document) {
    const std::u16string path = Utf16(document.path);
    const auto parse = [&] {
        DefaultHandler handler;
        SecurityManager security;
        std::unique_ptr<SAX2XMLReader> reader = MakeReader(security, handler);
        LocalFileInputSource source(path.c_str());
        reader->parse(source);
    };
    const Memory memory = Memory::Measure(parse);
    for (auto _ : state) parse();
    memory.Report(state);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * document.bytes));
}

// A populated host for each document, imported once.
sim::Session& PopulatedSession(const Document& document) {
    static std::map<std::string, std::unique_ptr<sim::Session>> sessions;
    std::unique_ptr<sim::Session>& session = sessions[document.path];
    if (!session) {
        session = std::make_unique<sim::Session>();
        session->journaling = false;
        if (!RunImport(document.path, *session)) {
            std::cerr << "vmtx_bench: cannot import " << document.path << "\n";
            std::exit(1);
        }
    }
    return *session;
}

void ExportThroughPlugin(benchmark::State& state, const Document& document) {
    sim::Session& session = PopulatedSession(document);
    const Memory memory = Memory::Measure([&] { RunExport(document.output, session); });
    for (auto _ : state) {
        if (!RunExport(document.output, session)) state.SkipWithError("export failed");
    }
    memory.Report(state);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * document.bytes));
}

// The document's tree as a flat list of what the writer is asked to build:
// elements with their attributes, texts and character-data sections. The
// pretty printer's white space between elements is left out.
struct Node {
    enum Kind { Start, End, Text, CData } kind;
    std::u16string name;  // element name, or the text
    std::vector<std::pair<std::u16string, std::u16string>> attributes;
};

class TreeRecorder : public DefaultHandler {
public:
    std::vector<Node> nodes;

    void startElement(const XMLCh*, const XMLCh*, const XMLCh* qName, const Attributes& attributes) override {
        FlushText();
        Node node{Node::Start, qName, {}};
        for (XMLSize_t i = 0; i < attributes.getLength(); ++i)
            node.attributes.emplace_back(attributes.getQName(i), attributes.getValue(i));
        nodes.push_back(std::move(node));
    }
    void endElement(const XMLCh*, const XMLCh*, const XMLCh*) override {
        FlushText();
        nodes.push_back({Node::End, {}, {}});
    }
    void characters(const XMLCh* chars, const XMLSize_t length) override { text_.append(chars, length); }
    void startCDATA() override {
        FlushText();
        inCData_ = true;
    }
    void endCDATA() override {
        nodes.push_back({Node::CData, text_, {}});
        text_.clear();
        inCData_ = false;
    }

private:
    void FlushText() {
        const bool blank = text_.find_first_not_of(u" \t\r\n") == std::u16string::npos;
        if (!blank) nodes.push_back({Node::Text, text_, {}});
        text_.clear();
    }

    std::u16string text_;
    bool inCData_ = false;
};

std::vector<Node> RecordTree(const Document& document) {
    TreeRecorder recorder;
    SecurityManager security;
    std::unique_ptr<SAX2XMLReader> reader = MakeReader(security, recorder);
    reader->setLexicalHandler(&recorder);
    const std::u16string path = Utf16(document.path);
    LocalFileInputSource source(path.c_str());
    reader->parse(source);
    return std::move(recorder.nodes);
}

bool WriteFile(const std::string& path, const XMLByte* bytes, size_t length) {
    const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (file < 0) return false;
    const bool written = write(file, bytes, length) == static_cast<ssize_t>(length);
    return close(file) == 0 && written;
}

// Builds the tree with the DOM and saves it as the plug-in's writer does.
bool BuildAndSave(const std::vector<Node>& nodes, const std::string& path) {
    DOMImplementation* implementation = DOMImplementationRegistry::getDOMImplementation(u"Core");
    const std::u16string& rootName = nodes.front().name;
    DOMDocumentType* type = implementation->createDocumentType(rootName.c_str(), nullptr, nullptr);
    DOMDocument* document =
        implementation->createDocument(nullptr, rootName.c_str(), type, XMLPlatformUtils::fgMemoryManager);
    DOMNode* current = document->getDocumentElement();
    for (const auto& [name, value] : nodes.front().attributes)
        document->getDocumentElement()->setAttribute(name.c_str(), value.c_str());
    for (size_t i = 1; i + 1 < nodes.size(); ++i) {
        const Node& node = nodes[i];
        switch (node.kind) {
            case Node::Start: {
                DOMElement* element = document->createElement(node.name.c_str());
                for (const auto& [name, value] : node.attributes) element->setAttribute(name.c_str(), value.c_str());
                current->appendChild(element);
                current = element;
                break;
            }
            case Node::End: current = current->getParentNode(); break;
            case Node::Text: current->appendChild(document->createTextNode(node.name.c_str())); break;
            case Node::CData: current->appendChild(document->createCDATASection(node.name.c_str())); break;
        }
    }
    auto* ls = static_cast<DOMImplementationLS*>(implementation);
    DOMLSSerializer* serializer = ls->createLSSerializer(XMLPlatformUtils::fgMemoryManager);
    DOMLSOutput* output = ls->createLSOutput(XMLPlatformUtils::fgMemoryManager);
    serializer->setNewLine(u"\n");
    DOMConfiguration* configuration = serializer->getDomConfig();
    for (const XMLCh* parameter : {XMLUni::fgDOMWRTFormatPrettyPrint, XMLUni::fgDOMWRTBOM, XMLUni::fgDOMXMLDeclaration}) {
        if (configuration->canSetParameter(parameter, true)) configuration->setParameter(parameter, true);
    }
    bool saved = false;
    {
        MemBufFormatTarget buffer(10000);
        output->setByteStream(&buffer);
        saved = serializer->write(document, output) && WriteFile(path, buffer.getRawBuffer(), buffer.getLen());
    }
    output->release();
    serializer->release();
    document->release();
    return saved;
}

void BuildWithLibrary(benchmark::State& state, const Document& document) {
    const std::vector<Node> nodes = RecordTree(document);
    const std::string path = document.output + ".dom";
    const Memory memory = Memory::Measure([&] { BuildAndSave(nodes, path); });
    for (auto _ : state) {
        if (!BuildAndSave(nodes, path)) state.SkipWithError("save failed");
    }
    memory.Report(state);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * document.bytes));
}

// The floor of any export: the same bytes, already in memory, written to a
// file with one write().
void WriteOnce(benchmark::State& state, const Document& document) {
    std::string bytes;
    {
        std::ifstream file(document.path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(file), {});
    }
    const std::string path = document.output + ".write";
    const auto* data = reinterpret_cast<const XMLByte*>(bytes.data());
    for (auto _ : state) {
        if (!WriteFile(path, data, bytes.size())) state.SkipWithError("write failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * document.bytes));
}

// Prints the usual lines, then one table comparing each pair.
class TableReporter : public benchmark::ConsoleReporter {
public:
    TableReporter() : ConsoleReporter(OO_Tabular) {}

    struct Figures {
        double milliseconds = 0.0;
        double peak = 0.0;
    };

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        // With repetitions the fastest stands for the benchmark: on a shared
        // machine the others mostly measure the neighbours. It is reported
        // after the repetitions.
        for (const Run& run : runs) {
            failed_ = failed_ || run.error_occurred;
            const bool fastest = run.run_type == Run::RT_Aggregate && run.aggregate_name == "min";
            if (run.error_occurred || !(run.run_type == Run::RT_Iteration || fastest)) continue;
            const std::string name = run.run_name.function_name;
            Figures& figures = figures_[name];
            figures.milliseconds = run.GetAdjustedCPUTime();
            const auto peak = run.counters.find("peak_MB");
            if (peak != run.counters.end()) figures.peak = peak->second.value;
        }
    }

    // For each size and operation: throughput of the plug-in, of the
    // library alone and (export) of one write(); the plug-in's time over
    // theirs; the peaks, and the plug-in's as a multiple of the document.
    void PrintTable(const std::vector<Document>& documents) const {
        std::cout.flush();
        std::printf("\n%-6s %-6s %8s %8s %8s %9s %7s %7s %8s %8s %6s\n", "size", "", "plug-in", "library", "write()",
                    "plug-in", "ratio", "ratio", "peak MB", "peak MB", "peak");
        std::printf("%-6s %-6s %8s %8s %8s %9s %7s %7s %8s %8s %6s\n", "", "", "MB/s", "MB/s", "MB/s", "ms",
                    "library", "write()", "plug-in", "library", "x doc");
        for (const char* operation : {"import", "export"}) {
            const bool importing = operation[0] == 'i';
            for (const Document& document : documents) {
                const std::string prefix = std::string(operation) + "/";
                const Figures* ours = Find(prefix + "plugin/" + Label(document));
                const Figures* library = Find(prefix + (importing ? "sax2/" : "dom/") + Label(document));
                const Figures* write = importing ? nullptr : Find(prefix + "write/" + Label(document));
                if (!ours || !library) continue;
                const double megabytes = static_cast<double>(document.bytes) / kMB;
                std::printf("%-6s %-6s %8.1f %8.1f %8s %9.1f %7.2f %7s %8.1f %8.1f %6.2f\n", Label(document).c_str(),
                            operation, Rate(document, *ours), Rate(document, *library),
                            write ? Fixed(Rate(document, *write), 1).c_str() : "-", ours->milliseconds,
                            ours->milliseconds / library->milliseconds,
                            write ? Fixed(ours->milliseconds / write->milliseconds, 2).c_str() : "-", ours->peak,
                            library->peak, ours->peak / megabytes);
            }
        }
        // Growth: each size's time and peak over the previous size's, against the size ratio.
        for (const char* operation : {"import", "export"}) {
            for (size_t i = 1; i < documents.size(); ++i) {
                const Figures* small = Find(std::string(operation) + "/plugin/" + Label(documents[i - 1]));
                const Figures* large = Find(std::string(operation) + "/plugin/" + Label(documents[i]));
                if (!small || !large) continue;
                std::printf("growth %s %s -> %s: time x%.2f, peak x%.2f for size x%.2f\n", operation,
                            Label(documents[i - 1]).c_str(), Label(documents[i]).c_str(),
                            large->milliseconds / small->milliseconds,
                            small->peak > 0 ? large->peak / small->peak : 0.0,
                            static_cast<double>(documents[i].bytes) / static_cast<double>(documents[i - 1].bytes));
            }
        }
    }

    static std::string Label(const Document& document) {
        std::ostringstream label;
        label << document.megabytes << "MB";
        return label.str();
    }

    bool failed() const { return failed_; }

private:
    static std::string Fixed(double value, int digits) {
        char text[32];
        std::snprintf(text, sizeof text, "%.*f", digits, value);
        return text;
    }
    static double Rate(const Document& document, const Figures& figures) {
        return static_cast<double>(document.bytes) / kMB / (figures.milliseconds / 1000.0);
    }
    const Figures* Find(const std::string& name) const {
        const auto found = figures_.find(name);
        return found == figures_.end() ? nullptr : &found->second;
    }

    std::map<std::string, Figures> figures_;
    bool failed_ = false;
};

std::vector<double> ParseSizes(const std::string& text) {
    std::vector<double> sizes;
    std::stringstream list(text);
    for (std::string item; std::getline(list, item, ',');) sizes.push_back(std::stod(item));
    return sizes;
}

int Main(int argc, char** argv) {
    std::string folder = "bench-documents";
    std::string sizes = "1,10,100";
    std::vector<char*> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--documents" && i + 1 < argc) {
            folder = argv[++i];
        } else if (argument == "--sizes" && i + 1 < argc) {
            sizes = argv[++i];
        } else {
            rest.push_back(argv[i]);
        }
    }
    int restCount = static_cast<int>(rest.size());
    benchmark::Initialize(&restCount, rest.data());
    XMLPlatformUtils::Initialize();  // the library's own start-up count: the plug-in starts it too

    std::string error;
    std::unique_ptr<tool::PluginLibrary> library = tool::PluginLibrary::Load(tool::DefaultPluginPath(), error);
    if (!library) {
        std::cerr << "vmtx_bench: " << error << "\n";
        return 1;
    }
    plugin = library.get();
    sim::Registrar registrar;
    if (plugin->Register(registrar) != tool::kOk) {
        std::cerr << "vmtx_bench: registration failed\n";
        return 1;
    }

    std::filesystem::create_directories(folder);
    std::vector<Document> documents;
    for (double megabytes : ParseSizes(sizes)) {
        Document document;
        document.megabytes = megabytes;
        const std::string stem = std::filesystem::absolute(folder).string() + "/" + TableReporter::Label(document);
        document.path = stem + ".vmtx";
        document.output = stem + ".out.vmtx";
        if (!std::filesystem::exists(document.path)) {
            std::cerr << "generating " << document.path << "\n";
            if (!tool::GenerateDocument(*plugin, document.path, megabytes, 1, error)) {
                std::cerr << "vmtx_bench: " << error << "\n";
                return 1;
            }
        }
        document.bytes = std::filesystem::file_size(document.path);
        documents.push_back(document);
    }

    for (const Document& document : documents) {
        const std::string label = TableReporter::Label(document);
        const auto add = [&](const std::string& name, void (*run)(benchmark::State&, const Document&)) {
            benchmark::RegisterBenchmark(name.c_str(), [run, document](benchmark::State& state) { run(state, document); })
                ->Unit(benchmark::kMillisecond)
                ->ComputeStatistics("min", [](const std::vector<double>& values) {
                    return *std::min_element(values.begin(), values.end());
                });
        };
        add("import/plugin/" + label, &ImportThroughPlugin);
        add("import/sax2/" + label, &ParseWithLibrary);
        add("export/plugin/" + label, &ExportThroughPlugin);
        add("export/dom/" + label, &BuildWithLibrary);
        add("export/write/" + label, &WriteOnce);
    }
    TableReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintTable(documents);
    std::fflush(stdout);
    benchmark::Shutdown();
    plugin->Shutdown();
    XMLPlatformUtils::Terminate();
    return reporter.failed() ? 1 : 0;
}

}  // namespace
}  // namespace vspl::bench

int main(int argc, char** argv) { return vspl::bench::Main(argc, argv); }
