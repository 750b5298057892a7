#include "tests/support/files.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/qelcore.h"

namespace vspl::test {

ScratchFolder::ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vmtx-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a scratch folder");
    folder_ = pattern;
}

ScratchFolder::~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

std::string ScratchFolder::Path(const std::string& name) const { return folder_ + "/" + name; }

String ScratchFolder::Path16(const std::string& name) const { return ToUtf16(Path(name)); }

std::string ScratchFolder::Write(const std::string& name, const std::string& content) const {
    const std::string path = Path(name);
    std::ofstream(path, std::ios::binary) << content;
    return path;
}

std::string ReadFile(const std::string& path) {
    std::ifstream stream(path, std::ios::binary);
    std::ostringstream content;
    content << stream.rdbuf();
    return content.str();
}

String ToUtf16(const std::string& utf8) { return qelcore::utility::UTF8to16(utf8); }
std::string ToUtf8(const String& text) { return qelcore::utility::UTF16to8(text); }

}  // namespace vspl::test
