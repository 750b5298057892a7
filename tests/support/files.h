// Scratch files for tests.
#pragma once

#include <string>

#include "xml/values.h"

namespace vspl::test {

// A fresh folder for one test, removed with the object.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    std::string Path(const std::string& name) const;  // a file in the folder, with native separators
    String Path16(const std::string& name) const;
    std::string Write(const std::string& name, const std::string& content) const;  // answers the path
    const std::string& Folder() const { return folder_; }

private:
    std::string folder_;
};

// `path` with the separator of the target: media\a.wav on Windows.
std::string NativeSeparators(std::string path);

std::string ReadFile(const std::string& path);
String ToUtf16(const std::string& utf8);
std::string ToUtf8(const String& text);

}  // namespace vspl::test
