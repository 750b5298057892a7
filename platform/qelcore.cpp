// Stand-in for the host's foundation library: just what the plug-in relies on.
#include "host/qelcore.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <atomic>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <filesystem>
#include <functional>
#include <limits>
#include <mutex>
#include <string_view>
#include <system_error>
#include <thread>
#include <type_traits>
#include <vector>

#include "platform/qelcore_testing.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace qelcore {
namespace {

namespace fs = std::filesystem;

// Lossy only where the input is not valid UTF-16: an unpaired surrogate
// becomes U+FFFD. Writes at `out` and returns the end of what it wrote (at
// most four bytes).
char* AppendUtf8(char* out, char32_t c) {
    if (c < 0x80) {
        *out++ = static_cast<char>(c);
    } else if (c < 0x800) {
        *out++ = static_cast<char>(0xC0 | (c >> 6));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        *out++ = static_cast<char>(0xE0 | (c >> 12));
        *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    } else {
        *out++ = static_cast<char>(0xF0 | (c >> 18));
        *out++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

void AppendUtf16(String16& out, char32_t c) {
    if (c < 0x10000) {
        out += static_cast<char16_t>(c);
    } else {
        c -= 0x10000;
        out += static_cast<char16_t>(0xD800 | (c >> 10));
        out += static_cast<char16_t>(0xDC00 | (c & 0x3FF));
    }
}

fs::path ToPath(const String16& path) {
#ifdef _WIN32
    return fs::path(std::wstring(path.begin(), path.end()));
#else
    return fs::path(utility::UTF16to8(path));
#endif
}

#ifndef _WIN32
String16 FromPath(const fs::path& path) { return utility::UTF8to16(path.string()); }

// What a path reads as after a trip through UTF-8: an unpaired surrogate
// becomes U+FFFD.
void RepairSurrogates(String16& text) {
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] < 0xD800 || text[i] > 0xDFFF) continue;
        if (text[i] <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            ++i;
        } else {
            text[i] = 0xFFFD;
        }
    }
}

// The lexically normal form std::filesystem gives a POSIX path, without its
// conversions: separators collapse, "." names go, a name followed by ".."
// goes with it, ".." at the root goes; the separator after a removed name
// stays unless the path ends in "..".
String16 LexicallyNormal(const String16& path) {
    if (path.empty()) return {};
    const bool root = path[0] == u'/';
    std::vector<std::u16string_view> names;
    bool trailing = false;  // the last name is followed by a separator
    size_t start = 0;
    while (start < path.size()) {
        const size_t end = std::min(path.find(u'/', start), path.size());
        const std::u16string_view name(path.data() + start, end - start);
        start = end + 1;
        if (name.empty()) continue;
        trailing = end < path.size();
        if (name == u".") {
            trailing = true;
        } else if (name == u"..") {
            if (!names.empty() && names.back() != u"..") {
                names.pop_back();
                trailing = true;
            } else if (!root) {
                names.push_back(name);
            }
        } else {
            names.push_back(name);
        }
    }
    String16 normal = root ? u"/" : u"";
    for (size_t i = 0; i < names.size(); ++i) {
        if (i > 0) normal += u'/';
        normal += names[i];
    }
    if (names.empty()) return root ? normal : u".";
    if (trailing && names.back() != u"..") normal += u'/';
    return normal;
}

bool HasParentName(std::u16string_view path) {
    for (size_t at = path.find(u".."); at != std::u16string_view::npos; at = path.find(u"..", at + 1)) {
        const bool starts = at == 0 || path[at - 1] == u'/';
        const bool ends = at + 2 == path.size() || path[at + 2] == u'/';
        if (starts && ends) return true;
    }
    return false;
}

// The folder with its symbolic links resolved; as it is when it cannot be.
String16 RealFolder(const String16& folder) {
    std::error_code error;
    const fs::path real = fs::canonical(ToPath(folder), error);
    return error ? folder : FromPath(real);
}
#endif

#ifdef _WIN32
bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

// Windows' own resolution: the current drive and folder for what is not
// full, "." and ".." resolved, every separator a backslash, and a UNC path
// kept on its server and share.
String16 WindowsFullPath(const String16& path) {
    const auto* wide = reinterpret_cast<const wchar_t*>(path.c_str());
    const DWORD needed = GetFullPathNameW(wide, 0, nullptr, nullptr);
    if (needed == 0) return path;
    std::wstring full(needed, L'\0');
    const DWORD length = GetFullPathNameW(wide, needed, full.data(), nullptr);
    if (length == 0 || length >= needed) return path;
    full.resize(length);
    return String16(full.begin(), full.end());
}

