/*
 * Covers where a track takes its input and sends its output, and the audio device with its ports.
 * Import tests compare the host calls that a fragment leads to, and export tests prepare a session
 * and look for exact elements or for the order of questions put to the host. Output to a track and
 * output to hardware share one element, so several tests check that setting one leaves the other
 * at -1. The last test combines devices, ports and tracks in a full round trip.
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

// Places the fragment where routing elements belong, in the audio parameters of a track with the
// id 1.
std::string InAudioParameters(const std::string& body) {
    return test::InSession("<tracks><audioTrack id=\"1\"><trackAudioParameters>" + body +
                           "</trackAudioParameters></audioTrack></tracks>");
}

// The three routing setters, in order.
Calls RoutingCalls(const sim::Session& session) {
    Calls calls;
    for (const std::string& line : session.journal) {
        // The prefixes exclude each other, so a journal line is added at most once and the
        // journal's order is kept.
        for (const char* prefix : {"HostTrack.SetOutputTrackID", "HostTrack.SetInputID", "HostTrack.SetHardwareOutputID"}) {
            if (line.rfind(prefix, 0) == 0) calls.push_back(line);
        }
    }
    return calls;
}

// `ImportRouting` reads into a new session on each call, which keeps the cases of a loop apart.
// `Export` writes the member `session` and returns a fixed text on failure, so that comparisons
// with a document fail.
class RoutingTest : public ::testing::Test {
protected:
    // Only the routing calls are returned; the track's other calls do not matter to the cases.
    Calls ImportRouting(const std::string& body) {
        sim::Session target;
        EXPECT_TRUE(harness.Import(target, InAudioParameters(body)));
        return RoutingCalls(target);
    }
    std::string Export() { return harness.Export(session).value_or("export failed"); }

    test::Harness harness;
    sim::Session session;
};

// Only `type` "trackID" sends the output to a track.
TEST_F(RoutingTest, OutputTypeDecidesBetweenTrackAndHardware) {
    struct Case {
        const char* body;
        int outputTrack;
        int hardwareOutput;
    };
    // The comparison with "trackID" is case-sensitive, so "TrackID" goes to hardware like a
    // missing type. A missing `outputID` gives -1 for both targets. When the element is repeated,
    // the later one replaces target and number together: after track 5, `outputID="2"` leaves the
    // track at -1 and sets hardware 2.
    const Case cases[] = {
        {R"(<trackOutput type="trackID" outputID="5"/>)", 5, -1},
        {R"(<trackOutput type="hardwareOutput" outputID="5"/>)", -1, 5},
        {R"(<trackOutput outputID="5"/>)", -1, 5},
        {R"(<trackOutput type="TrackID" outputID="5"/>)", -1, 5},
        {R"(<trackOutput type="trackID"/>)", -1, -1},
        {R"(<trackOutput/>)", -1, -1},
        {"", -1, -1},
        // A second element replaces the first.
        {R"(<trackOutput type="trackID" outputID="5"/><trackOutput outputID="2"/>)", -1, 2},
        {R"(<trackOutput outputID="2"/><trackOutput type="trackID" outputID="5"/>)", 5, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        // All three setters are called once per track, even without any routing element, with the
        // input between the two outputs.
        EXPECT_EQ(ImportRouting(c.body),
                  (Calls{"HostTrack.SetOutputTrackID(" + std::to_string(c.outputTrack) + ")", "HostTrack.SetInputID(-1)",
                         "HostTrack.SetHardwareOutputID(" + std::to_string(c.hardwareOutput) + ")"}));
    }
}

TEST_F(RoutingTest, InputIdIsMinusOneWithoutTheAttribute) {
    // Negative ids pass unchanged. In the last case the second element has no attribute and resets
    // the 4 to -1 instead of keeping it.
    const std::pair<const char*, const char*> cases[] = {
        {R"(<trackInput inputID="4"/>)", "HostTrack.SetInputID(4)"},
        {R"(<trackInput inputID="-7"/>)", "HostTrack.SetInputID(-7)"},
        {R"(<trackInput/>)", "HostTrack.SetInputID(-1)"},
        {R"(<trackInput inputID="4"/><trackInput/>)", "HostTrack.SetInputID(-1)"},
    };
    for (const auto& [body, call] : cases) {
        SCOPED_TRACE(body);
        // Index 1 is the input: the calls come as output track, input, hardware output.
        EXPECT_EQ(ImportRouting(body)[1], call);
    }
}

// Two imports differ only in the panner element. Comparing the whole journal, not just the routing
// calls, shows that neither its attributes nor its six channel children cause a host call.
TEST_F(RoutingTest, PannerChangesNothing) {
    sim::Session plain;
    ASSERT_TRUE(harness.Import(plain, InAudioParameters(R"(<trackOutput outputID="1"/>)")));
    ASSERT_TRUE(harness.Import(session, InAudioParameters(R"(<trackOutput outputID="1"/>
        <trackPanner panLeftRight="-50" balanceLeftRight="10" angle="45" radius="1" stereoSpread="0.5">
          <fivePointOneLeft enabled="true" solo="false" gain="1"/>
          <fivePointOneRight enabled="true" solo="false" gain="1"/>
          <fivePointOneCenter enabled="false" solo="true" gain="0"/>
          <fivePointOneLeftSurround enabled="true" solo="false" gain="1"/>
          <fivePointOneRightSurround enabled="true" solo="false" gain="1"/>
          <fivePointOneLFE enabled="true" solo="false" gain="1"/>
        </trackPanner>)")));
    EXPECT_EQ(session.journal, plain.journal);
    EXPECT_EQ(session.Dump(), plain.Dump());
}

TEST_F(RoutingTest, OutputToATrackNeedsAPositiveTrackId) {
    struct Case {
        int outputTrack;
        int hardwareOutput;
        const char* element;
    };
    // A track id above 0 wins, and hardware output 2 is then not written at all. 0 and -1 both
    // fall back to hardware, even when the hardware id is -1 itself.
    const Case cases[] = {
        {5, 2, R"(<trackOutput outputID="5" type="trackID"/>)"},
        {0, 2, R"(<trackOutput outputID="2" type="hardwareOutput"/>)"},
        {-1, 3, R"(<trackOutput outputID="3" type="hardwareOutput"/>)"},
        {-1, -1, R"(<trackOutput outputID="-1" type="hardwareOutput"/>)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        sim::Session source;
        sim::Track& track = source.AddTrack(1);
        track.outputTrackId = c.outputTrack;
        track.hardwareOutputId = c.hardwareOutput;
        track.inputId = 6;
        const std::string document = harness.Export(source).value_or("");
        // The searched text runs over the line break, so the input element has to follow directly
        // after the output element.
        EXPECT_NE(document.find(std::string(c.element) + "\n          <trackInput inputID=\"6\"/>"), std::string::npos)
            << document;
    }
}

TEST_F(RoutingTest, AudioDevicePassesTextsThenPortsInDocumentOrder) {
    // The device element stands directly under the root here, not inside the session. Ports
    // sharing an id are both passed, and a port without attributes passes -1 and an empty name.
    ASSERT_TRUE(harness.Import(session, R"(<vmtx><audioDevice inputID="ASIO In" outputID="ASIO Out">
        <outputPort id="3" name="Main L"/>
        <inputPort id="1" name="Mic"/>
        <inputPort/>
        <inputPort id="1" name="Mic again"/>
        </audioDevice></vmtx>)"));
    Calls calls;
    for (const std::string& line : session.journal) {
        // The open bracket ties the match to the end of a method name, which picks up device
        // setters and added ports of either direction.
        if (line.find("Device(") != std::string::npos || line.find("Port(") != std::string::npos) calls.push_back(line);
    }
    EXPECT_EQ(calls, (Calls{"HostSession.SetInputDevice(\"ASIO In\")", "HostSession.SetOutputDevice(\"ASIO Out\")",
                            "HostSession.AddOutputPort(3, \"Main L\")", "HostSession.AddInputPort(1, \"Mic\")",
                            "HostSession.AddInputPort(-1, \"\")", "HostSession.AddInputPort(1, \"Mic again\")"}));
}

// Both texts are passed as empty, so the host hears of both devices whenever the element is there.
TEST_F(RoutingTest, AudioDeviceWithoutAttributesStillSetsBothDevices) {
    ASSERT_TRUE(harness.Import(session, "<vmtx><audioDevice/></vmtx>"));
    EXPECT_EQ(test::CallsTo(session, "HostSession.Set"),
              (Calls{"HostSession.SetInputDevice(\"\")", "HostSession.SetOutputDevice(\"\")"}));
}

// The same element is read only in its proper place: nested in the session, neither its attributes
// nor its port have any effect.
TEST_F(RoutingTest, AudioDeviceInsideSessionIsSkipped) {
    ASSERT_TRUE(harness.Import(session, test::InSession(R"(<audioDevice inputID="x"><inputPort id="1"/></audioDevice>)")));
    EXPECT_TRUE(test::CallsTo(session, "HostSession.SetInputDevice").empty());
    EXPECT_TRUE(test::CallsTo(session, "HostSession.AddInputPort").empty());
}

TEST_F(RoutingTest, DeviceWithoutPortsIsAnEmptyElement) {
    EXPECT_NE(Export().find(R"(<audioDevice inputID="" outputID=""/>)"), std::string::npos);
    // A device text the host does not give is written as an empty attribute, and the output device
    // is still asked for and written.
    session.Refuse("HostSessionSource.GetInputDevice");
    session.outputDevice = u"Speakers";
    EXPECT_NE(Export().find(R"(<audioDevice inputID="" outputID="Speakers"/>)"), std::string::npos);
}

// Output port names lose their control characters; input port names are
// written as the host gives them.
TEST_F(RoutingTest, PortsAreWrittenInputsFirst) {
    session.inputDevice = u"In";
    session.outputDevice = u"Out";
    // The tab, the line feed and U+001F all go, which leaves "MainL".
    session.outputPorts = {{7, u"Main\tL\n\u001f"}, {8, u""}};
    session.inputPorts = {{1, u"Line\t1"}, {-2, u"Mic"}, {3, u"Unnamed"}};
    // The 2 is the position, not the id: it hits the third port, whose id is 3. That port is still
    // written, with an empty name.
    session.Refuse("HostSessionSource.GetInputPortName", 2);
    const std::string document = Export();
    EXPECT_NE(document.find(R"(<audioDevice inputID="In" outputID="Out">
    <inputPort id="1" name="Line&#x9;1"/>
    <inputPort id="-2" name="Mic"/>
    <inputPort id="3" name=""/>
    <outputPort id="7" name="MainL"/>
    <outputPort id="8" name=""/>
  </audioDevice>)"),
              std::string::npos)
        << document;

    sim::Session copy;
    ASSERT_TRUE(harness.ImportFile(copy, harness.folder.Path("export.vmtx")));
    ASSERT_EQ(copy.inputPorts.size(), 3u);
    // The tab survives because it was written as the reference `&#x9;`; an XML reader turns a
    // literal tab in an attribute into a space.
    EXPECT_EQ(copy.inputPorts[0].name, u"Line\t1");
    ASSERT_EQ(copy.outputPorts.size(), 2u);
    EXPECT_EQ(copy.outputPorts[0].name, u"MainL");
    EXPECT_TRUE(session.Leaks().empty());
}

// The device texts first; then each port's id and name, the port count
// asked anew after every port; an output port's name by its length.
TEST_F(RoutingTest, AudioDeviceWriterAsksInItsOrder) {
    session.inputPorts = {{1, u"In"}};
    session.outputPorts = {{7, u"Out"}, {8, u"Out 2"}};
    const Calls calls = harness.ExportCalls(session, {"HostSessionSource.Get", "HostString."});
    // Drops the questions asked before the device is written. The comparison runs to the end of
    // the list, so no further matching call may follow the last port count.
    const auto device = std::find(calls.begin(), calls.end(), "HostSessionSource.GetInputDevice()");
    // One input port gives two count calls and two output ports give three, since the count is
    // asked before the first port and after each one. `GetLength` appears only for output port
    // names.
    EXPECT_EQ(Calls(device, calls.end()),
              (Calls{"HostSessionSource.GetInputDevice()", "HostString.GetChars()",
                     "HostSessionSource.GetOutputDevice()", "HostString.GetChars()",
                     "HostSessionSource.GetInputPortCount()", "HostSessionSource.GetInputPortID(0)",
                     "HostSessionSource.GetInputPortName(0)", "HostString.GetChars()",
                     "HostSessionSource.GetInputPortCount()", "HostSessionSource.GetOutputPortCount()",
                     "HostSessionSource.GetOutputPortID(0)", "HostSessionSource.GetOutputPortName(0)",
                     "HostString.GetLength()", "HostString.GetChars()", "HostSessionSource.GetOutputPortCount()",
                     "HostSessionSource.GetOutputPortID(1)", "HostSessionSource.GetOutputPortName(1)",
                     "HostString.GetLength()", "HostString.GetChars()", "HostSessionSource.GetOutputPortCount()"}));
}

TEST_F(RoutingTest, AudioDeviceRoundTrip) {
    session.inputDevice = u"Interface In";
    session.outputDevice = u"Interface Out";
    session.inputPorts = {{1, u"In 1"}, {-1, u"In \u00e9"}};
    session.outputPorts = {{0, u"Out 1"}, {2, u"Out 2"}};
    sim::Track& track = session.AddTrack(1);
    // Track 1 sends to track 4 and track 4 to hardware output 2, so both forms of the output
    // element occur in one document.
    track.outputTrackId = 4;
    track.inputId = 1;
    sim::Track& other = session.AddTrack(4);
    other.hardwareOutputId = 2;
    other.inputId = -3;
    const std::string first = Export();
    sim::Session copy;
    ASSERT_TRUE(harness.ImportFile(copy, harness.folder.Path("export.vmtx")));
    EXPECT_EQ(copy.inputDevice, session.inputDevice);
    EXPECT_EQ(copy.outputDevice, session.outputDevice);
    ASSERT_EQ(copy.inputPorts.size(), 2u);
    EXPECT_EQ(copy.inputPorts[1].id, -1);
    EXPECT_EQ(copy.inputPorts[1].name, u"In \u00e9");
    ASSERT_EQ(copy.outputPorts.size(), 2u);
    EXPECT_EQ(copy.outputPorts[1].name, u"Out 2");
    EXPECT_EQ(copy.FindTrack(1)->outputTrackId, 4);
    // The document holds only one target per track, so the one not written comes back as -1.
    EXPECT_EQ(copy.FindTrack(1)->hardwareOutputId, -1);
    EXPECT_EQ(copy.FindTrack(1)->inputId, 1);
    EXPECT_EQ(copy.FindTrack(4)->outputTrackId, -1);
    EXPECT_EQ(copy.FindTrack(4)->hardwareOutputId, 2);
    EXPECT_EQ(copy.FindTrack(4)->inputId, -3);
    // A second file name keeps the first export in place. Equal text shows that nothing the writer
    // puts out was changed by the import.
    EXPECT_EQ(harness.Export(copy, "second.vmtx"), first);
}

}  // namespace
}  // namespace vspl
