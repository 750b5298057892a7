/*
 * Gives a test a uniquely named folder under the system's temporary directory, with helpers to
 * name, write and read files there. Paths are kept as UTF-8 strings and become filesystem paths
 * when a file is opened or the folder is removed.
 */
#include "tests/support/files.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "host/qelcore.h"

namespace vspl::test {
namespace {

// Paths are UTF-8 text; on Windows a narrow path would go through the ANSI code page.
std::filesystem::path Native(const std::string& utf8) {
    // char8_t text makes the path constructor decode UTF-8 whatever the locale.
    const std::u8string text(utf8.begin(), utf8.end());
    return std::filesystem::path(text);
}

}  // namespace

#ifdef _WIN32
// Windows has no mkdtemp: a random name that create_directory finds free.
ScratchFolder::ScratchFolder() {
    std::random_device random;
    const std::filesystem::path temporary = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::filesystem::path candidate = temporary / ("vmtx-test-" + std::to_string(random()));
        std::error_code error;
        // An existing name gives false without an error, so the loop draws another number, up to
        // 100 times.
        if (std::filesystem::create_directory(candidate, error)) {
            folder_ = ToUtf8(candidate.u16string());
            return;
        }
    }
    throw std::runtime_error("cannot create a scratch folder");
}
#else
ScratchFolder::ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vmtx-test-XXXXXX").string();
    // mkdtemp overwrites the six X in place, so it needs this writable string, which then holds
    // the folder's name.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a scratch folder");
    folder_ = pattern;
}
#endif

ScratchFolder::~ScratchFolder() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(Native(folder_), ignored);
}

std::string ScratchFolder::Path(const std::string& name) const { return NativeSeparators(folder_ + "/" + name); }

std::string NativeSeparators(std::string path) {
#ifdef _WIN32
    for (char& c : path) {
        if (c == '/') c = '\\';
    }
#endif
    return path;
}

String ScratchFolder::Path16(const std::string& name) const { return ToUtf16(Path(name)); }

std::string ScratchFolder::Write(const std::string& name, const std::string& content) const {
    const std::string path = Path(name);
    // The temporary stream closes at the end of this statement, so the content is written out
    // before the caller gets the path.
    std::ofstream(Native(path), std::ios::binary) << content;
    return path;
}

std::string ReadFile(const std::string& path) {
    // A file that cannot be opened reads as an empty string, like an empty one.
    std::ifstream stream(Native(path), std::ios::binary);
    std::ostringstream content;
    content << stream.rdbuf();
    return content.str();
}

String ToUtf16(const std::string& utf8) { return qelcore::utility::UTF8to16(utf8); }
std::string ToUtf8(const String& text) { return qelcore::utility::UTF16to8(text); }

}  // namespace vspl::test
