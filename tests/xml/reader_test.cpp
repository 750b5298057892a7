/*
 * Feeds small XML documents to SessionXMLReader and compares what reaches its handlers with what
 * the text should yield. Recorder serves as content handler and error handler at once and keeps
 * what it receives, while Parse writes a document to a scratch folder and reads it with a new
 * reader. Tests that need the file's path or the reader itself build both by hand. Two tests
 * change state of the whole process, namely whether the XML library is started and the VMTX_TRACE
 * variable, and undo it before they end. For that reason these tests cannot run side by side in
 * one process.
 */
#include "xml/reader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "xml/xml_library.h"

namespace vspl {
namespace {

using test::ScratchFolder;
using test::ToUtf8;

#ifdef _WIN32
// Windows' C runtime sets the environment with _putenv_s alone.
int setenv(const char* name, const char* value, int) { return _putenv_s(name, value); }
int unsetenv(const char* name) { return _putenv_s(name, ""); }
#endif

// Records every event as one line; optionally raises at a chosen element.
class Recorder : public SAXContentHandler, public SAXErrorHandler {
public:
    // Holds the lines in order of arrival. Character data goes to text instead, because the number
    // of pieces it arrives in would otherwise change the list.
    std::vector<std::string> events;
    std::string text;
    // Compared with the local name, so a prefix in the document makes no difference.
    String raiseAt;
    // Makes error and fatalError throw after they have recorded their line. A warning is recorded
    // and the parse goes on in either case.
    bool raiseOnError = false;

