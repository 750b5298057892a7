// Documents made to exhaust or hang the reader: each ends the import with a
// fatal error that names the bound it passed and gives back every object
// opened, or imports as a plain document would. A path that turns into a FIFO
// never blocks an import.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#endif

#include "tests/support/harness.h"

namespace vspl {
namespace {

using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

// `text` `count` times.
std::string Repeat(const std::string& text, size_t count) {
    std::string out;
    out.reserve(text.size() * count);
    for (size_t i = 0; i < count; ++i) out += text;
    return out;
}

// An internal subset declaring the entity `e` as `size` letters.
std::string EntityOf(size_t size) { return "<!DOCTYPE vmtx [<!ENTITY e \"" + std::string(size, 'x') + "\">]>"; }

// `<x>` elements with `count` attributes each: `p0:a` to `p<count-1>:a`
// under the prefixes the session element declares, or `a0` and on without
// prefixes.
std::string Attributes(size_t count, bool prefixed) {
    std::string out;
    for (size_t i = 0; i < count; ++i)
        out += (prefixed ? " p" + std::to_string(i) + ":a" : " a" + std::to_string(i)) + "=\"1\"";
    return out;
}
std::string Declarations(size_t count) {
    std::string out;
    for (size_t i = 0; i < count; ++i) out += " xmlns:p" + std::to_string(i) + "=\"urn:" + std::to_string(i) + "\"";
    return out;
}

// Writes `middle` between two texts in pieces of 1 MB: the largest documents
// are never held whole.
void WriteRun(std::ostream& out, const std::string& before, char middle, size_t count, const std::string& after) {
    out << before;
    const std::string piece(size_t{1} << 20, middle);
    for (size_t left = count; left > 0;) {
        const size_t n = std::min(left, piece.size());
        out.write(piece.data(), static_cast<std::streamsize>(n));
        left -= n;
    }
    out << after;
}

constexpr size_t kTextLimit = size_t{1} << 27;

TEST(HostileDocuments, EndAtTheirBoundOrImportAsPlainDocuments) {
    struct Case {
        const char* name;
        std::function<void(std::ostream&)> write;
        const char* refusal;  // the bound the fatal error names; null: the document imports
    };
    const std::string clip = "<audioClip id=\"7\" startPoint=\"0\" endPoint=\"10\"/>";
    const Case cases[] = {
        {"an entity of 100 KB used 4,000 times in a name",
         [](std::ostream& out) {
             out << EntityOf(100000) << "<vmtx><session><name>" << Repeat("&e;", 4000) << "</name></session></vmtx>";
         },
         "entities, attribute defaults and namespace names add more than "},
        {"the same 10,000 times",
         [](std::ostream& out) {
             out << EntityOf(100000) << "<vmtx><session><name>" << Repeat("&e;", 10000) << "</name></session></vmtx>";
         },
         "entities, attribute defaults and namespace names add more than "},
        {"the same inside an attribute",
         [](std::ostream& out) {
             out << EntityOf(100000) << "<vmtx><session name=\"" << Repeat("&e;", 4000) << "\"/></vmtx>";
         },
         "the XML parser needs more than "},
        {"a default of 1 MB on 1,000 clips of an open track",
         [&](std::ostream& out) {
             out << "<!DOCTYPE vmtx [<!ATTLIST audioClip name CDATA \"" << std::string(1000000, 'n') << "\">]>"
                 << "<vmtx><session><tracks><audioTrack id=\"5\">" << Repeat(clip, 1000)
                 << "</audioTrack></tracks></session></vmtx>";
         },
         "entities, attribute defaults and namespace names add more than "},
        {"a namespace name of 100 KB on 1,000 elements",
         [](std::ostream& out) {
             out << "<vmtx xmlns:p=\"urn:" << std::string(100000, 'u') << "\"><session>" << Repeat("<p:x/>", 1000)
                 << "</session></vmtx>";
         },
         "entities, attribute defaults and namespace names add more than "},
        {"40,000 attributes of one local name under 40,000 prefixes",
         [](std::ostream& out) {
             out << "<vmtx><session><x" << Declarations(40000) << Attributes(40000, true) << "/></session></vmtx>";
         },
         "one piece of markup takes the XML parser more than 16384 allocations"},
        {"257 prefixes in scope: 200 on the root, 57 on the session",
         [](std::ostream& out) {
             out << "<vmtx" << Declarations(200) << "><session" << Declarations(257).substr(Declarations(200).size())
                 << "/></vmtx>";
         },
         "more than 256 namespace declarations are in scope at an element"},
        {"256 prefixes in scope, after 128 more that went out of scope",
         [](std::ostream& out) {
             const std::string more = Declarations(256).substr(Declarations(128).size());
             out << "<vmtx" << Declarations(128) << "><files" << more << "/><session" << more << "><x"
                 << Attributes(256, true) << "/></session></vmtx>";
         },
         nullptr},
        {"1,001 attributes", [](std::ostream& out) { out << "<vmtx><session" << Attributes(1001, false) << "/></vmtx>"; },
         "an element has more than 1000 attributes"},
        {"1,000 attributes", [](std::ostream& out) { out << "<vmtx><session" << Attributes(1000, false) << "/></vmtx>"; },
         nullptr},
        {"a name longer than the longest text",
         [](std::ostream& out) { WriteRun(out, "<vmtx><session><name>", 'a', kTextLimit + 1, "</name></session></vmtx>"); },
         "an element's text is longer than 134217728 characters"},
        {"a run of white space as long between elements",
         [](std::ostream& out) {
             WriteRun(out, "<vmtx><session><name>x</name>", ' ', kTextLimit + 1, "<tracks/></session></vmtx>");
         },
         nullptr},
    };
    for (const Case& c : cases) {
        test::Harness harness;
        const std::string path = harness.folder.Path("session.vmtx");
        {
            std::ofstream out(path, std::ios::binary);
            c.write(out);
        }
        sim::Session session;
        EXPECT_EQ(harness.ImportFile(session, path), c.refusal == nullptr) << c.name;
        EXPECT_THAT(session.Leaks(), IsEmpty()) << c.name << ": everything opened is given back";
        if (c.refusal) {
            EXPECT_THAT(session.messages, ElementsAre(AllOf(StartsWith("XML FATAL ERROR: (line: "), HasSubstr(c.refusal))))
                << c.name;
        } else {
            EXPECT_THAT(session.messages, IsEmpty()) << c.name;
        }
    }
}

// The reader loads no schema: a hint to one changes nothing.
TEST(HostileDocuments, SchemaHintsOnTheRootAreNotFollowed) {
    const std::string plain = test::ReadFile(VMTX_EXAMPLES_DIR "/session.vmtx");
    const size_t root = plain.find("<vmtx ");
    ASSERT_NE(root, std::string::npos);
    test::Harness harness;
    sim::Session expected;
    ASSERT_TRUE(harness.Import(expected, plain));
    const std::string xsi = " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"";
    for (const std::string& hint : {xsi + " xsi:noNamespaceSchemaLocation=\"vmtx.xsd\"",
                                    xsi + " xsi:schemaLocation=\"urn:vmtx vmtx.xsd\""}) {
        std::string hinted = plain;
        hinted.insert(root + 5, hint);
        sim::Session session;
        EXPECT_TRUE(harness.Import(session, hinted)) << hint;
        EXPECT_THAT(session.messages, IsEmpty()) << hint;
        EXPECT_EQ(session.Dump(), expected.Dump()) << hint;
    }
}

#ifndef _WIN32
// While a path is swapped between a session file and a FIFO, imports of it
// go on: each reads the file or answers false at once. A FIFO opened and
// waited on is let go by opening it for writing, so that a failing run
// still ends.
TEST(HostileDocuments, APathSwappedToAFifoNeverBlocksAnImport) {
    test::Harness harness;
    const std::string path = harness.folder.Path("session.vmtx");
    const std::string regular = harness.folder.Write("regular.vmtx", test::InSession("<name>swapped</name>"));
    const std::string fifo = harness.folder.Path("fifo");
    const std::string staged = harness.folder.Path("staged");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(link(regular.c_str(), path.c_str()), 0);

    std::atomic<bool> swapping{true};
    std::atomic<int> imports{0};
    std::atomic<bool> importing{true};
    std::thread importer([&] {
        while (swapping) {
            sim::Session session;
            harness.ImportFile(session, path);
            ++imports;
        }
        importing = false;
    });
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    for (int turn = 1; std::chrono::steady_clock::now() < end; ++turn) {
        // A second name for the file or the FIFO, renamed over the path.
        ASSERT_EQ(link(turn % 2 ? fifo.c_str() : regular.c_str(), staged.c_str()), 0);
        ASSERT_EQ(std::rename(staged.c_str(), path.c_str()), 0);
    }
    swapping = false;
    const auto waited = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (importing && std::chrono::steady_clock::now() < waited) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const bool blocked = importing;
    while (importing) {
        const int writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0) close(writer);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    importer.join();
    EXPECT_FALSE(blocked) << "an import waited on the FIFO";
    EXPECT_GT(imports.load(), 10);
}
#endif

}  // namespace
}  // namespace vspl