// The volume of a full path, which no relative path can leave: its drive
// (C:) or its server and share (\\server\share); `names` gets the names
// below it. Empty when the path has no volume.
String16 WindowsVolume(const String16& path, std::vector<String16>& names) {
    names.clear();
    String16 name;
    for (char16_t c : path) {
        if (!IsSeparator(c)) {
            name += c;
        } else if (!name.empty()) {
            names.push_back(std::move(name));
            name.clear();
        }
    }
    if (!name.empty()) names.push_back(std::move(name));
    String16 volume;
    if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1]) && names.size() >= 2) {
        volume = u"\\\\" + names[0] + u"\\" + names[1];
        names.erase(names.begin(), names.begin() + 2);
    } else if (path.size() >= 2 && path[1] == u':' && !names.empty()) {
        volume = path.substr(0, 2);
        names.erase(names.begin());
    }
    return volume;
}

// Drive letters, servers and shares name the same volume in either case.
bool SameVolume(const String16& one, const String16& other) {
    if (one.size() != other.size()) return false;
    for (size_t i = 0; i < one.size(); ++i) {
        if (std::towupper(one[i]) != std::towupper(other[i])) return false;
    }
    return true;
}
#endif

// Only ASCII digits and '-' can form a number; anything else fails and
// leaves the destination as it was.
// Read from the UTF-16 text directly, as std::from_chars reads decimal: an
// optional '-' for a signed type, then digits only, within the type's range.
template <class Int>
bool ParseInteger(Int& destination, const String16& text) {
    using Magnitude = std::make_unsigned_t<Int>;
    size_t i = 0;
    bool negative = false;
    if constexpr (std::is_signed_v<Int>) {
        negative = !text.empty() && text[0] == u'-';
        i = negative ? 1 : 0;
    }
    if (i == text.size()) return false;
    const Magnitude limit = static_cast<Magnitude>(std::numeric_limits<Int>::max()) + (negative ? 1 : 0);
    Magnitude value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < u'0' || text[i] > u'9') return false;
        const auto digit = static_cast<Magnitude>(text[i] - u'0');
        if (value > (limit - digit) / 10) return false;
        value = static_cast<Magnitude>(value * 10 + digit);
    }
    destination = negative ? static_cast<Int>(Magnitude{0} - value) : static_cast<Int>(value);
    return true;
}

constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int Base64Value(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

struct ClientVersion {
    String16 version = u"8.1.0";
    String16 build = u"1";
};

ClientVersion& Client() {
    static ClientVersion client;
    return client;
}

}  // namespace

namespace utility {

String16 AsciiToUTF16(const char* text, size_t length) {
    String16 out;
    out.reserve(length);
    for (size_t i = 0; i < length; ++i) out += static_cast<char16_t>(static_cast<unsigned char>(text[i]));
    return out;
}

// Written into room for the longest form (three bytes a unit), then cut to
// what was written.
std::string UTF16to8(const String16& text) {
    std::string out;
    out.resize(text.size() * 3);
    char* next = out.data();
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        next = AppendUtf8(next, c);
    }
    out.resize(static_cast<size_t>(next - out.data()));
    return out;
}

String16 UTF8to16(const std::string& text) {
    String16 out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        int extra = lead < 0x80 ? 0 : (lead >> 5) == 0x6 ? 1 : (lead >> 4) == 0xE ? 2 : (lead >> 3) == 0x1E ? 3 : -1;
        char32_t c = extra == 0 ? lead : extra == 1 ? (lead & 0x1F) : extra == 2 ? (lead & 0x0F) : (lead & 0x07);
        bool valid = extra >= 0;
        for (int k = 1; valid && k <= extra; ++k) {
            if (i + k >= text.size()) {
                valid = false;
                break;
            }
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) valid = false;
            c = (c << 6) | (next & 0x3F);
        }
        if (valid) {
            static constexpr char32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
            valid = c >= kMinimum[extra] && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
        }
        if (!valid) {
            AppendUtf16(out, 0xFFFD);
            ++i;
            continue;
        }
        AppendUtf16(out, c);
        i += extra + 1;
    }
    return out;
}

// Ids the host keeps unsigned are read into signed fields too: the decimal
// forms of 2^31 to 2^32 - 1 give the same 32 bits.
void StringToNumber(int32_t& destination, const String16& text, int) {
    int64_t wide = 0;
    if (ParseInteger(wide, text) && wide >= INT32_MIN && wide <= int64_t{UINT32_MAX})
        destination = static_cast<int32_t>(wide);
}
void StringToNumber(uint32_t& destination, const String16& text, int) { ParseInteger(destination, text); }
void StringToNumber(int64_t& destination, const String16& text, int) { ParseInteger(destination, text); }

String16 NumberToString(double value, int, int precision, int, int) {
    std::array<char, 64> buffer{};
    auto [last, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                       std::chars_format::general, precision);
    if (error != std::errc()) return u"0";
    return AsciiToUTF16(buffer.data(), static_cast<size_t>(last - buffer.data()));
}

