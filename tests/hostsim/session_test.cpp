#include "hostsim/session.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/interfaces.h"
#include "hostsim/plugin_host.h"
#include "hostsim/sample.h"
#include "tests/hostsim/session_copy.h"

namespace vspl::sim {
namespace {

using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// A null pointer becomes the text (null), so a failed comparison can tell a missing string from an
// empty one. The text is read up to its terminator.
std::u16string Chars(HostString* string) { return string ? std::u16string(string->GetChars()) : u"(null)"; }

// Every value the sample sets travels from its export-side getter to the
// import-side setter of another session and lands where the dump finds it;
// every reference the copy took is given back.
TEST(SessionStore, CopyThroughTheInterfacesKeepsEveryValue) {
    // The sample session acts as the source; the copy starts empty and receives its values through
    // interface calls alone, apart from the one field set below.
    Session original;
    BuildSampleSession(original);
    Session copy;
    test::CopySession(*original.ExportSide(), *copy.ImportSide());
    copy.formatDescription = original.formatDescription;  // set by import only: no getter to copy from

    // DumpDifference answers an empty string for equal dumps and otherwise describes a difference,
    // so a failure here shows where the copy went wrong.
    EXPECT_EQ(DumpDifference(original.Dump(), copy.Dump()), "");
    // Leaks is asked of both sessions, since the copy holds objects of the source as well as of
    // the target.
    EXPECT_THAT(original.Leaks(), IsEmpty());
    EXPECT_THAT(copy.Leaks(), IsEmpty());
}

TEST(SessionStore, DumpIsDeterministicAndSeesEveryChange) {
    Session first;
    Session second;
    BuildSampleSession(first);
    BuildSampleSession(second);
    const std::string dump = first.Dump();
    // Equal dumps from two separately built sessions show that nothing specific to one object,
    // such as an address, gets into the text. The second dump of the first session shows that
    // dumping changes nothing.
    EXPECT_EQ(dump, second.Dump());
    EXPECT_EQ(dump, first.Dump());
    // Quotation marks inside a value are escaped with a backslash, while the ampersand, the angle
    // brackets and characters beyond ASCII stand as they are.
    EXPECT_THAT(dump, HasSubstr("name: \"Bläser & <Streicher> \\\"Live\\\" 's 🎺\""));

    // Changes one flag deep in the tree, directly in the fields, to show that the dump reaches
    // that far. The sample has to leave this flag false for the check to work.
    second.tracks[2]->clips[1]->EnsureEffectsRack().slots[1]->component.parameters[3].safeDuringWrite = true;
    const std::string difference = DumpDifference(dump, second.Dump());
    // The path names objects by position and not by id. The first argument of DumpDifference is
    // reported as expected and the second as actual.
    EXPECT_THAT(difference, HasSubstr(" in session/tracks[2]/clips[1]/effectsRack/slots[1]/component: expected "));
    EXPECT_THAT(difference, HasSubstr("safeDuringWrite false\", actual "));
    EXPECT_THAT(difference, EndsWith("safeDuringWrite true\""));
}

TEST(SessionStore, GettersByIdCreateOnceAndKeepCreationOrder) {
    Session session;
    HostSession& host = *session.ImportSide();
    // The larger id is asked for first, so that creation order and id order differ.
    HostTrack* seven = host.GetTrack(7);
    HostTrack* three = host.GetTrack(3);
    EXPECT_EQ(host.GetTrack(7), seven);
    EXPECT_NE(three, seven);
    ASSERT_EQ(session.tracks.size(), 2u);
    // Position 0 holds id 7 and position 1 holds id 3, the order of creation. Position 2 is past
    // the end and answers null.
    EXPECT_EQ(session.tracks[0]->id, 7u);
    EXPECT_EQ(session.ExportSide()->GetTrack(1)->GetID(), 3u);
    EXPECT_EQ(session.ExportSide()->GetTrack(2), nullptr);

    // Files, video tracks, clip groups and the metronome's track follow the same rule: asking
    // twice yields one object, as the sizes below confirm.
    EXPECT_EQ(host.AddFile(2), host.AddFile(2));
    EXPECT_EQ(host.GetVideoTrack(4), host.GetVideoTrack(4));
    EXPECT_EQ(host.CreateClipGroup(1), host.CreateClipGroup(1));
    EXPECT_EQ(host.GetMetronome()->GetTrack(), host.GetMetronome()->GetTrack());
    EXPECT_EQ(session.files.size(), 1u);
    EXPECT_EQ(session.videoTracks.size(), 1u);
    EXPECT_EQ(session.clipGroups.size(), 1u);
    EXPECT_TRUE(session.tracks.size() == 2u) << "the metronome track is not one of the session's tracks";

    // A clip is new at every call, also for a repeated id.
    EXPECT_NE(seven->CreateClip(1), seven->CreateClip(1));
    EXPECT_EQ(session.tracks[0]->clips.size(), 2u);
}

// The look-up by id is an index kept beside each vector; it must answer as
// a search from the front would, whatever was added or removed since.
TEST(SessionStore, FindByIdAnswersTheFirstObjectOfTheIdAfterAnyChange) {
    Session session;
    // The vector holds pointers to its tracks, so these references stay good while it grows. A
    // reference ends with the erasing of its track, so first is not used after that.
    Track& first = session.AddTrack(5);
    EXPECT_EQ(session.FindTrack(5), &first);
    Track& second = session.AddTrack(5);  // Add* appends even for an id already there
    Track& other = session.AddTrack(9);
    EXPECT_EQ(session.FindTrack(5), &first);
    EXPECT_EQ(session.FindTrack(9), &other);
    EXPECT_EQ(session.FindTrack(4), nullptr);

    // The public vector is changed directly, without a call that could update the index, so the
    // next look-up has to notice the change by itself.
    session.tracks.erase(session.tracks.begin());
    EXPECT_EQ(session.FindTrack(5), &second);
    // The look-up above indexed [5, 9]. This erase leaves [9] and the next line makes it [9, 11],
    // again two entries, but 9 has moved from position 1 to 0. Comparing sizes alone would not
    // reveal the stale index.
    session.tracks.erase(session.tracks.begin());
    Track& eleven = session.AddTrack(11);  // back to the size indexed, the positions moved
    EXPECT_EQ(session.FindTrack(9), &other);
    EXPECT_EQ(session.FindTrack(11), &eleven);
    // An emptied vector must not answer from old entries, and an id that was there before must be
    // found again at its new object.
    session.tracks.clear();
    EXPECT_EQ(session.FindTrack(9), nullptr);
    Track& again = session.AddTrack(9);
    EXPECT_EQ(session.FindTrack(9), &again);

    // File ids are signed, and a negative one is found like the others. The import side's AddFile
    // returns the existing file, whereas the session's own AddFile appends.
    MediaFile& file = session.AddFile(-3);
    EXPECT_EQ(session.FindFile(-3), &file);
    EXPECT_EQ(session.ImportSide()->AddFile(-3), file.ImportSide());
}

// Sub-objects exist once the import side asked for them, and only then does
// the export side offer them: a round trip does not invent objects.
TEST(SessionStore, SubObjectsAppearOnTheExportSideOnlyOnceCreated) {
    Session session;
    Track& track = session.AddTrack(1);
    Clip& clip = track.AddClip(5);
    HostTrackSource& trackSource = *track.ExportSide();
    HostClipSource& clipSource = *clip.ExportSide();
    // The session adds the bare track and clip, so the optional parts are still null on the export
    // side. Reading them here must not create them, or the later null checks would fail.
    EXPECT_EQ(trackSource.GetEffectsRack(), nullptr);
    EXPECT_EQ(trackSource.GetEQComponent(), nullptr);
    EXPECT_EQ(trackSource.GetSendList(), nullptr);
    EXPECT_EQ(clipSource.GetFadeOut(), nullptr);
    EXPECT_EQ(clipSource.GetProperties(), nullptr);
    EXPECT_EQ(session.ExportSide()->GetMetronome(), nullptr);
    EXPECT_EQ(session.ExportSide()->GetProperties(), nullptr);

    track.ImportSide()->GetEQComponent()->SetName(u"EQ");
    clip.ImportSide()->GetFadeOut()->SetShape(-4);
    // One chain of import-side calls creates the rack, a slot and the keyframe list of parameter
    // 2.
    HostComponent* component = track.ImportSide()->GetEffectsRack()->AddSlot()->GetComponent();
    component->GetParameterKeyframes(2)->AddKeyframe(0.5f, 10, false, true);

    EXPECT_EQ(Chars(trackSource.GetEQComponent()->GetName()), u"EQ");
    EXPECT_EQ(clipSource.GetFadeOut()->GetShape(), -4);
    // Creating the fade-out must not bring the fade-in along.
    EXPECT_EQ(clipSource.GetFadeIn(), nullptr);
    HostComponentSource* slotComponent = trackSource.GetEffectsRack()->GetSlot(0)->GetComponent();
    EXPECT_EQ(slotComponent->GetParameterKeyframes(2)->GetKeyframeCount(), 1u);
    // Parameter 1 lies below the one that has keyframes but still has no list, so each list is
    // created by itself.
    EXPECT_EQ(slotComponent->GetParameterKeyframes(1), nullptr);
}

TEST(SessionStore, ExportShapesOfLooselySetValues) {
    Session session;
    Clip& clip = session.AddTrack(1).AddClip(1);
    // Channel 2 is set before channel 0, so the list has to grow to three entries, and channel 1,
    // which was never set, reads as -1.
    clip.ImportSide()->SetChannelSource(2, 0);
    clip.ImportSide()->SetChannelSource(0, 1);
    HostClipSource& clipSource = *clip.ExportSide();
    ASSERT_EQ(clipSource.GetChannelCount(), 3u);
    EXPECT_EQ(clipSource.GetChannelSource(0), 1);
    EXPECT_EQ(clipSource.GetChannelSource(1), -1);
    EXPECT_EQ(clipSource.GetChannelSource(2), 0);
    // Indices beyond what a host keeps are journaled and dropped.
    clip.ImportSide()->SetChannelSource(4294967295u, 5);
    EXPECT_EQ(session.journal.back(), "HostClip.SetChannelSource(4294967295, 5)");
    EXPECT_EQ(clipSource.GetChannelCount(), 3u);

    Component& component = session.tracks[0]->EnsureFader();
    // Setting index 4 makes the parameter count 5, the highest index plus one. Giving index 1 a
    // name does not give it a value.
    component.ImportSide()->SetParameterValue(4, 0.5f);
    component.ImportSide()->SetParameterName(1, u"named only");
    HostComponentSource& componentSource = *component.ExportSide();
    // Index 65536 is beyond what the component keeps, so the count below stays 5. The keyframe
    // getter has to answer something, and for an index out of range it answers null.
    component.ImportSide()->SetParameterValue(65536, 0.25f);
    EXPECT_EQ(component.ImportSide()->GetParameterKeyframes(4294967295u), nullptr);
    EXPECT_EQ(componentSource.GetParameterCount(), 5u);
    // The -1 is a marker: if it is still there after the two failed reads, the getter leaves the
    // out-value alone when it answers false.
    float value = -1.0f;
    EXPECT_FALSE(componentSource.GetParameterValue(1, &value));
    EXPECT_FALSE(componentSource.GetParameterValue(0, &value));
    EXPECT_EQ(value, -1.0f);
    EXPECT_TRUE(componentSource.GetParameterValue(4, &value));
    EXPECT_EQ(value, 0.5f);
    EXPECT_EQ(Chars(componentSource.GetParameterName(1)), u"named only");
    // A parameter below the count that was never named has an empty name and not a null one,
    // unlike an unknown property key further down.
    EXPECT_EQ(Chars(componentSource.GetParameterName(3)), u"");

    HostProperties& properties = *session.ImportSide()->GetProperties();
    properties.SetProperty(u"b", u"1");
    properties.SetProperty(u"a", u"2");
    // Setting b again replaces its value from 1 to 3 but keeps its place, so the keys stay b, a
    // and the count stays 2.
    properties.SetProperty(u"b", u"3");
    HostPropertiesSource& propertiesSource = *session.ExportSide()->GetProperties();
    ASSERT_EQ(propertiesSource.GetCount(), 2u);
    EXPECT_EQ(Chars(propertiesSource.GetKey(0)), u"b");
    EXPECT_EQ(Chars(propertiesSource.GetValue(u"b")), u"3");
    EXPECT_EQ(propertiesSource.GetValue(u"c"), nullptr);

    // Positions past the end leave the out-values alone.
    session.tracks[0]->editParameters = {{2, 3}};
    // The slot starts at a value the list does not hold, so the read at position 1, past the
    // single entry, can be seen to leave it unchanged.
    uint32_t slot = 4294967295u, parameter = 0;
    session.tracks[0]->ExportSide()->GetEditParameter(1, &slot, &parameter);
    EXPECT_EQ(slot, 4294967295u);
    session.tracks[0]->ExportSide()->GetEditParameter(0, &slot, &parameter);
    EXPECT_EQ(slot, 2u);
    EXPECT_EQ(parameter, 3u);

    int32_t major = 0, minor = 0;
    session.formatVersion = {4, 2};
    session.ExportSide()->GetFormatVersion(&major, &minor);
    EXPECT_EQ(major, 4);
    EXPECT_EQ(minor, 2);
}

TEST(SessionCounts, LeaksNameWhatWasNotGivenBack) {
    Session session;
    BuildSampleSession(session);
    // Building the sample must leave the counts at their baselines, or the reports below would
    // hold extra lines.
    EXPECT_THAT(session.Leaks(), IsEmpty());

    // Both facets of an object share one count.
    Track& brass = *session.tracks[2];
    // Taken on the import side and given back on the export side, the reference cancels out.
    // Separate counts would each be off by one.
    brass.ImportSide()->AddRef();
    brass.ExportSide()->Release();
    EXPECT_THAT(session.Leaks(), IsEmpty());

    brass.clips[0]->EnsureFadeIn().ImportSide()->AddRef();
    session.ExportSide()->AddRef();
    HostString* name = brass.ExportSide()->GetName();
    name->AddRef();
    // One release too many brings the sink to 0, below its baseline of 1. Leaks reports that too,
    // not just references still held.
    session.ImportSide()->GetMessageSink()->Release();
    session.metronome->track->EnsureSendList().slots[0]->EnsurePanComponent().EnsureKeyframes(0).ExportSide()->AddRef();
    // ElementsAre fixes both the number of lines and their order: the session and its sink, then
    // the tracks, the metronome and the strings. The tab and the line break in the name are shown
    // as escapes.
    EXPECT_THAT(session.Leaks(),
                ElementsAre("session: 2 references, baseline 1", "message sink: 0 references, baseline 1",
                            "tracks[2]/clips[0]/fadeIn: 2 references, baseline 1",
                            "metronome/track/sendList/slots[0]/panComponent/keyframes[0]: 2 references, baseline 1",
                            "session string #0 \"Bläser\\t🎺\\nSatz\": 2 references, baseline 1"));
}

TEST(SessionRefusals, RefusedCallsAnswerNullCreateNothingAndAreJournaled) {
    Session session;
    // With an argument, the refusal covers only calls made with that value, so GetTrack(3) fails
    // while GetTrack(4) works. Without one, it covers the method in general.
    session.Refuse("HostSession.GetTrack", 3);
    session.Refuse("HostTrack.GetEffectsRack");
    session.Refuse("HostSession.GetMessageSink");
    session.Refuse("HostTrackSource.GetName");
    HostSession& host = *session.ImportSide();

    EXPECT_EQ(host.GetTrack(3), nullptr);
    HostTrack* four = host.GetTrack(4);
    ASSERT_NE(four, nullptr);
    EXPECT_EQ(four->GetEffectsRack(), nullptr);
    EXPECT_NE(four->GetSendList(), nullptr);
    EXPECT_EQ(host.GetMessageSink(), nullptr);
    EXPECT_EQ(session.tracks[0]->ExportSide()->GetName(), nullptr);

    // The single track is the one with id 4, and it has no rack: a refused call answers null
    // before anything is created. The journal still lists the refused calls, in the order they
    // were made.
    ASSERT_EQ(session.tracks.size(), 1u);
    EXPECT_EQ(session.tracks[0]->effectsRack, nullptr);
    EXPECT_THAT(session.journal,
                ElementsAre("HostSession.GetTrack(3)", "HostSession.GetTrack(4)", "HostTrack.GetEffectsRack()",
                            "HostTrack.GetSendList()", "HostSession.GetMessageSink()", "HostTrackSource.GetName()"));
}

TEST(SessionRefusals, OneChosenCallOrEveryCallAnswersNullAndEachIsNoted) {
    Session one;
    // Calls are counted from 0: GetTrack is call 0 and passes, the first GetEffectsRack is call 1
    // and is refused, and the second is call 2 and passes.
    one.RefuseCall(1);
    HostSession& host = *one.ImportSide();
    HostTrack* three = host.GetTrack(3);
    ASSERT_NE(three, nullptr);
    EXPECT_EQ(three->GetEffectsRack(), nullptr);
    EXPECT_NE(three->GetEffectsRack(), nullptr) << "only the chosen call is refused";
    // A setter does not count as a refusable call, so it neither moves the numbering nor appears
    // in the list below.
    host.SetName(u"not a create-or-get call");
    EXPECT_NE(one.tracks[0]->ExportSide()->GetName(), nullptr);
    EXPECT_THAT(one.refusableCalls, ElementsAre("HostSession.GetTrack", "HostTrack.GetEffectsRack",
                                                "HostTrack.GetEffectsRack", "HostTrackSource.GetName"));

    Session all;
    // Now no refusable call gets an object, on either side, yet the list still names each call. A
    // test can thus learn the numbers to use with RefuseCall.
    all.RefuseAll();
    EXPECT_EQ(all.ImportSide()->GetTrack(3), nullptr);
    EXPECT_EQ(all.ImportSide()->GetMessageSink(), nullptr);
    EXPECT_EQ(all.ExportSide()->GetName(), nullptr);
    EXPECT_TRUE(all.tracks.empty());
    EXPECT_THAT(all.refusableCalls,
                ElementsAre("HostSession.GetTrack", "HostSession.GetMessageSink", "HostSessionSource.GetName"));
}

TEST(SessionObservation, MessagesProgressAndHeldObject) {
    Session session;
    std::vector<int32_t> steps;
    // The callback runs during ReportProgress, so steps fills up in step with the session's own
    // list.
    session.onProgress = [&steps](const Progress& progress) { steps.push_back(progress.step); };
    // One report goes through each side; both have to arrive in the same list and reach the same
    // callback.
    session.ImportSide()->ReportProgress(0, 7, 0, 0);
    session.ExportSide()->ReportProgress(1, 7, 0, 0);
    // The message arrives as UTF-16 and is kept as UTF-8, which the umlaut makes visible.
    session.ImportSide()->GetMessageSink()->AddMessage(u"XML WARNING: (line: 2 ü");
    ASSERT_EQ(session.progress.size(), 2u);
    EXPECT_EQ(session.progress[1].step, 1);
    EXPECT_EQ(session.progress[1].total, 7);
    EXPECT_THAT(steps, ElementsAre(0, 1));
    EXPECT_THAT(session.messages, ElementsAre("XML WARNING: (line: 2 ü"));

    // The held object is a member of the session with its own count, and handing it out does not
    // add a reference. The AddRef below makes the count 2 and the leak report names it.
    HostObject* held = session.ExportSide()->GetHeldObject();
    EXPECT_EQ(held, &session.heldObject);
    held->AddRef();
    EXPECT_EQ(session.heldObject.references(), 2);
    EXPECT_THAT(session.Leaks(), ElementsAre("held object: 2 references, baseline 1"));
}

// With the journal off the session stores exactly what it stores with it on,
// keeps its messages, and journals nothing on either side or its strings.
TEST(SessionObservation, JournalSwitchedOffStoresTheSameAndJournalsNothing) {
    Session original;
    BuildSampleSession(original);
    Session journaled;
    Session quiet;
    quiet.journaling = false;
    // The source is switched off too, because the copy calls its getters and reads its strings,
    // and those would otherwise fill its journal.
    original.journaling = false;
    test::CopySession(*original.ExportSide(), *journaled.ImportSide());
    test::CopySession(*original.ExportSide(), *quiet.ImportSide());
    quiet.ImportSide()->GetMessageSink()->AddMessage(u"XML WARNING: (line: 2");

    // The dumps agree although one journal is full and the other empty, so the dump shows stored
    // values and not the record of calls.
    EXPECT_EQ(DumpDifference(journaled.Dump(), quiet.Dump()), "");
    EXPECT_THAT(journaled.journal, Not(IsEmpty()));
    EXPECT_THAT(quiet.journal, IsEmpty());
    EXPECT_THAT(original.journal, IsEmpty());
    EXPECT_THAT(quiet.messages, ElementsAre("XML WARNING: (line: 2"));
    EXPECT_THAT(original.Leaks(), IsEmpty());
}

TEST(PluginHostStandIns, RecordRegistrationAndAnswerThePath) {
    Registrar registrar;
    // The extensions are passed as an array with a separate count, and the recorded call shows
    // both.
    const char16_t* extensions[] = {u"vmtx"};
    registrar.SetInterfaceVersion(1, 3);
    registrar.RegisterPlugIn("3B9D7A21", u"Velomar Vmtx plug-in");
    registrar.AddImportFormat(u"Velomar Session", extensions, 1);
    EXPECT_THAT(registrar.calls, ElementsAre("HostRegistrar.SetInterfaceVersion(1, 3)",
                                             "HostRegistrar.RegisterPlugIn(\"3B9D7A21\", \"Velomar Vmtx plug-in\")",
                                             "HostRegistrar.AddImportFormat(\"Velomar Session\", [\"vmtx\"], 1)"));
    ASSERT_EQ(registrar.importFormats.size(), 1u);
    EXPECT_THAT(registrar.importFormats[0].extensions, ElementsAre(u"vmtx"));
    EXPECT_EQ(registrar.classId, "3B9D7A21");

    PathSource source(u"/tmp/a 🎺.vmtx");
    // The caller receives the string without a reference of its own: one AddRef makes one leak,
    // and one Release clears it.
    HostString* path = source.GetPath();
    path->AddRef();
    EXPECT_EQ(Chars(path), u"/tmp/a 🎺.vmtx");
    EXPECT_EQ(source.Leaks().size(), 1u);
    path->Release();
    EXPECT_THAT(source.Leaks(), IsEmpty());
    // The refusal can be switched on at any time, and GetPath then answers null although the
    // source has a path.
    source.refuseGetPath = true;
    EXPECT_EQ(source.GetPath(), nullptr);
}

}  // namespace
}  // namespace vspl::sim
