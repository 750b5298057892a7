// Saving over files as only Windows has them: held open by another program,
// or with attributes.
#ifdef _WIN32
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/files.h"
#include "xml/file_save.h"
#include "xml/writer.h"

namespace vspl {
namespace {

using test::ReadFile;
using test::ScratchFolder;

constexpr char kName[] = "Chor \xF0\x9F\x8E\xB5.vmtx";

std::wstring WidePath(const ScratchFolder& folder) { return std::filesystem::path(folder.Path16(kName)).wstring(); }

// One for the saved file alone: no temporary file was left behind.
size_t EntryCount(const ScratchFolder& folder) {
    size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.Folder())) ++entries;
    return entries;
}

// A target held open without delete sharing cannot be replaced: the save
// fails and leaves it, and its folder, as they were.
TEST(SessionXMLWriterOnWindows, ATargetThatCannotBeReplacedIsLeftAsItWas) {
    struct Case {
        const char* holder;
        DWORD access;
        DWORD sharing;
    };
    const Case cases[] = {
        {"a reader sharing reading", GENERIC_READ, FILE_SHARE_READ},
        {"a writer sharing reading and writing", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE},
        {"a writer sharing nothing", GENERIC_WRITE, 0},
    };
    for (const Case& c : cases) {
        ScratchFolder folder;
        const std::string path = folder.Write(kName, "precious session");
        const std::wstring wide = WidePath(folder);
        const HANDLE holder =
            CreateFileW(wide.c_str(), c.access, c.sharing, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(holder, INVALID_HANDLE_VALUE) << c.holder;
        SessionXMLWriter writer(folder.Path16(kName));
        ASSERT_TRUE(writer.CreateDocument(u"vmtx"));
        EXPECT_FALSE(writer.Save()) << c.holder;
        CloseHandle(holder);
        EXPECT_EQ(ReadFile(path), "precious session") << c.holder;
        EXPECT_EQ(EntryCount(folder), 1u) << c.holder;
    }
}

// Attributes stay as they were: a read-only target is refused (where the
// system itself would replace it) and any other keeps its attributes.
TEST(SessionXMLWriterOnWindows, ASavedFileKeepsItsAttributesAndAReadOnlyOneIsRefused) {
    struct Case {
        const char* name;
        DWORD attributes;
        bool saved;
    };
    static constexpr unsigned char kNew[] = "<vmtx>new</vmtx>\n";
    const Case cases[] = {
        {"hidden", FILE_ATTRIBUTE_HIDDEN, true},
        {"hidden and system", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM, true},
        {"read-only", FILE_ATTRIBUTE_READONLY, false},
        {"read-only and hidden", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN, false},
    };
    for (const Case& c : cases) {
        ScratchFolder folder;
        const std::string path = folder.Write(kName, "precious session");
        const std::wstring wide = WidePath(folder);
        ASSERT_TRUE(SetFileAttributesW(wide.c_str(), c.attributes)) << c.name;
        _putenv_s("VMTX_TRACE", kSaveTraceChannel);
        testing::internal::CaptureStderr();
        EXPECT_EQ(WriteFileAtomically(folder.Path16(kName), kNew, sizeof kNew - 1), c.saved)
            << c.name;
        const std::string trace = testing::internal::GetCapturedStderr();
        _putenv_s("VMTX_TRACE", "");
        EXPECT_EQ(trace.find("cannot save " + path + ": the file is write-protected\r\n") != std::string::npos, !c.saved)
            << c.name << ": " << trace;
        EXPECT_EQ(ReadFile(path), c.saved ? std::string(reinterpret_cast<const char*>(kNew)) : "precious session")
            << c.name;
        // Every file written is marked for archiving.
        EXPECT_EQ(GetFileAttributesW(wide.c_str()) & ~FILE_ATTRIBUTE_ARCHIVE, c.attributes) << c.name;
        SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_NORMAL);
        EXPECT_EQ(EntryCount(folder), 1u) << c.name;
    }
}

}  // namespace
}  // namespace vspl
#endif
