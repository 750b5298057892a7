/*
 * Checks how track send lists pass between session documents and a simulated host, in both
 * directions. The reading tests run markup through the harness into a session, then compare the
 * calls noted in its journal or the slots it ended up with. The writing tests build slots on a
 * session directly and look at the exported text or at the questions the exporter asked. Refusals
 * are set up before the import or export they are meant to hit, and leaks are looked for after it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "hostsim/session.h"
#include "tests/support/harness.h"

namespace vspl {
namespace {

using Calls = std::vector<std::string>;

// The id is fixed at 1, which is why tests can fetch the imported track with FindTrack(1). The
// element name fills both the opening and the closing tag.
std::string InTrack(const char* element, const std::string& body) {
    return test::InSession(std::string("<tracks><") + element + " id=\"1\">" + body + "</" + element + "></tracks>");
}

// The send list and send slot calls, in order.
Calls SendCalls(const sim::Session& session) {
    Calls calls;
    for (const std::string& line : session.journal) {
        // Searching backwards from position 0 can match only at the start of the line, so this is
        // a prefix test. The closing dots keep the exporter's HostSendListSource and
        // HostSendSlotSource calls out, and no line can start with two of these prefixes, so none
        // is added twice.
        for (const char* prefix : {"HostTrack.GetSendList", "HostSendList.", "HostSendSlot."}) {
            if (line.rfind(prefix, 0) == 0) calls.push_back(line);
        }
    }
    return calls;
}

class SendsTest : public ::testing::Test {
protected:
    // Uses a session of its own, so the returned calls come from this body alone. The checks are
    // EXPECT because ASSERT returns without a value, which does not compile in a function
    // returning one.
    Calls ImportSends(const std::string& body) {
        sim::Session target;
        EXPECT_TRUE(harness.Import(target, InTrack("audioTrack", body)));
        EXPECT_TRUE(target.Leaks().empty());
        return SendCalls(target);
    }
    std::string Export() { return harness.Export(session).value_or("export failed"); }

    test::Harness harness;
    sim::Session session;
};

// A missing attribute leads to no call, while a present one is passed on even at zero or below:
// output -4 and destination 0 both arrive. The value "1" for preFader still makes the call but
// arrives as false.
TEST_F(SendsTest, SendSlotPassesOnlyTheAttributesItHas) {
    struct Case {
        const char* slot;
        Calls calls;
    };
    const Case cases[] = {
        {R"(<sendSlot slotIndex="2"/>)", {"HostSendList.AddSlot()", "HostSendSlot.SetSlotIndex(2)"}},
        {R"(<sendSlot slotIndex="1" sendOutputID="-4" preFader="true" destCompIndex="0"/>)",
         {"HostSendList.AddSlot()", "HostSendSlot.SetSlotIndex(1)", "HostSendSlot.SetOutputID(-4)",
          "HostSendSlot.SetPreFader(true)", "HostSendSlot.SetDestComponentIndex(0)"}},
        {R"(<sendSlot slotIndex="1" preFader="1"/>)",
         {"HostSendList.AddSlot()", "HostSendSlot.SetSlotIndex(1)", "HostSendSlot.SetPreFader(false)"}},
        // Without `slotIndex` no slot is added, whatever else the element holds.
        {R"(<sendSlot sendOutputID="3" preFader="true" destCompIndex="1">
              <component id="sendComponent" name="Send"/><component id="sendPan"/></sendSlot>)",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        // The list is fetched before its slots are looked at, so this call is expected even in the
        // case where no slot gets added.
        Calls expected{"HostTrack.GetSendList()"};
        expected.insert(expected.end(), c.calls.begin(), c.calls.end());
        EXPECT_EQ(ImportSends(std::string("<sendList>") + c.slot + "</sendList>"), expected);
    }
}

// The element without an index follows a valid slot on purpose: its component must not end up on
// the slot before it, so no component call may appear at all.
TEST_F(SendsTest, SlotWithoutIndexConfiguresNoComponent) {
    ASSERT_TRUE(harness.Import(session, InTrack("audioTrack", R"(<sendList><sendSlot slotIndex="1"/><sendSlot>
        <component id="sendComponent" name="Send"><parameter index="0" parameterValue="1"/></component>
        </sendSlot></sendList>)")));
    EXPECT_TRUE(test::CallsTo(session, "HostComponent.").empty());
    EXPECT_EQ(session.FindTrack(1)->sendList->slots.size(), 1u);
}

TEST_F(SendsTest, SendComponentsAreSelectedByTheirId) {
    ASSERT_TRUE(harness.Import(session, InTrack("busTrack", R"(<sendList><sendSlot slotIndex="1">
        <component id="sendComponent" name="Send" powered="true"><parameter index="1" parameterValue="0.5"/></component>
        <component id="sendPan" name="Pan"/>
        <component id="trackPan" name="Nothing"/>
        </sendSlot></sendList>)")));
    const sim::SendSlot& slot = *session.FindTrack(1)->sendList->slots.at(0);
    // Stops the test here if either component is missing, since the lines below dereference both.
    ASSERT_TRUE(slot.sendComponent && slot.panComponent);
    EXPECT_EQ(slot.sendComponent->name, u"Send");
    EXPECT_TRUE(slot.sendComponent->powered);
    // 0.5 has an exact binary form, so comparing floats for equality holds here.
    EXPECT_EQ(slot.sendComponent->parameters.at(1).value, 0.5f);
    EXPECT_EQ(slot.panComponent->name, u"Pan");
    // The id trackPan is not one a send slot takes, so that component is dropped without touching
    // the two already set.
    EXPECT_TRUE(test::CallsTo(session, "HostComponent.SetName(\"Nothing\")").empty());
    EXPECT_TRUE(session.Leaks().empty());
}

TEST_F(SendsTest, SendListIsReadInAudioBusAndMetronomeTracksButNotTheMaster) {
    const std::string list = R"(<sendList><sendSlot slotIndex="1"/></sendList>)";
    for (const char* element : {"audioTrack", "busTrack"}) {
        SCOPED_TRACE(element);
        sim::Session target;
        ASSERT_TRUE(harness.Import(target, InTrack(element, list)));
        EXPECT_EQ(target.FindTrack(1)->sendList->slots.size(), 1u);
    }
    sim::Session metronome;
    ASSERT_TRUE(harness.Import(metronome, test::InSession("<metronome><metronomeTrack>" + list + "</metronomeTrack></metronome>")));
    EXPECT_EQ(metronome.metronome->track->sendList->slots.size(), 1u);

    sim::Session master;
    ASSERT_TRUE(harness.Import(master, InTrack("masterTrack", list + "<trackParameters/>")));
    EXPECT_TRUE(SendCalls(master).empty());
    // Shows that the master track itself was read, so the empty call list above means its send
    // list was passed over and not the whole element.
    EXPECT_FALSE(test::CallsTo(master, "HostTrack.SetName").empty());
}

TEST_F(SendsTest, SlotsGoToTheListOfTheirOwnSendListElement) {
    session.Refuse("HostTrack.GetSendList");
    ASSERT_TRUE(harness.Import(session, InTrack("audioTrack", R"(<sendList><sendSlot slotIndex="1">
        <component id="sendComponent" name="Send"/></sendSlot></sendList>)")));
    // The journal notes the refused call too. Nothing may follow it, as there is no list to add a
    // slot to.
    EXPECT_EQ(SendCalls(session), Calls{"HostTrack.GetSendList()"});
    EXPECT_TRUE(test::CallsTo(session, "HostComponent.").empty());

    sim::Session twice;
    ASSERT_TRUE(harness.Import(twice, InTrack("audioTrack", R"(<sendList><sendSlot slotIndex="1"/></sendList>
        <sendList><sendSlot slotIndex="2"/></sendList>)")));
    EXPECT_EQ(SendCalls(twice), (Calls{"HostTrack.GetSendList()", "HostSendList.AddSlot()", "HostSendSlot.SetSlotIndex(1)",
                                       "HostTrack.GetSendList()", "HostSendList.AddSlot()", "HostSendSlot.SetSlotIndex(2)"}));
    // A track whose host gives no send list adds nothing, not even to the
    // list of the track before it.
    const std::string twoTracks = test::InSession(R"(<tracks>
        <audioTrack id="1"><sendList><sendSlot slotIndex="1"/></sendList></audioTrack>
        <audioTrack id="2"><sendList><sendSlot slotIndex="2"/></sendList></audioTrack></tracks>)");
    // A first import without refusals shows where the second track's request sits among the
    // refusable calls.
    sim::Session probe;
    ASSERT_TRUE(harness.Import(probe, twoTracks));
    // The inner search finds the first track's request, the + 1 steps past it, and the outer
    // search goes on to the second. The distance from the beginning is the position RefuseCall
    // needs, and it fits because both sessions import the same document.
    const auto second = std::find(std::find(probe.refusableCalls.begin(), probe.refusableCalls.end(),
                                            "HostTrack.GetSendList") + 1,
                                  probe.refusableCalls.end(), "HostTrack.GetSendList");
    ASSERT_NE(second, probe.refusableCalls.end());
    sim::Session refusedSecond;
    refusedSecond.RefuseCall(static_cast<size_t>(second - probe.refusableCalls.begin()));
    ASSERT_TRUE(harness.Import(refusedSecond, twoTracks));
    EXPECT_EQ(SendCalls(refusedSecond), (Calls{"HostTrack.GetSendList()", "HostSendList.AddSlot()",
                                               "HostSendSlot.SetSlotIndex(1)", "HostTrack.GetSendList()"}));
    EXPECT_EQ(refusedSecond.FindTrack(1)->sendList->slots.size(), 1u);
    EXPECT_TRUE(refusedSecond.Leaks().empty());
}

TEST_F(SendsTest, RefusedSlotConfiguresNothing) {
    // With no slot to work on, neither the output id nor the pan component may reach the host, and
    // the import as a whole still succeeds.
    session.Refuse("HostSendList.AddSlot");
    ASSERT_TRUE(harness.Import(session, InTrack("audioTrack", R"(<sendList><sendSlot slotIndex="1" sendOutputID="2">
        <component id="sendPan" name="Pan"/></sendSlot></sendList>)")));
    EXPECT_TRUE(test::CallsTo(session, "HostSendSlot.").empty());
    EXPECT_TRUE(test::CallsTo(session, "HostComponent.").empty());
    EXPECT_TRUE(session.Leaks().empty());
}

TEST_F(SendsTest, SendListIsWrittenWithItsSlotsAndComponents) {
    sim::SendList& list = session.AddTrack(1).EnsureSendList();
    sim::SendSlot& first = list.AddSlot();
    // The largest unsigned 32-bit value must come out as 4294967295 and not as -1.
    first.slotIndex = 4294967295;
    first.outputId = -2;
    first.preFader = true;
    first.destComponentIndex = 0;
    // Pan is created before send, yet the document must list the send component first, so the
    // order of creation plays no part.
    first.EnsurePanComponent().name = u"Pan";
    first.EnsureSendComponent().powered = true;
    sim::SendSlot& second = list.AddSlot();
    second.slotIndex = 3;
    second.outputId = 5;
    // Destination -1 is left out of the written slot, whereas 0 on the first slot is written.
    second.destComponentIndex = -1;
    // This third slot has position 2, the one refused below. It must be missing from the document
    // while the two before it stay whole.
    list.AddSlot().slotIndex = 9;
    session.Refuse("HostSendListSource.GetSlot", 2);
    const std::string document = Export();
    EXPECT_NE(document.find(R"(<sendList>
          <sendSlot destCompIndex="0" preFader="true" sendOutputID="-2" slotIndex="4294967295">
            <component id="sendComponent" powered="true"/>
            <component id="sendPan" name="Pan" powered="false"/>
          </sendSlot>
          <sendSlot preFader="false" sendOutputID="5" slotIndex="3"/>
        </sendList>)"),
              std::string::npos)
        << document;
    EXPECT_TRUE(session.Leaks().empty());
}

// Each slot is asked its index, output, destination and pre-fader switch,
// then its two components, before the next slot is fetched.
TEST_F(SendsTest, SendWriterAsksEachSlotInItsOrder) {
    sim::SendList& list = session.AddTrack(1).EnsureSendList();
    // The first slot has just a send component and the second has none, yet both are asked for
    // both, so one expected sequence serves twice.
    list.AddSlot().EnsureSendComponent();
    list.AddSlot();
    const Calls slot = {"HostSendSlotSource.GetSlotIndex()", "HostSendSlotSource.GetOutputID()",
                        "HostSendSlotSource.GetDestComponentIndex()", "HostSendSlotSource.IsPreFader()",
                        "HostSendSlotSource.GetSendComponent()", "HostSendSlotSource.GetPanComponent()"};
    Calls expected = {"HostSendListSource.GetSlotCount()", "HostSendListSource.GetSlot(0)"};
    expected.insert(expected.end(), slot.begin(), slot.end());
    expected.push_back("HostSendListSource.GetSlot(1)");
    expected.insert(expected.end(), slot.begin(), slot.end());
    EXPECT_EQ(harness.ExportCalls(session, {"HostSendListSource.", "HostSendSlotSource."}), expected);
}

TEST_F(SendsTest, SendListWithoutSlotsIsNotWritten) {
    session.AddTrack(1).EnsureSendList();
    EXPECT_EQ(Export().find("<sendList"), std::string::npos);
}

}  // namespace
}  // namespace vspl
