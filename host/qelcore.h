// The calls the plug-in makes into the host's foundation library. The
// library itself is the host's; platform/ holds a stand-in for development.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace qelcore {

using String16 = std::u16string;

namespace utility {

String16 AsciiToUTF16(const char* text, size_t length);  // widens byte by byte
std::string UTF16to8(const String16& text);
String16 UTF8to16(const std::string& text);

// Write the decimal number `text` denotes into `destination`; text that is
// not a number leaves the destination as it was.
void StringToNumber(int32_t& destination, const String16& text, int options);
void StringToNumber(uint32_t& destination, const String16& text, int options);
void StringToNumber(int64_t& destination, const String16& text, int options);

// Plain decimal text with "." as separator whatever the locale, at most
// `precision` significant digits.
String16 NumberToString(double value, int style, int precision, int options, int maxLength);

// Replaces @0 to @9 in `text` with replacements[0] to replacements[9].
String16 ReplaceInString(const String16& text, const String16 (&replacements)[10]);

// Standard Base64. The decoder answers false on any malformed text.
bool EncodeBinaryDataToUTF8String(const uint8_t* data, size_t size, std::string& text);
bool DecodeBinaryDataFromUTF8String(const std::string& text, std::vector<uint8_t>& data);

}  // namespace utility

namespace filesupport {

class file_exception : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class File {
public:
    explicit File(String16 path);

    bool Exists() const;  // a regular file is there
    String16 FullPath() const;
    const String16& Path() const { return path_; }
    // Creates the file, or empties an existing one; raises file_exception.
    void Create(bool keepExisting);

private:
    String16 path_;
};

// The file that `path` names, a relative path being taken from the folder of
// `relativeTo`.
File MakeFileFromPath(const String16& path, const File& relativeTo);
// The relative path from the folder of `base` to `file`; empty when none can be formed.
String16 MakeNormalizedRelativePath(const File& file, const File& base);

// A byte stream writing to a file; closed by its destructor.
class OPlatformByteStream {
public:
    OPlatformByteStream(File& file, int options);  // raises file_exception
    ~OPlatformByteStream();
    OPlatformByteStream(const OPlatformByteStream&) = delete;
    OPlatformByteStream& operator=(const OPlatformByteStream&) = delete;

    void WriteBlock(const void* data, uint32_t length);  // raises file_exception

private:
    std::FILE* stream_;
};

}  // namespace filesupport

namespace config {

class Localizer {
public:
    static Localizer& Get();
    // key: "$$$/" path "=" default text. Answers the default text when no
    // translation exists.
    String16 GetLocalizedString(const char* key) const;
};

String16 GetClientVersion();
String16 GetClientBuildNumber();

}  // namespace config

namespace debug {

// A channel is enabled when its name appears in the environment variable
// VMTX_TRACE; lines go to standard error.
void Trace(const char* line);
bool TraceEnabled(const char* channel, int level, int detail);
uint32_t TraceChangeCount();

}  // namespace debug

namespace threads {

uint64_t GetCurrentThreadID();

}  // namespace threads

}  // namespace qelcore
