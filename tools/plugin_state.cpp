/*
 * Builds preset files as byte strings and finds the chunk inside one again. The wrappers write a
 * fixed header, then the chunk and, for VST3, a list that points back at it; numbers are
 * little-endian there and big-endian in the fxp layout. UnwrapState tells the layouts apart by
 * their magic, checks the offsets and sizes it reads against the file's length, and hands back the
 * whole input when nothing fits.
 */
#include "tools/plugin_state.h"

#include <cctype>
#include <cstring>

namespace vspl::tool {
namespace {

void PutLittle(std::string& out, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

void PutBig(std::string& out, uint32_t value) {
    for (int i = 3; i >= 0; --i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Does no bounds check: the caller has to know that at + bytes lies within the string. The cast to
// uint8_t keeps a byte above 0x7F from being sign-extended into the higher bits.
uint64_t GetLittle(const std::string& in, size_t at, int bytes) {
    uint64_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | static_cast<uint8_t>(in[at + i]);
    return value;
}

uint32_t GetBig(const std::string& in, size_t at) {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value = (value << 8) | static_cast<uint8_t>(in[at + i]);
    return value;
}

constexpr size_t kVst3Header = 48;  // "VST3", version, class id, offset of the chunk list
constexpr size_t kFxpHeader = 60;   // up to and including the chunk size

std::vector<uint8_t> Bytes(const std::string& in, size_t at, size_t size) {
    return std::vector<uint8_t>(in.begin() + static_cast<std::ptrdiff_t>(at),
                                in.begin() + static_cast<std::ptrdiff_t>(at + size));
}

}  // namespace

std::string WrapVst3Preset(const std::vector<uint8_t>& chunk, const std::string& classId) {
    std::string hex;
    for (const char c : classId) {
        if (std::isxdigit(static_cast<unsigned char>(c)) && hex.size() < 32) {
            hex.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
        }
    }
    // Characters other than hex digits were dropped above, and digits past the 32nd ignored. The
    // field has to be exactly 32 characters, or the offset after it would not sit at byte 40,
    // where UnwrapState reads it.
    hex.resize(32, '0');
    std::string out = "VST3";
    PutLittle(out, 1, 4);
    out += hex;
    PutLittle(out, kVst3Header + chunk.size(), 8);
    out.append(chunk.begin(), chunk.end());
    out += "List";
    PutLittle(out, 1, 4);
    out += "Comp";
    PutLittle(out, kVst3Header, 8);
    PutLittle(out, chunk.size(), 8);
    return out;
}

std::string WrapFxp(const std::vector<uint8_t>& chunk, int32_t uniqueId) {
    std::string out = "CcnK";
    // The size leaves out the magic and this field itself, 8 bytes: a 10-byte chunk gives 60 - 8 +
    // 10 = 62.
    PutBig(out, static_cast<uint32_t>(kFxpHeader - 8 + chunk.size()));
    out += "FPCh";
    PutBig(out, 1);  // format version
    PutBig(out, static_cast<uint32_t>(uniqueId));
    PutBig(out, 1);  // plug-in version
    PutBig(out, 1);  // programs
    out.append(28, '\0');  // program name
    PutBig(out, static_cast<uint32_t>(chunk.size()));
    out.append(chunk.begin(), chunk.end());
    return out;
}

std::vector<uint8_t> UnwrapState(const std::string& file) {
    if (file.size() >= kVst3Header && file.compare(0, 4, "VST3") == 0) {
        const uint64_t list = GetLittle(file, 40, 8);
        if (list <= file.size() && file.size() - list >= 8 && file.compare(list, 4, "List") == 0) {
            const uint64_t count = GetLittle(file, list + 4, 4);
            for (uint64_t i = 0; i < count && list + 8 + (i + 1) * 20 <= file.size(); ++i) {
                const size_t entry = list + 8 + i * 20;
                const uint64_t offset = GetLittle(file, entry + 4, 8);
                const uint64_t size = GetLittle(file, entry + 12, 8);
                // Subtracting offset from the length, instead of adding size to offset, cannot
                // wrap around for huge 64-bit values; the test before it keeps the difference from
                // going below zero.
                if (file.compare(entry, 4, "Comp") == 0 && offset <= file.size() && size <= file.size() - offset) {
                    return Bytes(file, offset, size);
                }
            }
        }
    }
    if (file.size() >= kFxpHeader && file.compare(0, 4, "CcnK") == 0 &&
        (file.compare(8, 4, "FPCh") == 0 || file.compare(8, 4, "FBCh") == 0)) {
        // A bank (.fxb) has the same layout up to its chunk, with 128 reserved bytes in place of the name.
        const size_t header = file.compare(8, 4, "FBCh") == 0 ? 160 : kFxpHeader;
        if (file.size() >= header) {
            const uint32_t size = GetBig(file, header - 4);
            if (size <= file.size() - header) return Bytes(file, header, size);
        }
    }
    // A file with a known magic whose list or sizes do not fit also ends here and comes back
    // whole.
    return Bytes(file, 0, file.size());
}

}  // namespace vspl::tool
