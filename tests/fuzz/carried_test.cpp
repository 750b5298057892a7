// The round-trip fuzzer's comparison: a fractional number matches what its
// field's written form reads back as, and nothing coarser; a session as
// written is what an import of its export gives.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "fuzz/carried.h"
#include "tests/support/harness.h"

namespace vspl::fuzz {
namespace {

TEST(CarriedDifference, ComparesEachNumberInTheFormItsFieldIsWrittenIn) {
    struct Case {
        const char* before;
        const char* after;
        bool same;
    };
    const Case cases[] = {
        // Single precision, seven significant digits, in a line of several values.
        {"keyframes[0]: value 0.21474837, sampleOffset 5, hold false", "keyframes[0]: value 0.2147484, sampleOffset 5, hold false", true},
        {"keyframes[0]: value 0.21474837, sampleOffset 5, hold false", "keyframes[0]: value 0.2147485, sampleOffset 5, hold false", false},
        {"keyframes[0]: value 0.5, sampleOffset 4294967296, hold false", "keyframes[0]: value 0.5, sampleOffset 4294967000, hold false", false},
        {"parameters[2]: value 4294967296, name \"x\"", "parameters[2]: value 4294967000, name \"x\"", true},
        {"parameters[2]: value 4294967296, name \"x\"", "parameters[2]: value 4294968000, name \"x\"", false},
        {"parameters[2]: value 999.99994, name \"x\"", "parameters[2]: value 999.9999, name \"x\"", true},
        {"parameters[2]: value 999.99994, name \"x\"", "parameters[2]: value 999.9998, name \"x\"", false},
        {"parameters[2]: value 0.9999999, name \"x\"", "parameters[2]: value 1, name \"x\"", false},
        {"parameters[2]: value 1.17549435e-38, name \"x\"", "parameters[2]: value 1.175494e-38, name \"x\"", true},
        {"parameters[2]: value unset, name \"x\"", "parameters[2]: value 0, name \"x\"", false},
        // Double precision, sixteen significant digits.
        {"hue: 0.12345678901234567", "hue: 0.1234567890123457", true},
        {"hue: 0.1", "hue: 0.1000000000000001", false},
        {"hue: 1.7976931348623157e+308", "hue: 1.797693134862315e+308", true},
        {"tempo: beatsPerMinute 120.00000000000001, beatsPerBar 4", "tempo: beatsPerMinute 120, beatsPerBar 4", true},
        {"tempo: beatsPerMinute 120, beatsPerBar 4", "tempo: beatsPerMinute 120, beatsPerBar 5", false},
        {"mixingOptions: logarithmicPanMode true, panPower 3.0000000000000004", "mixingOptions: logarithmicPanMode true, panPower 3", true},
        // Integers are compared as they are.
        {"duration: 4294967296", "duration: 4294967000", false},
    };
    for (const Case& c : cases) {
        const std::string before = std::string("  ") + c.before + "\n";
        const std::string after = std::string("  ") + c.after + "\n";
        EXPECT_EQ(CarriedDifference(before, after).empty(), c.same) << c.before << " / " << c.after;
    }
}

// Documents holding values an export does not write back: the fuzzer's model
// of the document must give what the second import gives, or it reports a
// loss that is the format's own.
TEST(AsWritten, IsWhatAnImportOfTheExportGives) {
    const std::string slot = R"(<effectsRack><slot><component powered="true"/></slot></effectsRack>)";
    const struct {
        const char* what;
        std::string body;
    } cases[] = {
        {"a track's slot component with a power of its own", "<tracks><audioTrack id=\"1\">" + slot + "</audioTrack></tracks>"},
        {"a clip's slot component with a power of its own",
         "<tracks><audioTrack id=\"1\"><audioClip id=\"2\">" + slot + "</audioClip></audioTrack></tracks>"},
        {"a track whose output is track 0",
         R"(<tracks><audioTrack id="1"><trackAudioParameters><trackOutput type="trackID" outputID="0"/>)"
         R"(</trackAudioParameters></audioTrack></tracks>)"},
    };
    for (const auto& c : cases) {
        test::Harness harness;
        sim::Session first;
        sim::Session second;
        ASSERT_TRUE(harness.Import(first, test::InSession(c.body))) << c.what;
        const std::optional<std::string> written = harness.Export(first);
        ASSERT_TRUE(written) << c.what;
        ASSERT_TRUE(harness.Import(second, *written, "second.vmtx")) << c.what;
        AsWritten(first);
        EXPECT_EQ(CarriedDifference(first.Dump(), second.Dump()), "") << c.what;
    }
}

}  // namespace
}  // namespace vspl::fuzz