String16 ReplaceInString(const String16& text, const String16 (&replacements)[10]) {
    String16 out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'@' && i + 1 < text.size() && text[i + 1] >= u'0' && text[i + 1] <= u'9') {
            out += replacements[text[i + 1] - u'0'];
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

bool EncodeBinaryDataToUTF8String(const uint8_t* data, size_t size, std::string& text) {
    text.clear();
    text.reserve((size + 2) / 3 * 4);
    for (size_t i = 0; i < size; i += 3) {
        const uint32_t chunk = (uint32_t{data[i]} << 16) | (i + 1 < size ? uint32_t{data[i + 1]} << 8 : 0) |
                               (i + 2 < size ? uint32_t{data[i + 2]} : 0);
        text += kBase64[(chunk >> 18) & 0x3F];
        text += kBase64[(chunk >> 12) & 0x3F];
        text += i + 1 < size ? kBase64[(chunk >> 6) & 0x3F] : '=';
        text += i + 2 < size ? kBase64[chunk & 0x3F] : '=';
    }
    return true;
}

bool DecodeBinaryDataFromUTF8String(const std::string& text, std::vector<uint8_t>& data) {
    data.clear();
    if (text.size() % 4 != 0) return false;
    data.reserve(text.size() / 4 * 3);
    for (size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        const int padding = last ? (text[i + 3] == '=') + (text[i + 2] == '=' && text[i + 3] == '=') : 0;
        uint32_t chunk = 0;
        for (int k = 0; k < 4; ++k) {
            const int value = k >= 4 - padding ? 0 : Base64Value(static_cast<unsigned char>(text[i + k]));
            if (value < 0) return false;
            chunk = (chunk << 6) | static_cast<uint32_t>(value);
        }
        // Bits below the last encoded byte must be zero in canonical Base64.
        if ((padding == 1 && (chunk & 0xFF)) || (padding == 2 && (chunk & 0xFFFF))) return false;
        data.push_back(static_cast<uint8_t>(chunk >> 16));
        if (padding < 2) data.push_back(static_cast<uint8_t>(chunk >> 8));
        if (padding < 1) data.push_back(static_cast<uint8_t>(chunk));
    }
    return true;
}

}  // namespace utility

