// Import, export, import again. The host values of the first import must
// survive the export (as far as the document's forms carry them), and from
// the first written document on a round trip is a fixed point: the same
// document, the same calls on the host, the same values.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/driver.h"
#include "fuzz/carried.h"

namespace {

using vspl::fuzz::Fail;

std::string FirstDifference(const std::vector<std::string>& first, const std::vector<std::string>& second) {
    size_t line = 0;
    while (line < first.size() && line < second.size() && first[line] == second[line]) ++line;
    const auto at = [line](const std::vector<std::string>& journal) {
        return line < journal.size() ? journal[line] : std::string("<end>");
    };
    return "call " + std::to_string(line) + ":\n  before: " + at(first) + "\n  after:  " + at(second);
}

struct Pass {
    vspl::sim::Session session;
    std::vector<std::string> journal;  // the import's calls alone
    std::string document;              // what the export wrote
};

// Imports the written document at `path` and exports it into `out`.
void Run(vspl::fuzz::Driver& driver, Pass& pass, const std::string& path, const std::string& out) {
    if (driver.ImportFile(pass.session, path) != 0) Fail("the written document " + path + " does not import");
    pass.journal = pass.session.journal;
    driver.CheckBalanced(pass.session, "an import");
    if (driver.Export(pass.session, out) != 0) Fail("the export of an imported session failed");
    driver.CheckBalanced(pass.session, "an export");
    pass.document = vspl::fuzz::ReadFile(driver.Path(out));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static vspl::fuzz::Driver driver;
    // Only a document that imports is carried on: a failed import leaves
    // whatever it had applied so far.
    vspl::sim::Session first;
    const int32_t imported = driver.Import(first, data, size);
    driver.CheckBalanced(first, "the import");
    if (imported != 0) return 0;
    if (driver.Export(first, "first.vmtx") != 0) Fail("the export of an imported session failed");
    driver.CheckBalanced(first, "the export");

    Pass second;
    Run(driver, second, driver.Path("first.vmtx"), "second.vmtx");
    vspl::fuzz::AsWritten(first);
    const std::string lost = vspl::fuzz::CarriedDifference(first.Dump(), second.session.Dump());
    if (!lost.empty()) Fail("a value did not survive the round trip:\n" + lost);

    Pass third;
    Run(driver, third, driver.Path("second.vmtx"), "third.vmtx");
    if (second.journal != third.journal)
        Fail("a written document imports differently at " + FirstDifference(second.journal, third.journal));
    if (second.document != third.document) Fail("a written document reads back into a different one");
    return 0;
}
