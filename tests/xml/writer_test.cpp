#include "xml/writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "tests/support/files.h"

namespace vspl {
namespace {

using test::ReadFile;
using test::ScratchFolder;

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
    ASSERT_TRUE(writer.EndElement());
    ASSERT_TRUE(writer.Save());

    const std::string saved = ReadFile(folder.Path("out.vmtx"));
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
    EXPECT_FALSE(writer.SetRootAttributes({}));
    EXPECT_FALSE(writer.Save());

    ASSERT_TRUE(writer.CreateDocument(u"vmtx"));
    EXPECT_TRUE(writer.SetRootAttributes({}));
    EXPECT_THROW(writer.StartElement(u"two words", {}), std::runtime_error);
    EXPECT_THROW(writer.StartElement(u"ok", {{u"bad name", u"1"}}), std::runtime_error);
    // Closing the root moves to the document node, which takes no second root.
    EXPECT_TRUE(writer.EndElement());
    try {
        writer.StartElement(u"again", {});
        FAIL() << "a second root was accepted";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "DOMException");
    }
    EXPECT_TRUE(writer.Save());
    EXPECT_EQ(ReadFile(folder.Path("out.vmtx")).find("ok"), std::string::npos) << "a refused element was kept";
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
        ASSERT_TRUE(writer.StartElement(u"name", {{u"bad", u"a\u0001b"}}));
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
    EXPECT_EQ(entries, 2u) << "a temporary file was left behind";
}

TEST(SessionXMLWriter, ASuccessfulSaveReplacesTheExistingFile) {
    ScratchFolder folder;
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