    void startDocument() override { events.push_back("startDocument"); }
    void endDocument() override { events.push_back("endDocument"); }
    void startElement(const String&, const String& localName, const String&, const AttributeMap& attributes) override {
        // Thrown before the line is built, so the element that raises leaves no start event
        // behind.
        if (localName == raiseAt) throw std::runtime_error("handler failure");
        std::string line = "start " + ToUtf8(localName);
        // The attributes come out in the map's key order, not in document order: c="9" a="10" is
        // recorded as "a=10 c=9". Expected lines have to be written that way.
        for (const auto& [name, value] : attributes) line += " " + ToUtf8(name) + "=" + ToUtf8(value);
        events.push_back(line);
    }
    void endElement(const String&, const String& localName, const String&) override {
        events.push_back("end " + ToUtf8(localName));
    }
    void characters(const String& chars, uint32_t length) override {
        // The length counts UTF-16 code units, as size() does, not characters or bytes. A mismatch
        // fails the running test but does not stop the parse.
        EXPECT_EQ(chars.size(), length);
        text += ToUtf8(chars);
    }
    void processingInstruction(const String& target, const String&) override {
        events.push_back("pi " + ToUtf8(target));
    }
    void error(uint64_t line, uint64_t, const String&, const String&, const String&) override {
        events.push_back("error at " + std::to_string(line));
        if (raiseOnError) throw std::runtime_error("parsing error.");
    }
    void fatalError(uint64_t line, uint64_t column, const String& publicId, const String& systemId,
                    const String& message) override {
        // Recorded before the throw, so the message can still be examined after parse has answered
        // false. The brackets hold the public id, a bar and the system id.
        events.push_back("fatal at " + std::to_string(line) + ":" + std::to_string(column) + " [" + ToUtf8(publicId) +
                         "|" + ToUtf8(systemId) + "] " + ToUtf8(message));
        if (raiseOnError) throw std::runtime_error("parsing error.");
    }
    void warning(uint64_t line, uint64_t, const String&, const String&, const String&) override {
        events.push_back("warning at " + std::to_string(line));
    }
};

// The recorder belongs to the caller and must outlive the call, as the reader gets a pointer to it
// for both roles. Since each call has its own reader, nothing kept from one document can reach the
// next through it.
bool Parse(Recorder& recorder, const std::string& document) {
    ScratchFolder folder;
    SessionXMLReader reader(&recorder, &recorder);
    folder.Write("doc.vmtx", document);
    return reader.parse(folder.Path16("doc.vmtx"));
}

TEST(SessionXMLReader, ForwardsEventsWithAttributeMapsKeyedByLocalName) {
    Recorder recorder;
    ASSERT_TRUE(Parse(recorder, R"(<?xml version="1.0"?>
<!DOCTYPE vmtx>
<vmtx xmlns:n="urn:x" version="1.0"><a x="1" n:x="2" b="&amp;&lt;"/><?app data?><t>one &amp; two</t></vmtx>)"));
    // Both x and n:x have the local name x and share one key, so the later value, 2, stands. The
    // xmlns:n declaration is missing from the map, the DOCTYPE yields no event, and the
    // instruction is listed by its target alone.
    const std::vector<std::string> expected = {
        "startDocument", "start vmtx version=1.0", "start a b=&< x=2", "end a", "pi app",
        "start t",       "end t",                  "end vmtx",         "endDocument"};
    EXPECT_EQ(recorder.events, expected);
    EXPECT_EQ(recorder.text, "one & two");
}

// Each element's map holds its own attributes and nothing of the element
// before it: same names with new values, fewer names, more names, the same
// names in another order, none at all, a namespaced duplicate, and kinds
// that interleave, more of them than the reader keeps maps for.
TEST(SessionXMLReader, EveryElementGetsOnlyItsOwnAttributes) {
    Recorder recorder;
    // The rows of s1 to s9 and t1 to t9 give eighteen different sets of names in a row. The last
    // row then returns to sets seen earlier, r, p with q, and t9, where values left over from the
    // first use would show.
    ASSERT_TRUE(Parse(recorder, R"(<vmtx xmlns:n="urn:x">
<k a="1" b="2"/><k a="3" b="4"/><k a="5"/><k a="6" b="7" c="8"/><k c="9" a="10"/><k/>
<k x="11" n:x="12"/><k x="13"/><n:k n:q="14"/><k long-attribute-name="a value longer than any short string"/><k a=""/>
<k p="1" q="2"/><k r="3"/><k p="4" q="5"/><k r="6"/>
<k s1="a"/><k s2="b"/><k s3="c"/><k s4="d"/><k s5="e"/><k s6="f"/><k s7="g"/><k s8="h"/><k s9="i"/>
<k t1="a"/><k t2="b"/><k t3="c"/><k t4="d"/><k t5="e"/><k t6="f"/><k t7="g"/><k t8="h"/><k t9="i"/>
<k r="7"/><k p="8" q="9"/><k t9="j"/>
</vmtx>)"));
    const std::vector<std::string> starts = {
        "start k a=1 b=2", "start k a=3 b=4", "start k a=5", "start k a=6 b=7 c=8", "start k a=10 c=9",
        "start k",         "start k x=12",    "start k x=13", "start k q=14",
        "start k long-attribute-name=a value longer than any short string", "start k a=",
        "start k p=1 q=2", "start k r=3", "start k p=4 q=5", "start k r=6",
        "start k s1=a", "start k s2=b", "start k s3=c", "start k s4=d", "start k s5=e", "start k s6=f",
        "start k s7=g", "start k s8=h", "start k s9=i",
        "start k t1=a", "start k t2=b", "start k t3=c", "start k t4=d", "start k t5=e", "start k t6=f",
        "start k t7=g", "start k t8=h", "start k t9=i",
        "start k r=7", "start k p=8 q=9", "start k t9=j"};
    std::vector<std::string> seen;
    for (const std::string& event : recorder.events) {
        // Calling rfind with position 0 tests for a prefix. It drops the root's start line and all
        // end lines, leaving one entry for each k element.
        if (event.rfind("start k", 0) == 0) seen.push_back(event);
    }
    EXPECT_EQ(seen, starts);
}

// The names handed on are the element's own, also after a prefixed one.
TEST(SessionXMLReader, ForwardsTheNamesOfEachElement) {
    // Notes the three names of each tag, marked < for a start and > for an end. End tags are not
    // passed on to Recorder, so events holds no end lines here.
    struct Names : Recorder {
        std::vector<std::string> names;
        void startElement(const String& uri, const String& localName, const String& qName,
                          const AttributeMap& attributes) override {
            names.push_back("<" + ToUtf8(uri) + "|" + ToUtf8(localName) + "|" + ToUtf8(qName));
            Recorder::startElement(uri, localName, qName, attributes);
        }
        void endElement(const String& uri, const String& localName, const String& qName) override {
            names.push_back(">" + ToUtf8(uri) + "|" + ToUtf8(localName) + "|" + ToUtf8(qName));
        }
    } recorder;
    // n:clip is followed directly by clip: the local name is equal, but URI and qualified name
    // differ. A name kept over from the previous element would appear in the second pair.
    ASSERT_TRUE(Parse(recorder, R"(<vmtx xmlns:n="urn:x"><n:clip/><clip/><n:parameterKeyframe/></vmtx>)"));
    const std::vector<std::string> expected = {
        "<|vmtx|vmtx",     "<urn:x|clip|n:clip", ">urn:x|clip|n:clip", "<|clip|clip", ">|clip|clip",
        "<urn:x|parameterKeyframe|n:parameterKeyframe", ">urn:x|parameterKeyframe|n:parameterKeyframe",
        ">|vmtx|vmtx"};
    EXPECT_EQ(recorder.names, expected);
}

TEST(SessionXMLReader, JoinsTextOfSeveralCharacterEvents) {
    Recorder recorder;
    // Large enough that the text should not arrive in one piece: 100000 + 1 + 100000 + 5 = 200006
    // characters. The CDATA section has to come through as plain text, with <raw> not taken for an
    // element.
    std::string big(100000, 'x');
    ASSERT_TRUE(Parse(recorder, "<vmtx><t>" + big + "&amp;" + big + "<![CDATA[<raw>]]></t></vmtx>"));
    EXPECT_EQ(recorder.text, big + "&" + big + "<raw>");
}

TEST(SessionXMLReader, MissingFileAnswersFalseWithoutEvents) {
    Recorder recorder;
    // One reader takes all three failing calls, so a failed parse must leave it fit for another.
    SessionXMLReader reader(&recorder, &recorder);
    EXPECT_FALSE(reader.parse(u"/nonexistent/folder/session.vmtx"));
    EXPECT_FALSE(reader.parse(u""));
    ScratchFolder folder;
    EXPECT_FALSE(reader.parse(test::ToUtf16(folder.Folder())));  // a directory
    EXPECT_TRUE(recorder.events.empty());
    // With no document opened there is no position to report, and -1 stands for that.
    EXPECT_EQ(reader.getLineNumber(), -1);
}

TEST(SessionXMLReader, RaisedErrorsEndTheParseAsFalse) {
    struct Case {
        const char* name;
        std::string document;
        bool raiseOnError;
        String raiseAt;
        bool expected;
    };
    // The first two rows hold the same malformed document. If the error handler returns, parse
    // answers true despite the fatal error, so true does not mean well-formed; a caller who wants
    // failure has to throw from the handler.
    const Case cases[] = {
        {"unclosed element, error handler raises", "<vmtx><a></vmtx>", true, u"", false},
        {"unclosed element, error handler returns", "<vmtx><a></vmtx>", false, u"", true},
        {"content handler raises", "<vmtx><a/><b/></vmtx>", false, u"b", false},
        {"not XML at all", "just text", true, u"", false},
        {"empty file", "", true, u"", false},
    };
    for (const Case& c : cases) {
        Recorder recorder;
        recorder.raiseOnError = c.raiseOnError;
        recorder.raiseAt = c.raiseAt;
        EXPECT_EQ(Parse(recorder, c.document), c.expected) << c.name;
    }
}

// For a local file the library knows no public id and gives the file's path
// as the system id.
TEST(SessionXMLReader, FatalErrorCarriesItsPlaceTheFilesPathAndTheLibrarysText) {
    ScratchFolder folder;
    Recorder recorder;
    recorder.raiseOnError = true;
    SessionXMLReader reader(&recorder, &recorder);
    EXPECT_FALSE(reader.parse(test::ToUtf16(folder.Write("doc.vmtx", "<vmtx>\n<a>\n</vmtx>"))));
    // Stops the test here if nothing was recorded, since back() on an empty vector is undefined.
    ASSERT_FALSE(recorder.events.empty());
    // Lines and columns count from 1. The mismatch is noticed on the third line just after "</",
    // which is column 3. Nothing stands before the bar because the public id is empty.
    EXPECT_EQ(recorder.events.back(), "fatal at 3:3 [|" + folder.Path("doc.vmtx") + "] expected end of tag 'a'");
}

TEST(SessionXMLReader, RefusesEverythingBeforeTheLibraryStarts) {
    // The verdict is stored and the library started again before anything is checked, so that
    // later tests in the same process find it running.
    StopXmlLibrary();
    Recorder recorder;
    const bool parsed = Parse(recorder, "<vmtx/>");
    StartXmlLibrary();
    EXPECT_FALSE(parsed);
    EXPECT_TRUE(recorder.events.empty());
}

// A session file must not be able to read other files into the session, nor
// exhaust memory by entity expansion.
TEST(SessionXMLReader, HostileDocumentsCannotReachOutsideOrExplode) {
    ScratchFolder folder;
    const std::string secret = folder.Write("secret.txt", "TOP-SECRET");
    const std::string outsideDtd = folder.Write("outside.dtd", "<!ENTITY leak 'FROM-DTD'>");
    // Four ways to name an outside file: a general entity by file URL, the same by bare path, a
    // parameter entity that pulls in declarations, and an external DTD subset.
    const std::string documents[] = {
        "<!DOCTYPE vmtx [<!ENTITY s SYSTEM \"file://" + secret + "\">]><vmtx><t>&s;</t></vmtx>",
        "<!DOCTYPE vmtx [<!ENTITY s SYSTEM \"" + secret + "\">]><vmtx><t>&s;</t></vmtx>",
        "<!DOCTYPE vmtx [<!ENTITY % p SYSTEM \"file://" + outsideDtd + "\"> %p;]><vmtx><t>&leak;</t></vmtx>",
        "<!DOCTYPE vmtx SYSTEM \"file://" + outsideDtd + "\"><vmtx><t>&leak;</t></vmtx>",
    };
    for (const std::string& document : documents) {
        Recorder recorder;
        recorder.raiseOnError = true;
        // The result is ignored on purpose: the reader may refuse the document or skip the entity,
        // as long as the file's content does not turn up in the text.
        Parse(recorder, document);
        EXPECT_EQ(recorder.text.find("SECRET"), std::string::npos) << document;
        EXPECT_EQ(recorder.text.find("FROM-DTD"), std::string::npos) << document;
    }

    // Each level refers ten times to the one below. l1 stands for 10 times "lol", l2 for 100
    // times, and l12 for 10^12 times, about 3 * 10^12 characters from a document of a few hundred
    // bytes.
    std::string laughs = "<!DOCTYPE vmtx [<!ENTITY l0 \"lol\">";
    for (int level = 1; level <= 12; ++level)
        laughs += "<!ENTITY l" + std::to_string(level) + " \"" + std::string() + [&] {
            std::string refs;
            for (int i = 0; i < 10; ++i) refs += "&l" + std::to_string(level - 1) + ";";
            return refs;
        }() + "\">";
    laughs += "]><vmtx><t>&l12;</t></vmtx>";
    Recorder recorder;
    recorder.raiseOnError = true;
    EXPECT_FALSE(Parse(recorder, laughs));
    // Some text may be delivered before the parse is given up, so the bound allows for a part of
    // the expansion but not for its growth.
    EXPECT_LT(recorder.text.size(), 1000000u);
}

TEST(SessionXMLReader, DocumentsAsWrittenByThePlugInReadAsBefore) {
    Recorder recorder;
    // The document opens with a UTF-8 byte order mark and declares XML 1.1. The escape \xBF ends
    // where it should because the < after it is no hexadecimal digit.
    ASSERT_TRUE(Parse(recorder, "\xEF\xBB\xBF<?xml version=\"1.1\" encoding=\"UTF-8\" standalone=\"no\" ?>\n"
                                "<!DOCTYPE vmtx>\n<vmtx version=\"1.0\">\n  <session/>\n</vmtx>\n"));
    // Index 0 is startDocument. The line breaks and indentation between elements go to text and do
    // not shift these positions.
    EXPECT_EQ(recorder.events[1], "start vmtx version=1.0");
    EXPECT_EQ(recorder.events[2], "start session");
}

// Parse failures are traced on the reader's channel, only when it is enabled.
TEST(SessionXMLReader, FailuresAreTracedOnlyOnTheEnabledChannel) {
    struct Case {
        const char* setting;
        bool traced;
    };
    // The setting is a comma-separated list that may contain blanks, and a channel must match by
    // its whole name: app::XML is a prefix of app::XMLReader and must not enable it.
    for (const Case& c : {Case{"app::XMLReader", true}, Case{"other, app::XMLReader", true}, Case{"app::XML", false}}) {
        // Set before Parse creates its reader, so the setting is in place whether it is read at
        // construction or during the parse.
        setenv("VMTX_TRACE", c.setting, 1);
        Recorder recorder;
        recorder.raiseAt = u"b";
        testing::internal::CaptureStderr();
        EXPECT_FALSE(Parse(recorder, "<vmtx><b/></vmtx>"));
        const std::string trace = testing::internal::GetCapturedStderr();
        unsetenv("VMTX_TRACE");
        // Searches for the message within the output, which leaves open what the trace writes in
        // front of it.
        EXPECT_EQ(trace.find("> <app::XMLReader> <1> Unexpected XMLReader Exception \n\n\r\n") != std::string::npos,
                  c.traced)
            << c.setting << ": " << trace;
    }
    // A file that cannot be opened is an ordinary false answer, not an exception, and leaves no
    // trace even on the enabled channel.
    setenv("VMTX_TRACE", "app::XMLReader", 1);
    testing::internal::CaptureStderr();
    Recorder recorder;
    SessionXMLReader reader(&recorder, &recorder);
    EXPECT_FALSE(reader.parse(u"/nonexistent.vmtx"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    unsetenv("VMTX_TRACE");
}

}  // namespace
}  // namespace vspl

