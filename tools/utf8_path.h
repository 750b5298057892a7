// File names travel through the command as UTF-8 strings; these turn them into
// paths and back. A path made from a plain string would be read in the ANSI
// code page on Windows, so non-ASCII names would not be found.
#pragma once

#include <filesystem>
#include <string>

namespace vspl::tool {

inline std::filesystem::path Utf8Path(const std::string& name) {
    return std::filesystem::path(std::u8string(name.begin(), name.end()));
}

inline std::string Utf8Name(const std::filesystem::path& path) {
    const std::u8string name = path.u8string();
    return std::string(name.begin(), name.end());
}

}  // namespace vspl::tool
