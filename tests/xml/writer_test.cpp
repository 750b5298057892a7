/*
 * Builds small documents with the session XML writer, saves them into a ScratchFolder and compares
 * the bytes on disk, or the texts the session reader gives back, with what was put in. A document
 * is built in a fixed order: CreateDocument first, then elements, attributes and texts at the
 * writer's current position, then Save. The root may still be open when Save runs. Failures show
 * in two ways, as a false result or as an exception, and the tests pin down which one where it
 * matters. The later tests check what a failed or repeated save leaves on disk.
 */
#include "xml/writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "xml/reader.h"

namespace vspl {
namespace {

using test::ReadFile;
using test::ScratchFolder;

// The UTF-8 byte order mark. Whole-file comparisons put it in front because the writer emits it
// before the XML declaration.
constexpr char kBom[] = "\xEF\xBB\xBF";

TEST(SessionXMLWriter, SavesBomDeclarationDoctypeAndIndentedTreeWithSortedAttributes) {
    ScratchFolder folder;
    SessionXMLWriter writer(folder.Path16("out.vmtx"));
    ASSERT_TRUE(writer.CreateDocument(u"vmtx"));
    ASSERT_TRUE(writer.SetRootAttributes({{u"version", u"4.0"}}));
    ASSERT_TRUE(writer.StartElement(u"session", {{u"version", u"2"}, {u"id", u"1"}, {u"amp", u"a&b<\"c\""}}));
    ASSERT_TRUE(writer.StartElement(u"name", {}));
    ASSERT_TRUE(writer.AddText(u"Bl\u00e4ser & <Co>"));
    ASSERT_TRUE(writer.EndElement());
    ASSERT_TRUE(writer.StartElement(u"xmpMetadata", {}));
    ASSERT_TRUE(writer.AddCData(u"<x:xmpmeta/>"));
    ASSERT_TRUE(writer.EndElement());
    // This closes session and returns to the root, which is left open for Save.
    ASSERT_TRUE(writer.EndElement());
    ASSERT_TRUE(writer.Save());

    const std::string saved = ReadFile(folder.Path("out.vmtx"));
    // Escaping depends on the place: the attribute has its ampersand, less-than sign and quotes
    // replaced, the text its ampersand and both angle brackets, and the character-data section is
    // written raw. The attributes were given as version, id, amp and must come out as amp, id,
    // version.
    const std::string expected = std::string(kBom) +
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>\n"
        "<!DOCTYPE vmtx>\n"
        "<vmtx version=\"4.0\">\n\n"
        "  <session amp=\"a&amp;b&lt;&quot;c&quot;\" id=\"1\" version=\"2\">\n"
        "    <name>Bl\xC3\xA4ser &amp; &lt;Co&gt;</name>\n"
        "    <xmpMetadata><![CDATA[<x:xmpmeta/>]]></xmpMetadata>\n"
        "  </session>\n\n"
        "</vmtx>\n";
    EXPECT_EQ(saved, expected);
    EXPECT_EQ(saved.find('\r'), std::string::npos);
}

TEST(SessionXMLWriter, ATextWithAControlCharacterSwitchesTheDocumentToXml11) {
    struct Case {
        String text;
        bool switches;
    };
    // Tab and line feed count, although XML 1.0 can carry them. U+0080 and U+009F count as well,
    // but U+0085 between them does not, nor does U+00A0, the first character past that range.
    const Case cases[] = {
        {u"plain", false}, {u"a\n", true}, {u"tab\there", true}, {u"\u0085", false},
        {u"\u0080", true},  {u"\u00a0", false}, {u"\u009f", true},
    };
    for (const Case& c : cases) EXPECT_EQ(HasControlCharacter(c.text), c.switches);

    ScratchFolder folder;
    SessionXMLWriter writer(folder.Path16("out.vmtx"));
    ASSERT_TRUE(writer.CreateDocument(u"vmtx"));
    ASSERT_TRUE(writer.StartElement(u"property", {}));
    ASSERT_TRUE(writer.AddText(u"a\n"));
    ASSERT_TRUE(writer.EndElement());
    ASSERT_TRUE(writer.Save());
    // One line feed in one text is enough to change the declaration of the whole document.
    EXPECT_NE(ReadFile(folder.Path("out.vmtx")).find("<?xml version=\"1.1\""), std::string::npos);
}

TEST(SessionXMLWriter, CursorRulesAndRefusedNames) {
    ScratchFolder folder;
    SessionXMLWriter writer(folder.Path16("out.vmtx"));
    // Nothing works before the document exists.
    EXPECT_FALSE(writer.StartElement(u"a", {}));
    EXPECT_FALSE(writer.AddText(u"a"));
    EXPECT_FALSE(writer.AddCData(u"a"));
    EXPECT_FALSE(writer.EndElement());
    // Even an empty attribute list is refused while there is no root; the same call succeeds once
    // CreateDocument has run.
    EXPECT_FALSE(writer.SetRootAttributes({}));
    EXPECT_FALSE(writer.Save());

    ASSERT_TRUE(writer.CreateDocument(u"vmtx"));
    EXPECT_TRUE(writer.SetRootAttributes({}));
    EXPECT_THROW(writer.StartElement(u"two words", {}), std::runtime_error);
    // The element name is valid and only the attribute name is not, so the element must be dropped
    // as a whole. Had it stayed current, the next EndElement would close it instead of the root,
    // and the second root would pass as an ordinary child.
    EXPECT_THROW(writer.StartElement(u"ok", {{u"bad name", u"1"}}), std::runtime_error);
    // Closing the root moves to the document node, which takes no second root.
    EXPECT_TRUE(writer.EndElement());
    // A try block rather than EXPECT_THROW, because the message is checked too.
    try {
        writer.StartElement(u"again", {});
        FAIL() << "a second root was accepted";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "DOMException");
    }
    // After the root only white space is taken, its carriage return escaped
    // as in any text.
    EXPECT_THROW(writer.AddText(u"x"), std::runtime_error);
    EXPECT_TRUE(writer.AddText(u"\r\n\t"));
    EXPECT_TRUE(writer.Save());
    const std::string saved = ReadFile(folder.Path("out.vmtx"));
    EXPECT_EQ(saved.find("ok"), std::string::npos) << "a refused element was kept";
    // The carriage return becomes a reference since a parser would turn a literal one into a line
    // feed. Line feed and tab stay literal, and the last line feed is the one Save adds.
    EXPECT_TRUE(saved.ends_with("<vmtx/>&#xD;\n\t\n")) << saved;
}

// The text of every `t` element of a saved document, as the reader gives it.
class TextCollector : public SAXContentHandler {
public:
    std::vector<String> texts;
    void startDocument() override {}
    void endDocument() override {}
    // Text is gathered from the latest start tag on, so a `t` element with children would lose
    // what stood before them. An attribute `v` is recorded here, ahead of the element's own text.
    void startElement(const String&, const String&, const String&, const AttributeMap& attributes) override {
        text_.clear();
        if (auto value = attributes.find(u"v"); value != attributes.end()) texts.push_back(value->second);
    }
    void endElement(const String&, const String& name, const String&) override {
        if (name == u"t") texts.push_back(text_);
    }
    // A SAX parser may deliver one text in several pieces, so they are joined until the end tag.
    void characters(const String& chars, uint32_t) override { text_ += chars; }
    void processingInstruction(const String&, const String&) override {}

private:
    String text_;
};

// A failed parse is recorded without stopping the test, and the texts collected so far are still
// returned. Callers must therefore check for an empty result before taking the first text.
std::vector<String> ReadBack(const String& path) {
    TextCollector collector;
    SessionXMLReader reader(&collector);
    EXPECT_TRUE(reader.parse(path));
    return collector.texts;
}

// What a text, an attribute or a character-data section holds reads back
// unchanged, or the save does not happen.
TEST(SessionXMLWriter, EveryTextReadsBackAsWrittenOrTheSaveFails) {
    // Put together from single characters because a literal may not name a surrogate, and a zero
    // inside one would end the string early.
    const String loneSurrogate = String(u"a") + char16_t(0xD800) + u"b";
    const String nul = String(u"a") + char16_t(0) + u"b";
    struct Case {
        const char* name;
        String text;
        bool carried;
    };
    const Case cases[] = {
        {"tab, line feed, carriage return", u"a\tb\nc\rd\r\ne", true},
        {"markup", u"<a> & \"b\" 'c' ]]> d ]]]>", true},
        {"non-BMP", u"\U0001F3BA \u00e4", true},
        {"C0 controls", u"a\u0001b\u001fc\u000b", true},
        {"C1 controls", u"a\u0080b\u009fc\u007f", true},
        {"line separators", u"a\u0085b\u2028c", true},
        {"noncharacters XML allows", u"a\ufdd0\ufde5\ufdefb", true},
        {"everything together", u"\u0001\u0085\r\n]]>\u2028\ufdd0\u0080\t", true},
        {"non-character U+FFFE", u"a\uFFFEb", false},
        {"lone surrogate", loneSurrogate, false},
        {"U+0000", nul, false},
    };
    for (const Case& c : cases) {
        // Alone, and in a document that another text has switched to 1.1.
        for (bool xml11 : {false, true}) {
            // Place 0 is element text, 1 the attribute `v`, 2 a character-data section. The last
            // is the hardest: `]]>` would end the section, and character references are not
            // recognised inside it.
            for (int where = 0; where < 3; ++where) {
                ScratchFolder folder;
                SessionXMLWriter writer(folder.Path16("out.vmtx"));
                ASSERT_TRUE(writer.CreateDocument(u"vmtx"));
                bool built = true;
                if (where == 0) built = writer.StartElement(u"t", {}) && writer.AddText(c.text) && writer.EndElement();
                if (where == 1) built = writer.StartElement(u"t", {{u"v", c.text}}) && writer.EndElement();
                if (where == 2) built = writer.StartElement(u"t", {}) && writer.AddCData(c.text) && writer.EndElement();
                if (xml11) {
                    ASSERT_TRUE(writer.StartElement(u"other", {}) && writer.AddText(u"line\nfeed") && writer.EndElement());
                }
                bool saved = false;
                try {
                    // A text may be refused by a building call that answers false, or by Save
                    // answering false or throwing. An exception from a building call is not caught
                    // here and would fail the test.
                    saved = built && writer.Save();
                } catch (...) {
                    saved = false;
                }
                const std::string place = std::string(c.name) + (xml11 ? " in 1.1" : "") + " in place " +
                                          std::to_string(where);
                EXPECT_EQ(saved, c.carried) << place;
                if (!saved) continue;
                const std::vector<String> texts = ReadBack(folder.Path16("out.vmtx"));
                ASSERT_FALSE(texts.empty()) << place;
                // The first entry is the one to compare: in place 1 the empty text of the element
                // follows the attribute value.
                EXPECT_EQ(texts.front(), c.text) << place;
            }
        }
    }
}

// Saving puts character references in place of what the library would not
// write, and leaves the tree as it was.
TEST(SessionXMLWriter, ControlCharactersAreWrittenAsReferencesInXml11) {
    ScratchFolder folder;
    SessionXMLWriter writer(folder.Path16("out.vmtx"));
    ASSERT_TRUE(writer.CreateDocument(u"vmtx"));
    ASSERT_TRUE(writer.StartElement(u"t", {{u"v", u"x\u0007y"}}));
    ASSERT_TRUE(writer.AddText(u"\u0085\u0080"));
    ASSERT_TRUE(writer.EndElement());
    ASSERT_TRUE(writer.Save());
    const std::string first = test::ReadFile(folder.Path("out.vmtx"));
    EXPECT_NE(first.find("<?xml version=\"1.1\""), std::string::npos);
    // U+0085 does not switch the version by itself, yet it needs a reference here, since an XML
    // 1.1 parser reads a literal one as a line feed.
    EXPECT_NE(first.find("<t v=\"x&#x7;y\">&#x85;&#x80;</t>"), std::string::npos) << first;
    ASSERT_TRUE(writer.Save());
    // References left behind in the tree by the first save could be escaped again by the second
    // and change the bytes.
    EXPECT_EQ(test::ReadFile(folder.Path("out.vmtx")), first);
}

TEST(SessionXMLWriter, SaveIntoAMissingFolderAnswersFalse) {
    SessionXMLWriter writer(u"/nonexistent-folder/out.vmtx");
    ASSERT_TRUE(writer.CreateDocument(u"vmtx"));
    EXPECT_FALSE(writer.Save());
}

// A save that fails must not cost the user the session already on disk.
TEST(SessionXMLWriter, AFailedSaveLeavesTheExistingFileAsItWas) {
    ScratchFolder folder;
    const std::string path = folder.Write("existing.vmtx", "precious session");
    {
        SessionXMLWriter writer(folder.Path16("existing.vmtx"));
        ASSERT_TRUE(writer.CreateDocument(u"vmtx"));
        // The element is accepted, and U+FFFF, which XML does not allow, is refused only by Save.
        // The block then destroys the writer, so the later check of the file covers its destructor
        // too.
        ASSERT_TRUE(writer.StartElement(u"name", {{u"bad", u"a\uFFFFb"}}));
        bool saved = true;
        try {
            saved = writer.Save();
        } catch (...) {
            saved = false;
        }
        EXPECT_FALSE(saved);
    }
    {
        // A directory where the file should go cannot be replaced.
        std::filesystem::create_directory(folder.Path("folder.vmtx"));
        SessionXMLWriter writer(folder.Path16("folder.vmtx"));
        ASSERT_TRUE(writer.CreateDocument(u"vmtx"));
        EXPECT_FALSE(writer.Save());
        EXPECT_TRUE(std::filesystem::is_directory(folder.Path("folder.vmtx")));
    }
    EXPECT_EQ(ReadFile(path), "precious session");
    size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.Folder())) ++entries;
    // The two are existing.vmtx and the directory folder.vmtx.
    EXPECT_EQ(entries, 2u) << "a temporary file was left behind";
}

TEST(SessionXMLWriter, ASuccessfulSaveReplacesTheExistingFile) {
    ScratchFolder folder;
    // Much longer than the new document, so that old bytes left after its end would show.
    const std::string path = folder.Write("existing.vmtx", std::string(50000, 'x'));
    SessionXMLWriter writer(folder.Path16("existing.vmtx"));
    ASSERT_TRUE(writer.CreateDocument(u"vmtx"));
    ASSERT_TRUE(writer.Save());
    EXPECT_EQ(ReadFile(path), std::string(kBom) +
                                  "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>\n"
                                  "<!DOCTYPE vmtx>\n<vmtx/>\n");
}

}  // namespace
}  // namespace vspl
