/*
 * Pins down the text of journal lines, which tests elsewhere compare literally. The first test
 * formats argument lists directly through journal::Call. The second calls the import and export
 * sides of a session's objects and looks at the last line each call leaves in session.journal,
 * which ties the interface name and argument list to the real facets.
 */
#include "hostsim/journal.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "host/interfaces.h"
#include "hostsim/session.h"

namespace vspl::sim {
namespace {

// The call is wrapped in a function because its argument types differ from case to case, while the
// table needs one type for all of them.
struct LineCase {
    std::string expected;
    std::function<std::string()> format;
};

// Numbers, text, bytes and lists each have their own form, and a null pointer is written as null
// without quotes, so it can't be mistaken for an empty string. The lambdas that capture by
// reference use the arrays declared here and must run before this scope ends.
TEST(JournalFormat, ArgumentsTakeTheirTextForms) {
    const uint8_t bytes[] = {0x0a, 0x0b, 0xff, 0x00};
    const int32_t beats[] = {1, -2};
    const char16_t* extensions[] = {u"vmtx", u"x\"y"};
    const std::vector<LineCase> cases = {
        {"I.Op()", [] { return journal::Call("I", "Op"); }},
        {"I.Op(48000, -1, 4294967295)", [] { return journal::Call("I", "Op", int32_t{48000}, -1, UINT32_MAX); }},
        {"I.Op(-9223372036854775808)",
         [] { return journal::Call("I", "Op", std::numeric_limits<int64_t>::min()); }},
        {"I.Op(true, false)", [] { return journal::Call("I", "Op", true, false); }},
        // Shortest text that reads back: no float widening noise, exponent when shorter.
        {"I.Op(0.1, 0.1, 1e+21, -0, 0.30000000000000004)",
         [] { return journal::Call("I", "Op", 0.1f, 0.1, 1e21, -0.0, 0.1 + 0.2); }},
        {R"(I.Op("Drums", null, ""))",
         [] { return journal::Call("I", "Op", u"Drums", static_cast<const char16_t*>(nullptr), u""); }},
        {R"(I.Op("a\"b\\c", "\n\t\r\b\f", "\u0001\u001f"))",
         [] { return journal::Call("I", "Op", u"a\"b\\c", u"\n\t\r\b\f", u"\x01\x1f"); }},
        {"I.Op(\"Bläser 🎺 <&>\")", [] { return journal::Call("I", "Op", u"Bläser 🎺 <&>"); }},
        // Unpaired surrogates stay visible instead of turning into U+FFFD.
        {R"(I.Op("a\ud800b\udc00"))", [] {
             // Built unit by unit because a string literal can't hold a lone surrogate. The
             // closing 0 is needed, as the cast below leaves only a pointer and no length.
             const char16_t text[] = {u'a', 0xD800, u'b', 0xDC00, 0};
             return journal::Call("I", "Op", static_cast<const char16_t*>(text));
         }},
        {R"(I.Op("3B9D-7A21", "\u00ff"))", [] { return journal::Call("I", "Op", "3B9D-7A21", "\xff"); }},
        {R"(I.Op("0a0bff00", 4))", [&] { return journal::Call("I", "Op", journal::Bytes{bytes, 4}, 4); }},
        {R"(I.Op("", 0, null))", [&] {
             // Zero bytes at a valid address give "", while a null address gives null even with a
             // count of 3. The bare 0 in between is an ordinary argument of its own.
             return journal::Call("I", "Op", journal::Bytes{bytes, 0}, 0, journal::Bytes{nullptr, 3});
         }},
        {"I.Op([1, -2], 2, [], null)", [&] {
             // Lists follow the same rule: a count of 0 gives [], a null address gives null
             // whatever the count.
             return journal::Call("I", "Op", journal::Integers{beats, 2}, 2, journal::Integers{beats, 0},
                                  journal::Integers{nullptr, 2});
         }},
        {R"(I.Op(["vmtx", "x\"y"], 2, null))", [&] {
             return journal::Call("I", "Op", journal::Texts{extensions, 2}, 2, journal::Texts{nullptr, 1});
         }},
    };
    for (const LineCase& test : cases) EXPECT_EQ(test.format(), test.expected);
}

// Each facet journals under its own interface name, input arguments only.
TEST(JournalFormat, FacetsJournalOneLinePerCall) {
    struct FacetCase {
        std::string expected;
        std::function<void(Session&)> call;
    };
    const std::vector<FacetCase> cases = {
        {"HostSession.SetSampleRate(48000)", [](Session& s) { s.ImportSide()->SetSampleRate(48000); }},
        {"HostSession.AddFile(2)", [](Session& s) { s.ImportSide()->AddFile(2); }},
        {"HostMediaFile.SetPath(\"/media/a.wav\")",
         [](Session& s) { s.AddFile(2).ImportSide()->SetPath(u"/media/a.wav"); }},
        {"HostSessionSource.GetTrack(0)", [](Session& s) { s.ExportSide()->GetTrack(0); }},
        {"HostSessionSource.GetSelection()", [](Session& s) {
             // Both are outputs, so the expected line has empty parentheses.
             int64_t start = 0, duration = 0;
             s.ExportSide()->GetSelection(&start, &duration);
         }},
        {"HostTrack.SetHue(0.25)", [](Session& s) { s.AddTrack(1).ImportSide()->SetHue(0.25); }},
        {"HostTrackSource.GetHue()", [](Session& s) { s.AddTrack(1).ExportSide()->GetHue(); }},
        {"HostMetronome.SetPattern([1, 2], 2)", [](Session& s) {
             // An array passed with its count appears as a list followed by the count, here [1,
             // 2], 2.
             const int32_t beats[] = {1, 2};
             s.EnsureMetronome().ImportSide()->SetPattern(beats, 2);
         }},
        {"HostComponent.SetPresetChunk(\"0a0b\", 2)", [](Session& s) {
             const uint8_t chunk[] = {0x0a, 0x0b};
             s.AddTrack(1).EnsureFader().ImportSide()->SetPresetChunk(chunk, 2);
         }},
        {"HostParameterKeyframes.AddKeyframe(0.5, -7, true, false)",
         [](Session& s) { s.AddTrack(1).EnsureEQ().EnsureKeyframes(2).ImportSide()->AddKeyframe(0.5f, -7, true, false); }},
        {"HostPropertiesSource.GetValue(\"k\")",
         [](Session& s) { s.EnsureProperties().ExportSide()->GetValue(u"k"); }},
        {"HostMessageSink.AddMessage(\"XML ERROR: (line: 1\")",
         [](Session& s) { s.ImportSide()->GetMessageSink()->AddMessage(u"XML ERROR: (line: 1"); }},
        {"HostString.GetChars()", [](Session& s) { s.ExportSide()->GetName()->GetChars(); }},
    };
    // Some cases make several calls, such as GetName before GetChars, so only the last line is
    // compared. A new session per case keeps a line from an earlier case from standing in for a
    // missing one.
    for (const FacetCase& test : cases) {
        Session session;
        test.call(session);
        // Must come first, since back() on an empty journal is undefined.
        ASSERT_FALSE(session.journal.empty()) << test.expected;
        EXPECT_EQ(session.journal.back(), test.expected);
    }
}

}  // namespace
}  // namespace vspl::sim
