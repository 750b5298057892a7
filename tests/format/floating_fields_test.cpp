// The float and double fields of a session: written in their own forms, and
// written as a number the reader takes back even when the host's value is no
// finite number.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "hostsim/session.h"
#include "tests/support/harness.h"

namespace vspl {
namespace {

// One field: where the host keeps it, for the original and for the copy an
// import makes, and the value the reader gives it when the document has none.
struct Field {
    // Shown through SCOPED_TRACE, so a failure inside the loops names the row it came from.
    const char* name;
    // Selects both the expected text, seven digits or sixteen, and the largest finite value an
    // infinity turns into.
    bool isFloat;
    // Takes a double for every row; the setters of float fields narrow it, and an infinity or NaN
    // stays one through that cast.
    std::function<void(sim::Session&, double)> set;
    std::function<double(sim::Session&)> get;
    // What a NaN in the host must come back as: -1 for the two track hues, 1 for stretchRatio, -3
    // for panPower and 0 for the rest.
    double readerDefault;
};

// Finds before it adds, so a setter and the getter after it reach the same track, and a getter run
// on an imported copy reads the imported track. The other helpers follow the same pattern, each
// with its own id.
sim::Track& Track(sim::Session& session) {
    sim::Track* track = session.FindTrack(1);
    return track ? *track : session.AddTrack(1);
}
// Takes the first clip whatever its id; 2 is used only when the clip has to be created.
sim::Clip& AudioClip(sim::Session& session) {
    sim::Track& track = Track(session);
    return track.clips.empty() ? track.AddClip(2) : *track.clips.front();
}
sim::VideoTrack& Video(sim::Session& session) {
    sim::VideoTrack* track = session.FindVideoTrack(3);
    return track ? *track : session.AddVideoTrack(3);
}
sim::VideoClip& VideoClip(sim::Session& session) {
    sim::VideoTrack& track = Video(session);
    return track.clips.empty() ? track.AddClip(4) : *track.clips.front();
}
sim::ClipGroup& Group(sim::Session& session) {
    sim::ClipGroup* group = session.FindClipGroup(5);
    return group ? *group : session.AddClipGroup(5);
}
// Works on the keyframes of fader parameter 0 and adds a single empty one at first use, so
// repeated calls give the same keyframe.
sim::Keyframe& Keyframe(sim::Session& session) {
    sim::ParameterKeyframes& keyframes = Track(session).EnsureFader().EnsureKeyframes(0);
    if (keyframes.keyframes.empty()) keyframes.keyframes.push_back({});
    return keyframes.keyframes.front();
}

// Both tests run over every row, so a new floating field is covered by adding one here. A
// parameter value missing after import reads as 99, which no test expects, so a lost value cannot
// pass for the default 0.
const Field kFields[] = {
    {"parameterValue", true,
     [](sim::Session& s, double v) { Track(s).EnsureFader().parameters[0].value = static_cast<float>(v); },
     [](sim::Session& s) { return double{Track(s).EnsureFader().parameters[0].value.value_or(99.0f)}; }, 0.0},
    {"keyframe value", true,
     [](sim::Session& s, double v) {
         // The parameter gets an ordinary value of its own, so the value under test sits in the
         // keyframe alone.
         Track(s).EnsureFader().parameters[0].value = 0.5f;
         Keyframe(s).value = static_cast<float>(v);
     },
     [](sim::Session& s) { return double{Keyframe(s).value}; }, 0.0},
    {"trackHue", false, [](sim::Session& s, double v) { Track(s).hue = v; },
     [](sim::Session& s) { return Track(s).hue; }, -1.0},
    {"video trackHue", false, [](sim::Session& s, double v) { Video(s).hue = v; },
     [](sim::Session& s) { return Video(s).hue; }, -1.0},
    {"audio clip hue", false, [](sim::Session& s, double v) { AudioClip(s).hue = v; },
     [](sim::Session& s) { return AudioClip(s).hue; }, 0.0},
    {"video clip hue", false, [](sim::Session& s, double v) { VideoClip(s).hue = v; },
     [](sim::Session& s) { return VideoClip(s).hue; }, 0.0},
    {"stretchRatio", false, [](sim::Session& s, double v) { AudioClip(s).EnsureStretch().ratio = v; },
     [](sim::Session& s) { return AudioClip(s).EnsureStretch().ratio; }, 1.0},
    {"pitchAdjustment", false, [](sim::Session& s, double v) { AudioClip(s).EnsureStretch().pitchAdjustment = v; },
     [](sim::Session& s) { return AudioClip(s).EnsureStretch().pitchAdjustment; }, 0.0},
    {"clipGroup hue", false, [](sim::Session& s, double v) { Group(s).hue = v; },
     [](sim::Session& s) { return Group(s).hue; }, 0.0},
    {"beatsPerMinute", false, [](sim::Session& s, double v) { s.tempo.beatsPerMinute = v; },
     [](sim::Session& s) { return s.tempo.beatsPerMinute; }, 0.0},
    {"panPower", false, [](sim::Session& s, double v) { s.mixingOptions.panPower = v; },
     [](sim::Session& s) { return s.mixingOptions.panPower; }, -3.0},
};

// A double field carries sixteen significant digits, a float field seven: a
// double read or written as a float loses the digits after the seventh.
TEST(FloatingFields, DoublesKeepSixteenDigitsAndFloatsSeven) {
    // Sixteen significant digits; rounded to seven they give 0.1234568, the text expected of float
    // fields.
    const double value = 0.1234567890123456;
    for (const Field& field : kFields) {
        SCOPED_TRACE(field.name);
        test::Harness harness;
        sim::Session original;
        field.set(original, value);
        const std::optional<std::string> document = harness.Export(original);
        ASSERT_TRUE(document);
        // The quotes belong to the searched text: without them 0.1234568 would also match the
        // start of a longer number.
        EXPECT_NE(document->find(field.isFloat ? "\"0.1234568\"" : "\"0.1234567890123456\""), std::string::npos);
        sim::Session copy;
        ASSERT_TRUE(harness.Import(copy, *document));
        // The float expectation is the float nearest to 0.1234568 widened to double, since the
        // double 0.1234568 is a slightly different number.
        EXPECT_EQ(field.get(copy), field.isFloat ? double{0.1234568f} : value);
    }
}

// The largest finite value as the document carries it.
double Largest(bool isFloat) {
    // Goes through the formatter and parser because rounding moves the limits: the float maximum
    // 3.40282347e38 has 3.402823e38 as its seven digits, and plain rounding of the double maximum
    // to sixteen would land above the range.
    return isFloat ? double{ParseFloat(FormatFloat(std::numeric_limits<float>::max(), 0.0f))}
                   : ParseDouble(FormatDouble(std::numeric_limits<double>::max(), 0.0));
}

TEST(FloatingFields, InfinityIsTheLargestValueWithItsSignAndNaNTheFieldsDefault) {
    const double infinity = std::numeric_limits<double>::infinity();
    struct Value {
        const char* name;
        double host;
    };
    const Value values[] = {{"+inf", infinity}, {"-inf", -infinity}, {"NaN", std::nan("")}};
    for (const Field& field : kFields) {
        for (const Value& value : values) {
            SCOPED_TRACE(std::string(field.name) + " " + value.name);
            // NaN is singled out because it compares unequal even to itself. For the infinities
            // copysign carries over the sign, so -inf expects minus the largest value.
            const double expected =
                std::isnan(value.host) ? field.readerDefault : std::copysign(Largest(field.isFloat), value.host);
            test::Harness harness;
            sim::Session original;
            field.set(original, value.host);
            const std::optional<std::string> document = harness.Export(original, "first.vmtx");
            ASSERT_TRUE(document);
            // The whole document is searched, so an element or attribute name containing these
            // letters would fail here too.
            EXPECT_EQ(document->find("inf"), std::string::npos);
            EXPECT_EQ(document->find("nan"), std::string::npos);

            sim::Session copy;
            ASSERT_TRUE(harness.Import(copy, *document, "copy.vmtx"));
            EXPECT_EQ(field.get(copy), expected);
            // A second round trip keeps what the first gave.
            const std::optional<std::string> second = harness.Export(copy, "second.vmtx");
            ASSERT_TRUE(second);
            sim::Session again;
            ASSERT_TRUE(harness.Import(again, *second, "again.vmtx"));
            EXPECT_EQ(field.get(again), expected);
            // The values are finite from the first import on, so the text must now be stable. A
            // failed third export becomes an empty string and shows up as a mismatch.
            EXPECT_EQ(*second, harness.Export(again, "third.vmtx").value_or(""));
        }
    }
}

}  // namespace
}  // namespace vspl
