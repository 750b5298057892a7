/*
 * Carries sessions through files in the harness's scratch folder. An import writes the document
 * and has the serializer read it into the session; an export has the serializer write a file,
 * checks it against the schema and returns its bytes. The session's journal lets tests compare the
 * calls made on the way.
 */
#include "tests/support/harness.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/schema.h"

namespace vspl::test {

bool Harness::Import(sim::Session& session, const std::string& document, const std::string& name) {
    return ImportFile(session, folder.Write(name, document));
}

bool Harness::ImportFile(sim::Session& session, const std::string& path) {
    return serializer.Read(ToUtf16(path), HostPtr<HostSession>(session.ImportSide()));
}

std::optional<std::string> Harness::Export(sim::Session& session, const std::string& name) {
    const std::string path = folder.Path(name);
    std::error_code ignored;
    // A file left by an earlier export under this name must not be mistaken for the new one.
    std::filesystem::remove(path, ignored);
    if (!serializer.Write(ToUtf16(path), HostPtr<HostSessionSource>(session.ExportSide()))) return std::nullopt;
    // A finding fails the test without stopping it, and the document is still returned.
    EXPECT_EQ(SchemaFindings(path), "") << "every written document follows the schema";
    return ReadFile(path);
}

std::vector<std::string> Harness::ExportCalls(sim::Session& session,
                                              std::initializer_list<std::string_view> prefixes) {
    // Drops what earlier work journalled, so the list covers this export alone.
    session.journal.clear();
    EXPECT_TRUE(Export(session)) << "the export failed";
    std::vector<std::string> calls;
    for (const std::string& line : session.journal) {
        for (std::string_view prefix : prefixes) {
            if (line.starts_with(prefix)) {
                calls.push_back(line);
                // One match is enough: a line that fits two prefixes is listed once.
                break;
            }
        }
    }
    return calls;
}

std::string InSession(const std::string& body) { return "<vmtx><session>" + body + "</session></vmtx>"; }

std::vector<std::string> CallsTo(const sim::Session& session, const std::string& prefix) {
    std::vector<std::string> calls;
    for (const std::string& line : session.journal) {
        if (line.rfind(prefix, 0) == 0) calls.push_back(line);
    }
    return calls;
}

}  // namespace vspl::test