namespace filesupport {

File::File(String16 path) : path_(std::move(path)) {}

bool File::Exists() const {
    if (path_.empty()) return false;
#ifdef _WIN32
    std::error_code error;
    return fs::is_regular_file(ToPath(path_), error);
#else
    // What std::filesystem::is_regular_file asks, without building a path.
    struct stat status {};
    return ::stat(utility::UTF16to8(path_).c_str(), &status) == 0 && S_ISREG(status.st_mode);
#endif
}

String16 File::FullPath() const {
    if (path_.empty()) return {};
#ifdef _WIN32
    return WindowsFullPath(path_);
#else
    std::error_code error;
    const fs::path absolute = fs::absolute(ToPath(path_), error);
    return error ? path_ : FromPath(absolute.lexically_normal());
#endif
}

void File::Create(bool) {
    std::FILE* stream = nullptr;
    if (!path_.empty()) {
#ifdef _WIN32
        stream = _wfopen(ToPath(path_).c_str(), L"wb");
#else
        stream = std::fopen(ToPath(path_).c_str(), "wb");
#endif
    }
    if (!stream) throw file_exception("cannot create file");
    std::fclose(stream);
}

File MakeFileFromPath(const String16& path, const File& relativeTo) {
#ifdef _WIN32
    const bool full = (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) ||
                      (path.size() >= 3 && path[1] == u':' && IsSeparator(path[2]));
    // A drive of its own ("D:b.wav") is taken from that drive's current folder.
    if (full || (path.size() >= 2 && path[1] == u':')) return File(WindowsFullPath(path));
    const String16 base = relativeTo.FullPath();
    std::vector<String16> names;
    // "\Media\b.wav" lies on the session's volume.
    if (!path.empty() && IsSeparator(path[0])) return File(WindowsFullPath(WindowsVolume(base, names) + path));
    const size_t separator = base.find_last_of(u"\\/");
    return File(WindowsFullPath((separator == String16::npos ? String16() : base.substr(0, separator + 1)) + path));
#else
    String16 named = path;
    RepairSurrogates(named);
    // A session written on Windows separates its relative paths with "\".
    std::replace(named.begin(), named.end(), u'\\', u'/');
    if (!named.empty() && named[0] == u'/') return File(LexicallyNormal(named));
    // An import resolves every media file against the one document: the
    // folder of a full path is kept from call to call (a relative one
    // depends on the working folder and is found anew).
    thread_local String16 lastFile;
    thread_local String16 lastFolder;
    thread_local String16 lastRealFolder;
    const String16& file = relativeTo.Path();
    String16 folder;
    if (file.empty() || file[0] != u'/') {
        folder = FromPath(ToPath(relativeTo.FullPath()).parent_path());
    } else {
        if (file != lastFile || lastFolder.empty()) {
            lastFolder = FromPath(ToPath(relativeTo.FullPath()).parent_path());
            lastRealFolder.clear();
            lastFile = file;
        }
        folder = lastFolder;
    }
    // ".." leaves the folder the session really lies in, as the system takes
    // it, also when the session was reached through a symbolic link.
    if (HasParentName(named) && !folder.empty()) {
        if (file.empty() || file[0] != u'/') {
            folder = RealFolder(folder);
        } else {
            if (lastRealFolder.empty()) lastRealFolder = RealFolder(folder);
            folder = lastRealFolder;
        }
    }
    return File(LexicallyNormal(folder.empty() ? named : folder + u"/" + named));
#endif
}

String16 MakeNormalizedRelativePath(const File& file, const File& base) {
#ifdef _WIN32
    std::vector<String16> targetNames;
    std::vector<String16> folderNames;
    const String16 targetVolume = WindowsVolume(file.FullPath(), targetNames);
    const String16 folderVolume = WindowsVolume(base.FullPath(), folderNames);
    if (targetVolume.empty() || !SameVolume(targetVolume, folderVolume) || targetNames.empty() || folderNames.empty())
        return {};
    folderNames.pop_back();
    size_t common = 0;
    while (common < targetNames.size() && common < folderNames.size() && targetNames[common] == folderNames[common])
        ++common;
    if (common == targetNames.size()) return {};
    String16 relative;
    for (size_t i = common; i < folderNames.size(); ++i) relative += u"..\\";
    for (size_t i = common; i < targetNames.size(); ++i) relative += targetNames[i] + u"\\";
    relative.pop_back();
    return relative;
#else
    const fs::path target = ToPath(file.FullPath());
    const fs::path folder = ToPath(base.FullPath()).parent_path();
    if (target.empty() || folder.empty()) return {};
    return FromPath(target.lexically_relative(folder));
#endif
}

OPlatformByteStream::OPlatformByteStream(File& file, int) {
#ifdef _WIN32
    stream_ = _wfopen(ToPath(file.Path()).c_str(), L"wb");
#else
    stream_ = file.Path().empty() ? nullptr : std::fopen(ToPath(file.Path()).c_str(), "wb");
#endif
    if (!stream_) throw file_exception("cannot open file for writing");
}

OPlatformByteStream::~OPlatformByteStream() { std::fclose(stream_); }

void OPlatformByteStream::WriteBlock(const void* data, uint32_t length) {
    if (std::fwrite(data, 1, length, stream_) != length || std::fflush(stream_) != 0)
        throw file_exception("cannot write file");
}

}  // namespace filesupport

namespace config {

Localizer& Localizer::Get() {
    static Localizer localizer;
    return localizer;
}

String16 Localizer::GetLocalizedString(const char* key) const {
    const char* text = std::strchr(key, '=');
    text = text ? text + 1 : key;
    return utility::AsciiToUTF16(text, std::strlen(text));
}

String16 GetClientVersion() { return Client().version; }
String16 GetClientBuildNumber() { return Client().build; }

}  // namespace config

namespace testing {

void SetClientVersion(String16 version, String16 build) {
    Client().version = std::move(version);
    Client().build = std::move(build);
}

}  // namespace testing

namespace debug {
namespace {

std::string TraceSetting() {
    const char* value = std::getenv("VMTX_TRACE");
    return value ? value : "";
}

}  // namespace

void Trace(const char* line) {
    std::fputs(line, stderr);
    std::fflush(stderr);
}

bool TraceEnabled(const char* channel, int, int) {
    const std::string setting = TraceSetting();
    const std::string_view wanted(channel);
    size_t start = 0;
    while (start <= setting.size()) {
        size_t end = setting.find_first_of(", ;", start);
        if (end == std::string::npos) end = setting.size();
        if (std::string_view(setting).substr(start, end - start) == wanted) return true;
        start = end + 1;
    }
    return false;
}

// Changes whenever the setting does, so that callers caching TraceEnabled ask again.
uint32_t TraceChangeCount() {
    static std::mutex mutex;
    static std::string seen;
    static uint32_t count = 1;
    std::lock_guard<std::mutex> lock(mutex);
    std::string now = TraceSetting();
    if (now != seen) {
        seen = std::move(now);
        ++count;
    }
    return count;
}

}  // namespace debug

namespace threads {

uint64_t GetCurrentThreadID() { return std::hash<std::thread::id>{}(std::this_thread::get_id()); }

}  // namespace threads

}  // namespace qelcore
