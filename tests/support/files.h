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

    std::string Path(const std::string& name) const;  // a file in the folder
    String Path16(const std::string& name) const;
    std::string Write(const std::string& name, const std::string& content) const;  // answers the path
    const std::string& Folder() const { return folder_; }

private:
    std::string folder_;
};

std::string ReadFile(const std::string& path);
String ToUtf16(const std::string& utf8);
std::string ToUtf8(const String& text);

}  // namespace vspl::test
