// Saving over a file that another program holds, as only Windows can refuse.
#ifdef _WIN32
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/files.h"
#include "xml/writer.h"

namespace vspl {
namespace {

using test::ReadFile;
using test::ScratchFolder;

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
        const std::string path = folder.Write("Chor \xF0\x9F\x8E\xB5.vmtx", "precious session");
        const std::wstring wide = std::filesystem::path(folder.Path16("Chor \xF0\x9F\x8E\xB5.vmtx")).wstring();
        const HANDLE holder =
            CreateFileW(wide.c_str(), c.access, c.sharing, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(holder, INVALID_HANDLE_VALUE) << c.holder;
        SessionXMLWriter writer(folder.Path16("Chor \xF0\x9F\x8E\xB5.vmtx"));
        ASSERT_TRUE(writer.CreateDocument(u"vmtx"));
        EXPECT_FALSE(writer.Save()) << c.holder;
        CloseHandle(holder);
        EXPECT_EQ(ReadFile(path), "precious session") << c.holder;
        size_t entries = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.Folder())) ++entries;
        EXPECT_EQ(entries, 1u) << c.holder << ": a temporary file was left behind";
    }
}

}  // namespace
}  // namespace vspl
#endif
