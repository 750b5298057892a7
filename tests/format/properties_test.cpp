/*
 * Imports small XML documents into a simulated host session, or exports a prepared session, and
 * compares the calls the host recorded, its state or the text written. Reading tests look at the
 * property calls and the metadata packet, writing tests at exact elements and at the XML version
 * in the declaration. The round-trip tests export, import and export again, and expect the same
 * state and the same text. A call the host is to turn down has to be named with `Refuse` before
 * the import starts.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hostsim/session.h"
#include "tests/support/round_trip.h"
#include "tests/support/harness.h"

namespace vspl {
namespace {

using test::CallsTo;
using Calls = std::vector<std::string>;

// Both markers are part of the result, so comparisons spell out the whole declaration from `<?xml`
// to `?>`.
std::string Declaration(const std::string& document) { return test::Slice(document, "<?xml", "?>"); }

// Outer white space goes, inner line feeds stay, and entities are decoded before a value reaches
// the host. A missing `key` passes as an empty key, and the second `author` is passed again rather
// than merged with the first.
TEST(PropertiesReading, ValuesAreTrimmedAndPassedInDocumentOrder) {
    test::Harness harness;
    sim::Session session;
    ASSERT_TRUE(harness.Import(session, test::InSession(R"(<properties>
        <property key="author">
           Jürgen "JB" O'Neil &amp; 🎺
        </property>
        <property key="notes">line one
line two</property>
        <property key="empty"/>
        <property>no key</property>
        <property key="author">later</property>
      </properties>
      <property key="stray">directly under the session: skipped</property>)")));
    // The holder is requested once for the whole element, not once per property.
    EXPECT_EQ(CallsTo(session, "HostSession.GetProperties"), Calls{"HostSession.GetProperties()"});
    // The expected strings are raw, so `\"` and `\n` are two characters each: the escapes the
    // journal itself writes.
    EXPECT_EQ(CallsTo(session, "HostProperties."), (Calls{
                                                       R"(HostProperties.SetProperty("author", "Jürgen \"JB\" O'Neil & 🎺"))",
                                                       R"(HostProperties.SetProperty("notes", "line one\nline two"))",
                                                       R"(HostProperties.SetProperty("empty", ""))",
                                                       R"(HostProperties.SetProperty("", "no key"))",
                                                       R"(HostProperties.SetProperty("author", "later"))",
                                                   }));
    EXPECT_TRUE(session.Leaks().empty());
}

TEST(PropertiesReading, WithoutAHolderTheValuesAreDropped) {
    test::Harness harness;
    sim::Session session;
    // A refused holder is no import error: reading goes on, and the one value has nowhere to go.
    session.Refuse("HostSession.GetProperties");
    ASSERT_TRUE(harness.Import(session, test::InSession(R"(<properties><property key="a">1</property></properties>)")));
    EXPECT_TRUE(CallsTo(session, "HostProperties.").empty());
}

// Even an element without children asks for the holder, which is why `properties` is set although
// no value arrives. The leak check expects the import to have given its reference back.
TEST(PropertiesReading, HolderIsNotKeptAfterTheImport) {
    test::Harness harness;
    sim::Session session;
    ASSERT_TRUE(harness.Import(session, test::InSession("<properties/>")));
    EXPECT_TRUE(session.properties);
    EXPECT_TRUE(CallsTo(session, "HostProperties.").empty());
    EXPECT_TRUE(session.Leaks().empty());
}

TEST(XmpMetadataReading, PacketIsTheTrimmedTextAfterTheLastChildStart) {
    struct Case {
        const char* element;
        const char* call;
    };
    // A character data section keeps `&amp;` as written, while plain text is decoded. In the third
    // case the start of `child` discards "before"; "inside" and " after " are then joined and
    // trimmed to "inside after". An empty element still sets an empty packet.
    const Case cases[] = {
        {"<xmpMetadata><![CDATA[\n  <x:xmpmeta a='&amp;'>\n</x:xmpmeta>\n ]]></xmpMetadata>",
         R"(HostSession.SetXmpMetadata("<x:xmpmeta a='&amp;'>\n</x:xmpmeta>"))"},
        {"<xmpMetadata> plain &lt;text&gt; </xmpMetadata>", R"(HostSession.SetXmpMetadata("plain <text>"))"},
        {"<xmpMetadata>before<child>inside</child> after </xmpMetadata>", R"(HostSession.SetXmpMetadata("inside after"))"},
        {"<xmpMetadata/>", R"(HostSession.SetXmpMetadata(""))"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        test::Harness harness;
        sim::Session session;
        ASSERT_TRUE(harness.Import(session, test::InSession(c.element)));
        EXPECT_EQ(CallsTo(session, "HostSession.SetXmpMetadata"), Calls{c.call});
        ASSERT_EQ(session.progress.size(), 3u);  // the start, `xmpMetadata` and `session`
        EXPECT_EQ(session.progress[1].step, 1);
    }
}

TEST(PropertiesWriting, OnePropertyPerKeyAndAnEmptyValueWithoutContent) {
    sim::Session session;
    sim::Properties& properties = session.EnsureProperties();
    properties.Set(u"author", u"Jürgen \"JB\" O'Neil");
    properties.Set(u"notes & <ideas>", u"Tuba 🎺 > Horn & 'Posaune'");
    properties.Set(u"empty", u"");
    test::Harness harness;
    const auto document = harness.Export(session);
    ASSERT_TRUE(document);
    // Quotes stay plain in text. `>` becomes `&gt;` in text but stays as it is inside the
    // attribute.
    EXPECT_EQ(test::Slice(*document, "<properties>", "</properties>"), R"(<properties>
      <property key="author">Jürgen "JB" O'Neil</property>
      <property key="notes &amp; &lt;ideas>">Tuba 🎺 &gt; Horn &amp; 'Posaune'</property>
      <property key="empty"/>
    </properties>)");
    EXPECT_EQ(Declaration(*document), R"(<?xml version="1.0" encoding="UTF-8" standalone="no" ?>)");
}

TEST(PropertiesWriting, ValueWithALineFeedSwitchesTheDocumentToXml11) {
    sim::Session session;
    session.EnsureProperties().Set(u"notes", u"line one\nline two");
    test::Harness harness;
    const auto document = harness.Export(session);
    ASSERT_TRUE(document);
    EXPECT_EQ(Declaration(*document), R"(<?xml version="1.1" encoding="UTF-8" standalone="no" ?>)");
    EXPECT_NE(document->find("<property key=\"notes\">line one\nline two</property>"), std::string::npos);

    // The import has to accept the 1.1 declaration as well and keep the line feed inside the
    // value.
    sim::Session copy;
    ASSERT_TRUE(harness.Import(copy, *document));
    ASSERT_TRUE(copy.properties && copy.properties->Find(u"notes"));
    EXPECT_EQ(copy.properties->Find(u"notes")->value, u"line one\nline two");
}

TEST(PropertiesWriting, SessionWithoutPropertiesHasAnEmptyElement) {
    sim::Session session;
    test::Harness harness;
    const auto document = harness.Export(session);
    ASSERT_TRUE(document);
    EXPECT_NE(document->find("<properties/>"), std::string::npos);
}

TEST(XmpMetadataWriting, PacketIsOneCharacterDataSectionAlsoWhenEmpty) {
    // The packet has line feeds of its own, yet the declaration below stays at 1.0, unlike with a
    // property value. Since the packet starts with `<` and ends with `>`, trimming on import takes
    // nothing from it.
    const std::u16string packet =
        u"<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n <rdf:Description dc:title=\"Bläser &amp; 🎺\"/>\n</x:xmpmeta>";
    for (const std::u16string& text : {packet, std::u16string()}) {
        sim::Session session;
        session.xmpMetadata = text;
        test::Harness harness;
        const auto document = harness.Export(session);
        ASSERT_TRUE(document);
        EXPECT_EQ(test::Slice(*document, "<xmpMetadata>", "</xmpMetadata>"),
                  "<xmpMetadata><![CDATA[" + test::ToUtf8(text) + "]]></xmpMetadata>");
        EXPECT_EQ(Declaration(*document), R"(<?xml version="1.0" encoding="UTF-8" standalone="no" ?>)");
        sim::Session copy;
        ASSERT_TRUE(harness.Import(copy, *document));
        EXPECT_EQ(copy.xmpMetadata, text);
    }
}

// Tab, line feed and carriage return survive in texts and in attribute
// values alike: the library writes them as characters or character
// references that read back unchanged.
TEST(PropertiesRoundTrip, TabsLineFeedsAndCarriageReturnsSurvive) {
    for (const char16_t* text : {u"a\tb", u"a\nb", u"a\rb", u"a\r\nb", u"\t\r\n"}) {
        SCOPED_TRACE(test::ToUtf8(text));
        sim::Session original;
        test::PrepareForRoundTrip(original);
        // Values are trimmed on import, so the angle brackets protect white space at the ends:
        // `\t\r\n` alone would come back empty. The clip name below needs no such guard, because
        // it travels as an attribute.
        original.properties->Set(u"key" + std::u16string(text), u"<" + std::u16string(text) + u">");
        sim::Track& track = original.AddTrack(1);
        track.kind = sim::kAudioTrack;
        track.channelType = 2;
        track.AddClip(1).name = text;

        const test::RoundTrip trip = test::ExportImportExport(original);
        ASSERT_TRUE(trip.first);
        ASSERT_TRUE(trip.imported);
        EXPECT_EQ(trip.copyDump, original.Dump());
        EXPECT_EQ(trip.second, trip.first);
        // gtest evaluates the streamed message only on failure, so `front()` is not reached while
        // the list is empty.
        EXPECT_TRUE(trip.leaks.empty()) << trip.leaks.front();
    }
}

TEST(PropertiesRoundTrip, EveryFieldSurvivesExportAndImport) {
    sim::Session original;
    // Has to come before the next line, which dereferences `properties` without creating it.
    test::PrepareForRoundTrip(original);
    sim::Properties& properties = *original.properties;
    properties.Set(u"author", u"Jürgen \"JB\" O'Neil");
    properties.Set(u"notes & <ideas> 🎺", u"Tuba 🎺 > Horn & 'Posaune'\n\tzweite Zeile – Ü");
    // An empty key and an empty value are both real entries and have to come back as such.
    properties.Set(u"", u"no key");
    properties.Set(u"empty", u"");
    original.xmpMetadata =
        u"<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n<rdf:RDF><rdf:Description dc:title=\"Bläser &amp; 🎺\" "
        u"dc:rights='© Ü'/></rdf:RDF>\n</x:xmpmeta>";

    const test::RoundTrip trip = test::ExportImportExport(original);
    ASSERT_TRUE(trip.first);
    ASSERT_TRUE(trip.imported);
    EXPECT_EQ(trip.copyDump, original.Dump());
    EXPECT_EQ(trip.second, trip.first);
    EXPECT_TRUE(trip.leaks.empty()) << trip.leaks.front();
}

}  // namespace
}  // namespace vspl
