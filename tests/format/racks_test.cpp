/*
 * Checks how effects racks, their slots and their components are read from a document and written
 * to one. Import tests wrap a fragment in one audio track, run it into a simulated session and
 * compare the journal of host calls, whose order counts. Export tests fill the session's rack by
 * hand and compare either the XML or the sequence of questions put to the host. Several tests let
 * the host refuse an object, to show that the content below it is dropped while the import or
 * export still succeeds.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hostsim/session.h"
#include "tests/support/document.h"
#include "tests/support/harness.h"

namespace vspl {
namespace {

using Calls = std::vector<std::string>;

// The track has the id 1, which the tests rely on when they look it up with `FindTrack(1)`.
std::string InAudioTrack(const std::string& body) {
    return test::InSession("<tracks><audioTrack id=\"1\">" + body + "</audioTrack></tracks>");
}

// The rack, slot and component calls, in order.
Calls RackCalls(const sim::Session& session) {
    Calls calls;
    for (const std::string& line : session.journal) {
        // The dot after each interface name keeps the export side out, such as
        // `HostEffectsRackSource.` calls. No line can start with two of these prefixes, so none is
        // added twice.
        for (const char* prefix : {"HostEffectsRack.", "HostRackSlot.", "HostComponent.", "HostTrack.GetEffectsRack",
                                   "HostClip.GetEffectsRack"}) {
            // `rfind` with position 0 can match only at the start of the line, so this is a prefix
            // test.
            if (line.rfind(prefix, 0) == 0) calls.push_back(line);
        }
    }
    return calls;
}

using test::Fragment;

// `ImportRack` and `Export` work on different sessions: the first makes a new one per call, so
// that cases in a loop do not see each other's calls, the second writes the member `session` that
// a test has prepared. The harness is shared by both.
class RacksTest : public ::testing::Test {
protected:
    // gtest's `ASSERT_` macros need a function returning void, so failures are recorded with
    // `EXPECT_` and the calls made so far are still returned.
    Calls ImportRack(const std::string& body) {
        sim::Session target;
        EXPECT_TRUE(harness.Import(target, InAudioTrack(body)));
        EXPECT_TRUE(target.Leaks().empty());
        return RackCalls(target);
    }
    // A failed export turns into a text that no document equals, so comparisons fail visibly
    // instead of reading an empty optional.
    std::string Export() { return harness.Export(session).value_or("export failed"); }

    test::Harness harness;
    sim::Session session;
};

TEST_F(RacksTest, RackPreFaderIsTrueWithoutTheAttributeAndStrictWithIt) {
    // Without the attribute the switch is on; with it, "1" does not count as true. The last case
    // therefore passes false, not the default.
    const std::pair<const char*, const char*> cases[] = {
        {"<effectsRack/>", "HostEffectsRack.SetPreFader(true)"},
        {R"(<effectsRack preFader="true"/>)", "HostEffectsRack.SetPreFader(true)"},
        {R"(<effectsRack preFader="false"/>)", "HostEffectsRack.SetPreFader(false)"},
        {R"(<effectsRack preFader="1"/>)", "HostEffectsRack.SetPreFader(false)"},
    };
    for (const auto& [element, call] : cases) {
        SCOPED_TRACE(element);
        EXPECT_EQ(ImportRack(element), (Calls{"HostTrack.GetEffectsRack()", call}));
    }
}

TEST_F(RacksTest, ClipRackBelongsToTheCurrentClip) {
    ASSERT_TRUE(harness.Import(session, InAudioTrack(R"(<audioClip id="7"><effectsRack preFader="false">
        <component id="rackMix" name="Mix"/><slot slotIndex="2"/></effectsRack></audioClip>)")));
    const sim::Track& track = *session.FindTrack(1);
    // The rack lies inside the track element too, but the clip is the nearer owner, so the track
    // must not get one.
    EXPECT_EQ(track.effectsRack, nullptr);
    ASSERT_EQ(track.clips.size(), 1u);
    const sim::EffectsRack* rack = track.clips[0]->effectsRack.get();
    ASSERT_NE(rack, nullptr);
    EXPECT_FALSE(rack->preFader);
    ASSERT_TRUE(rack->mix);
    EXPECT_EQ(rack->mix->name, u"Mix");
    ASSERT_EQ(rack->slots.size(), 1u);
    EXPECT_EQ(rack->slots[0]->slotIndex, 2u);
}

// `rackMix`, `rackInput` and `rackOutput` each pick their own component of the rack, whatever
// their order. An id that belongs elsewhere, here `trackFader`, selects nothing, and its name and
// parameter go nowhere.
TEST_F(RacksTest, RackComponentsAreSelectedByTheirId) {
    ASSERT_TRUE(harness.Import(session, InAudioTrack(R"(<effectsRack>
        <component id="rackMix" name="Mix"/>
        <component id="rackInput" name="In"/>
        <component id="rackOutput" name="Out"/>
        <component id="trackFader" name="Nothing"><parameter index="0" parameterValue="1"/></component>
        </effectsRack>)")));
    const sim::EffectsRack& rack = *session.FindTrack(1)->effectsRack;
    // Stops the test before the dereferences below if one of the three is missing.
    ASSERT_TRUE(rack.mix && rack.input && rack.output);
    EXPECT_EQ(rack.mix->name, u"Mix");
    EXPECT_EQ(rack.input->name, u"In");
    EXPECT_EQ(rack.output->name, u"Out");
    EXPECT_TRUE(test::CallsTo(session, "HostComponent.SetName(\"Nothing\")").empty());
    EXPECT_TRUE(test::CallsTo(session, "HostComponent.SetParameterValue").empty());
}

// Without a rack its components and slots are read against nothing.
TEST_F(RacksTest, RackTheOwnerDoesNotGiveIgnoresItsContent) {
    session.Refuse("HostTrack.GetEffectsRack");
    ASSERT_TRUE(harness.Import(session, InAudioTrack(R"(<effectsRack preFader="false">
        <component id="rackMix" name="Mix" powered="true"><parameter index="0" parameterValue="1"/></component>
        <slot slotIndex="2" powered="false"><component name="Reverb"><parameter index="1"/>
          <channelMap direction="input"><channel index="0" sourceIndex="1"/></channelMap></component></slot>
        </effectsRack><trackParameters/>)")));
    // The request for the rack is the last rack call: neither the switch nor anything nested, down
    // to the channel map, may reach the host.
    EXPECT_EQ(RackCalls(session), Calls{"HostTrack.GetEffectsRack()"});
    // The rest of the track is still read.
    EXPECT_FALSE(test::CallsTo(session, "HostTrack.SetName").empty());
    EXPECT_TRUE(session.Leaks().empty());
}

TEST_F(RacksTest, SlotPassesIndexBypassAndSideChainInOrder) {
    struct Case {
        const char* slot;
        Calls calls;
    };
    // Without `slotIndex` the slot gets 4294967295, the highest 32-bit unsigned value. `powered`
    // is passed inverted as the bypass: "true" gives false, "false" and "1" give true, and a
    // missing attribute leaves the slot active. Side chain channels are passed only when the
    // attribute is there, and then 0 is passed as well.
    const Case cases[] = {
        {"<slot/>", {"HostRackSlot.SetSlotIndex(4294967295)", "HostRackSlot.SetBypassed(false)"}},
        {R"(<slot slotIndex="3" powered="true" sideChainChannels="2"/>)",
         {"HostRackSlot.SetSlotIndex(3)", "HostRackSlot.SetBypassed(false)", "HostRackSlot.SetSideChainChannels(2)"}},
        {R"(<slot slotIndex="0" powered="false" sideChainChannels="0"/>)",
         {"HostRackSlot.SetSlotIndex(0)", "HostRackSlot.SetBypassed(true)", "HostRackSlot.SetSideChainChannels(0)"}},
        {R"(<slot powered="1"/>)", {"HostRackSlot.SetSlotIndex(4294967295)", "HostRackSlot.SetBypassed(true)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        // These calls come before the slot's own in each case; the slot is added before its
        // attributes are passed.
        Calls expected{"HostTrack.GetEffectsRack()", "HostEffectsRack.SetPreFader(true)", "HostEffectsRack.AddSlot()"};
        expected.insert(expected.end(), c.calls.begin(), c.calls.end());
        EXPECT_EQ(ImportRack(std::string("<effectsRack>") + c.slot + "</effectsRack>"), expected);
    }
}

// The refused slot carries one of each kind of content, so each reader below it has to cope with
// having no target. `AddSlot` itself is not among the calls checked here, as it belongs to the
// rack.
TEST_F(RacksTest, SlotTheRackDoesNotAddIgnoresItsContent) {
    session.Refuse("HostEffectsRack.AddSlot");
    ASSERT_TRUE(harness.Import(session, InAudioTrack(R"(<effectsRack><slot slotIndex="2" sideChainChannels="1">
        <component name="Reverb"><channelMap direction="input"><channel index="0" sourceIndex="1"/></channelMap>
        <presetChunkData>AAEC/w==</presetChunkData><parameter index="1" parameterValue="0.5"/></component>
        </slot></effectsRack>)")));
    EXPECT_TRUE(test::CallsTo(session, "HostRackSlot.").empty());
    EXPECT_TRUE(test::CallsTo(session, "HostComponent.").empty());
    EXPECT_TRUE(session.Leaks().empty());
}

TEST_F(RacksTest, SlotComponentCarriesChannelMapsPresetAndParameters) {
    // The three maps test `direction`: only the exact "input" leads to the input side, while
    // "Input" and a missing attribute lead to the output side. A channel without attributes counts
    // as 0 from 0.
    const std::string document = InAudioTrack(R"(<effectsRack><slot slotIndex="1"><component
        componentGuid="{g}" componentID="vst3:reverb" name="Reverb" powered="false">
        <channelMap direction="input"><channel index="0" sourceIndex="1"/><channel/></channelMap>
        <channelMap direction="Input"><channel index="1" sourceIndex="-1"/></channelMap>
        <channelMap><channel index="2" sourceIndex="2"/></channelMap>
        <presetChunkData>AAEC/w==</presetChunkData>
        <parameter index="3" parameterValue="0.9"/>
        </component></slot></effectsRack>)");
    ASSERT_TRUE(harness.Import(session, document));
    // The reference points into `session`, which outlives it; the second import below works on a
    // session of its own.
    const sim::RackSlot& slot = *session.FindTrack(1)->effectsRack->slots.at(0);
    const Calls channels = {"HostRackSlot.AddInputChannel(0, 1)", "HostRackSlot.AddInputChannel(0, 0)",
                            "HostRackSlot.AddOutputChannel(1, -1)", "HostRackSlot.AddOutputChannel(2, 2)"};
    // The shortened prefix catches input and output channels in one list, so their order relative
    // to each other is checked too.
    EXPECT_EQ(test::CallsTo(session, "HostRackSlot.Add"), channels);
    // The channels belong to the slot: they arrive also when the host gives
    // the slot no component.
    sim::Session refused;
    // Refuses the component but not the slot, which separates what belongs to each of them.
    refused.Refuse("HostRackSlot.GetComponent");
    ASSERT_TRUE(harness.Import(refused, document));
    EXPECT_EQ(test::CallsTo(refused, "HostRackSlot.Add"), channels);
    EXPECT_TRUE(test::CallsTo(refused, "HostComponent.").empty());
    EXPECT_EQ(slot.component.presetChunk, (std::vector<uint8_t>{0x00, 0x01, 0x02, 0xFF}));
    EXPECT_EQ(slot.component.componentId, u"vst3:reverb");
    EXPECT_EQ(slot.component.componentGuid, u"{g}");
    // A slot component takes no derived power, only the attribute's.
    EXPECT_EQ(test::CallsTo(session, "HostComponent.SetPowered"), Calls{"HostComponent.SetPowered(false)"});
    EXPECT_TRUE(session.Leaks().empty());
}

// A chunk passes only when it decodes, and only from a slot's component.
TEST_F(RacksTest, PresetChunkThatDoesNotDecodeOrLiesOutsideASlotComponentPassesNothing) {
    // The first three bodies put text that does not decode in the right place. The next four put a
    // good chunk in a wrong place: a rack component, the slot itself beside its component, a track
    // component and a clip component.
    std::vector<std::string> bodies;
    for (const char* text : {"", "not base64 at all!", "   "}) {
        bodies.push_back(std::string("<effectsRack><slot><component><presetChunkData>") + text +
                         "</presetChunkData></component></slot></effectsRack>");
    }
    const std::string chunk = "<presetChunkData>AAEC/w==</presetChunkData>";
    bodies.push_back("<effectsRack><component id=\"rackMix\">" + chunk + "</component></effectsRack>");
    bodies.push_back("<effectsRack><slot>" + chunk + "<component/></slot></effectsRack>");
    bodies.push_back("<trackAudioParameters><component id=\"trackFader\">" + chunk +
                     "</component></trackAudioParameters>");
    bodies.push_back("<audioClip id=\"2\"><component id=\"clipGain\">" + chunk + "</component></audioClip>");
    for (const std::string& body : bodies) {
        SCOPED_TRACE(body);
        const Calls calls = ImportRack(body);
        // The name is searched for anywhere in the line, so a preset call on any of the recorded
        // interfaces would be caught.
        for (const std::string& call : calls) EXPECT_EQ(call.find("SetPresetChunk"), std::string::npos) << call;
    }
}

TEST_F(RacksTest, CommonComponentReadingPassesEveryAttributeInOrder) {
    struct Case {
        const char* component;
        Calls calls;
    };
    // Texts, visibility and rectangle are passed even when absent, as empty, false or 0. The power
    // is passed only when the attribute is there, between name and visibility. One editor
    // attribute is enough to fill one side of the rectangle: `editorWidth="10"` alone gives (0, 0,
    // 10, 0).
    const Case cases[] = {
        {R"(<component id="rackMix"/>)",
         {"HostComponent.SetComponentGuid(\"\")", "HostComponent.SetComponentID(\"\")", "HostComponent.SetName(\"\")",
          "HostComponent.SetEditorVisible(false)", "HostComponent.SetEditorRect(0, 0, 0, 0)"}},
        {R"(<component id="rackMix" componentGuid="{g}" componentID="c" name="Mix" powered="true" editorVisible="true"
                       editorLeft="-5" editorTop="6" editorWidth="300" editorHeight="200"/>)",
         {"HostComponent.SetComponentGuid(\"{g}\")", "HostComponent.SetComponentID(\"c\")",
          "HostComponent.SetName(\"Mix\")", "HostComponent.SetPowered(true)", "HostComponent.SetEditorVisible(true)",
          "HostComponent.SetEditorRect(-5, 6, 300, 200)"}},
        // Component booleans are strict.
        {R"(<component id="rackMix" powered="1" editorVisible="1" editorWidth="10"/>)",
         {"HostComponent.SetComponentGuid(\"\")", "HostComponent.SetComponentID(\"\")", "HostComponent.SetName(\"\")",
          "HostComponent.SetPowered(false)", "HostComponent.SetEditorVisible(false)",
          "HostComponent.SetEditorRect(0, 0, 10, 0)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.component);
        // Asking for the mix component follows the rack's switch and precedes the component's
        // attributes.
        Calls expected{"HostTrack.GetEffectsRack()", "HostEffectsRack.SetPreFader(true)",
                       "HostEffectsRack.GetMixComponent()"};
        expected.insert(expected.end(), c.calls.begin(), c.calls.end());
        EXPECT_EQ(ImportRack(std::string("<effectsRack>") + c.component + "</effectsRack>"), expected);
    }
}

TEST_F(RacksTest, ParameterPassesValueNameAndSafeFlag) {
    // The value accepts a comma as decimal sign, so "0,5" gives 0.5, and text that is no number
    // gives 0. A missing index is 0. The safe flag is passed only when it is "true"; "1" and a
    // missing attribute make no call.
    const Calls calls = ImportRack(R"(<effectsRack><component id="rackMix">
        <parameter/>
        <parameter index="2" parameterValue="0,5" name="Drive" safeDuringWrite="true"/>
        <parameter index="3" parameterValue="x" safeDuringWrite="1"/>
        </component></effectsRack>)");
    // Skips the eight calls before the first parameter: rack, switch, mix component, and the
    // component's guid, ID, name, visibility and rectangle. There is no power call among them
    // because `powered` is missing; adding that attribute above would shift the offset to nine.
    const Calls parameters(calls.begin() + 8, calls.end());
    EXPECT_EQ(parameters,
              (Calls{"HostComponent.SetParameterValue(0, 0)", "HostComponent.SetParameterName(0, \"\")",
                     "HostComponent.SetParameterValue(2, 0.5)", "HostComponent.SetParameterName(2, \"Drive\")",
                     "HostComponent.SetParameterSafeDuringWrite(2, true)", "HostComponent.SetParameterValue(3, 0)",
                     "HostComponent.SetParameterName(3, \"\")"}));
}

// The value list keeps indices below 65,536; the power rule reads the
// highest index it holds, and the host still gets every parameter.
TEST_F(RacksTest, HugeParameterIndexStaysOutOfThePowerRule) {
    struct Case {
        const char* parameters;
        Calls powerCalls;
    };
    // In the first case 4294967295 is not held, so index 0 with 0.75 decides and the power is on.
    // 65535 is still held, and its 0.1 turns the power off although index 0 has 1. 65536 is just
    // outside, so index 0 decides again. When nothing is held, no power call is made at all.
    const Case cases[] = {
        {R"(<parameter index="0" parameterValue="0.75"/><parameter index="4294967295" parameterValue="0.1"/>)",
         {"HostComponent.SetPowered(true)"}},
        {R"(<parameter index="0" parameterValue="1"/><parameter index="65535" parameterValue="0.1"/>)",
         {"HostComponent.SetPowered(false)"}},
        {R"(<parameter index="0" parameterValue="1"/><parameter index="65536" parameterValue="0.1"/>)",
         {"HostComponent.SetPowered(true)"}},
        {R"(<parameter index="4294967295" parameterValue="1"/>)", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parameters);
        sim::Session target;
        ASSERT_TRUE(harness.Import(target, InAudioTrack(std::string("<trackAudioParameters><component id=\"trackEQ\">") +
                                                        c.parameters + "</component></trackAudioParameters>")));
        EXPECT_EQ(test::CallsTo(target, "HostComponent.SetPowered"), c.powerCalls);
    }
    // The other half of the rule: the same huge index does reach the host, with its value, name
    // and safe flag.
    sim::Session target;
    ASSERT_TRUE(harness.Import(target, InAudioTrack(R"(<trackAudioParameters><component id="trackEQ">
        <parameter index="4294967295" parameterValue="0.5" name="Last" safeDuringWrite="true"/>
        </component></trackAudioParameters>)")));
    EXPECT_EQ(test::CallsTo(target, "HostComponent.SetParameter"),
              (Calls{"HostComponent.SetParameterValue(4294967295, 0.5)",
                     "HostComponent.SetParameterName(4294967295, \"Last\")",
                     "HostComponent.SetParameterSafeDuringWrite(4294967295, true)"}));
}

// Rack components and slot components differ in what they write when empty: the mix leaves out its
// empty guid and its parameter's empty name, while a slot component writes `componentGuid`,
// `componentID` and `name` even without content, and its parameter an empty `name`.
TEST_F(RacksTest, RackIsWrittenWithItsComponentsAndSlots) {
    sim::EffectsRack& rack = session.AddTrack(1).EnsureEffectsRack();
    rack.preFader = true;
    sim::Component& mix = rack.EnsureMix();
    mix.name = u"Mix";
    mix.powered = true;
    mix.editorVisible = true;
    mix.editorRect = {1, 2, 0, 40};  // no width: no editor attributes
    mix.parameters[0] = {0.5f, u"", false};
    mix.parameters[2] = {std::nullopt, u"Unset", false};  // not offered: not written, nor its keyframes
    mix.EnsureKeyframes(2).keyframes = {{1.0f, 0, false, false}};
    // The input component is never created, so no `rackInput` element may appear between mix and
    // output.
    rack.EnsureOutput().componentGuid = u"{out}";

    sim::RackSlot& slot = rack.AddSlot();
    slot.slotIndex = 7;
    // Written inverted: a bypassed slot has `powered="false"`.
    slot.bypassed = true;
    slot.sideChainChannels = 2;
    slot.component.componentId = u"vst3:delay";
    slot.component.editorRect = {-3, 4, 320, 240};
    slot.component.powered = true;  // travels as the slot's `powered` only
    slot.component.parameters[1] = {0.25f, u"", true};
    // These bytes would end a character data section if they were written as they are. Their
    // Base64 text contains neither `]` nor `>`, so the section around it stays intact.
    slot.component.presetChunk = {'<', ']', ']', '>', 0};
    slot.inputChannels = {{0, 1}};
    slot.outputChannels = {{1, -1}, {0, 0}};
    // A slot with nothing but an index shows the defaults: powered, no side chain attribute, and a
    // component with three empty texts.
    rack.AddSlot().slotIndex = 8;

    // The expected text has no indentation, and attributes stand in alphabetical order whatever
    // the order in which they were set.
    EXPECT_EQ(Fragment(Export(), "<effectsRack", "</effectsRack>"), R"(<effectsRack preFader="true">
<component editorVisible="true" id="rackMix" name="Mix" powered="true">
<parameter index="0" parameterValue="0.5"/>
</component>
<component componentGuid="{out}" id="rackOutput" powered="false"/>
<slot powered="false" sideChainChannels="2" slotIndex="7">
<component componentGuid="" componentID="vst3:delay" editorHeight="240" editorLeft="-3" editorTop="4" editorWidth="320" name="">
<channelMap direction="input">
<channel index="0" sourceIndex="1"/>
</channelMap>
<channelMap direction="output">
<channel index="1" sourceIndex="-1"/>
<channel index="0" sourceIndex="0"/>
</channelMap>
<presetChunkData><![CDATA[PF1dPgA=]]></presetChunkData>
<parameter index="1" name="" parameterValue="0.25" safeDuringWrite="true"/>
</component>
</slot>
<slot powered="true" slotIndex="8">
<component componentGuid="" componentID="" name=""/>
</slot>
</effectsRack>
)");
    EXPECT_TRUE(session.Leaks().empty());
}

// The rack is asked its switch and slot count, its three components, then
// each slot: the slot's component's texts, the slot's index, bypass and
// side chain, and what the slot component writes. A component is asked its
// texts, editor and power, then each parameter only as far as it is offered.
TEST_F(RacksTest, RackWriterAsksInItsOrder) {
    sim::EffectsRack& rack = session.AddTrack(1).EnsureEffectsRack();
    sim::Component& mix = rack.EnsureMix();
    mix.parameters[0] = {0.5f, u"Gain", false};
    mix.parameters[1] = {std::nullopt, u"Unset", false};  // not offered: nothing more asked of it
    sim::RackSlot& slot = rack.AddSlot();
    slot.inputChannels = {{0, 1}};
    slot.outputChannels = {{1, 0}};
    slot.component.presetChunk = {1, 2};
    slot.component.parameters[0] = {0.25f, u"", false};
    // Shared by the mix and the slot component, as both ask the same four questions about an
    // offered parameter.
    const Calls parameterZero = {"HostComponentSource.GetParameterValue(0)", "HostComponentSource.GetParameterName(0)",
                                 "HostComponentSource.IsParameterSafeDuringWrite(0)",
                                 "HostComponentSource.GetParameterKeyframes(0)"};
    Calls expected = {"HostEffectsRackSource.IsPreFader()", "HostEffectsRackSource.GetSlotCount()",
                      "HostEffectsRackSource.GetMixComponent()", "HostComponentSource.GetComponentGuid()",
                      "HostComponentSource.GetComponentID()", "HostComponentSource.GetName()",
                      "HostComponentSource.IsEditorVisible()", "HostComponentSource.IsPowered()",
                      "HostComponentSource.GetEditorRect()", "HostComponentSource.GetParameterCount()"};
    expected.insert(expected.end(), parameterZero.begin(), parameterZero.end());
    // Parameter 1 gets a single question, and the writer moves on to the input component. A slot's
    // index is asked of the rack by position, not of the slot, and the slot component is not asked
    // for its power. The size of the chunk is asked before its bytes.
    expected.insert(expected.end(),
                    {"HostComponentSource.GetParameterValue(1)", "HostEffectsRackSource.GetInputComponent()",
                     "HostEffectsRackSource.GetOutputComponent()", "HostEffectsRackSource.GetSlot(0)",
                     "HostRackSlotSource.GetComponent()", "HostComponentSource.GetComponentGuid()",
                     "HostComponentSource.GetComponentID()", "HostComponentSource.GetName()",
                     "HostEffectsRackSource.GetSlotIndex(0)", "HostRackSlotSource.IsBypassed()",
                     "HostRackSlotSource.GetSideChainChannels()", "HostComponentSource.IsEditorVisible()",
                     "HostComponentSource.GetEditorRect()", "HostRackSlotSource.GetInputChannelCount()",
                     "HostRackSlotSource.GetInputChannel(0)", "HostRackSlotSource.GetOutputChannelCount()",
                     "HostRackSlotSource.GetOutputChannel(0)", "HostComponentSource.GetPresetChunkSize()",
                     "HostComponentSource.GetPresetChunk()", "HostComponentSource.GetParameterCount()"});
    expected.insert(expected.end(), parameterZero.begin(), parameterZero.end());
    EXPECT_EQ(harness.ExportCalls(session, {"HostEffectsRackSource.", "HostRackSlotSource.", "HostComponentSource."}),
              expected);
}

// The host promises a slot and its component below the slot count; when it
// gives none, the position or the component is passed over.
TEST_F(RacksTest, SlotOrSlotComponentTheHostDoesNotGiveIsPassedOver) {
    sim::EffectsRack& rack = session.AddTrack(1).EnsureEffectsRack();
    rack.AddSlot().slotIndex = 1;
    rack.AddSlot().slotIndex = 2;
    // The argument limits the refusal to position 0, so the second slot is still written, with its
    // own index 2. The refusal of the component has no argument and leaves that slot as an empty
    // element.
    session.Refuse("HostEffectsRackSource.GetSlot", 0);
    session.Refuse("HostRackSlotSource.GetComponent");
    EXPECT_EQ(Fragment(Export(), "<effectsRack", "</effectsRack>"), R"(<effectsRack preFader="false">
<slot powered="true" slotIndex="2"/>
</effectsRack>
)");
    EXPECT_TRUE(session.Leaks().empty());
}

TEST_F(RacksTest, TrackWithoutRackWritesNone) {
    session.AddTrack(1);
    EXPECT_EQ(Export().find("<effectsRack"), std::string::npos);
}

// The chunk travels as text and comes back byte for byte.
TEST_F(RacksTest, PresetChunkComesBackWhole) {
    std::vector<uint8_t> chunk(300);
    // As 7 is odd, the first 256 steps produce each byte value exactly once, modulo 256; the other
    // 44 bytes repeat the start of the pattern. Zero bytes and markup characters are thus
    // included.
    for (size_t i = 0; i < chunk.size(); ++i) chunk[i] = static_cast<uint8_t>(i * 7);
    session.AddTrack(1).EnsureEffectsRack().AddSlot().component.presetChunk = chunk;
    // The export also leaves `export.vmtx` in the harness folder, which the import below reads, so
    // it has to run first.
    ASSERT_NE(Export(), "export failed");
    sim::Session copy;
    ASSERT_TRUE(harness.ImportFile(copy, harness.folder.Path("export.vmtx")));
    EXPECT_EQ(copy.FindTrack(1)->effectsRack->slots.at(0)->component.presetChunk, chunk);
}

}  // namespace
}  // namespace vspl
