#include "xml/emitter.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <new>

namespace vspl {
namespace {

// What stands in a text or in an attribute value in place of a character;
// null where the character stands as it is. In an XML 1.1 document every
// character of NeedsReference is written as a reference besides.
struct Escape {
    char16_t unit;
    const char* inText;
    const char* inAttribute;
};
constexpr Escape kEscapes[] = {
    {u'&', "&amp;", "&amp;"},
    {u'<', "&lt;", "&lt;"},
    {u'>', "&gt;", nullptr},
    {u'"', nullptr, "&quot;"},
    // A reader gives white space in a value back as spaces, and a carriage
    // return anywhere back as a line feed.
    {u'\t', nullptr, "&#x9;"},
    {u'\n', nullptr, "&#xA;"},
    {u'\r', "&#xD;", "&#xD;"},
};

// The table by ASCII unit, for texts and for attribute values.
using AsciiTable = std::array<const char*, 128>;
constexpr AsciiTable MakeTable(bool attribute) {
    AsciiTable table{};
    for (const Escape& escape : kEscapes) table[escape.unit] = attribute ? escape.inAttribute : escape.inText;
    return table;
}
constexpr AsciiTable kTextTable = MakeTable(false);
constexpr AsciiTable kAttributeTable = MakeTable(true);

// The ASCII units that stand as they are, with no escape and no reference:
// most of any document, written without asking further.
using PlainTable = std::array<bool, 128>;
constexpr PlainTable MakePlain(const AsciiTable& escapes, bool references) {
    PlainTable plain{};
    for (char16_t unit = 0; unit < 128; ++unit) plain[unit] = !escapes[unit] && !(references && NeedsReference(unit));
    return plain;
}
constexpr PlainTable kTextPlain = MakePlain(kTextTable, true);
constexpr PlainTable kTextPlainWithoutReferences = MakePlain(kTextTable, false);
constexpr PlainTable kAttributePlain = MakePlain(kAttributeTable, true);
constexpr PlainTable kAttributePlainWithoutReferences = MakePlain(kAttributeTable, false);
// Names and character data take every ASCII unit as it stands.
constexpr PlainTable MakeAllPlain() {
    PlainTable plain{};
    plain.fill(true);
    return plain;
}
constexpr PlainTable kAllPlain = MakeAllPlain();

constexpr char kBom[] = "\xEF\xBB\xBF";
constexpr char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>";
// The offset of the version's last digit, the one the switch to 1.1 changes.
constexpr size_t kVersionDigit = sizeof kBom - 1 + sizeof "<?xml version=\"1." - 1;

// The most bytes one UTF-16 unit becomes: "&#xFDEF;", a reference of a
// unit of NeedsReference, is the longest.
constexpr size_t kMostBytesPerUnit = 8;

// The encoders write through a pointer into room the caller made, of
// kMostBytesPerUnit bytes for each unit: a byte at a time into a string
// would cost more than the rest of the writing.
void AppendBytes(char*& out, const char* bytes) {
    while (*bytes) *out++ = *bytes++;
}

void AppendReference(char*& out, unsigned value) {
    char digits[8];
    size_t count = 0;
    do {
        digits[count++] = "0123456789ABCDEF"[value & 0xF];
        value >>= 4;
    } while (value);
    AppendBytes(out, "&#x");
    while (count) *out++ = digits[--count];
    *out++ = ';';
}

void AppendCodePoint(char*& out, char32_t code) {
    if (code < 0x80) {
        *out++ = static_cast<char>(code);
    } else if (code < 0x800) {
        *out++ = static_cast<char>(0xC0 | (code >> 6));
        *out++ = static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        *out++ = static_cast<char>(0xE0 | (code >> 12));
        *out++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (code & 0x3F));
    } else {
        *out++ = static_cast<char>(0xF0 | (code >> 18));
        *out++ = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (code & 0x3F));
    }
}

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// UTF-16 to UTF-8; `unwritable` is set for what no XML carries. `plain`
// tells which ASCII units go as they stand; every other unit is handed to
// `special`, which answers whether it wrote the unit itself.
template <class Special>
void Encode(char*& out, std::u16string_view text, bool& unwritable, const PlainTable& plain, Special special) {
    size_t i = 0;
    while (i < text.size()) {
        const char16_t unit = text[i];
        if (unit < 0x80 && plain[unit]) {
            *out++ = static_cast<char>(unit);
            ++i;
            continue;
        }
        if (unit < 0x80 && special(unit)) {
            ++i;
            continue;
        }
        if (unit < 0x80) {
            *out++ = static_cast<char>(unit);
        } else if (IsHighSurrogate(unit) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
            AppendCodePoint(out, 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else if (IsHighSurrogate(unit) || IsLowSurrogate(unit) || unit == 0xFFFE || unit == 0xFFFF) {
            unwritable = true;
        } else if (!special(unit)) {
            AppendCodePoint(out, unit);
        }
        ++i;
    }
}

// The UTF-8 of what NeedsReference names: one byte for U+007F and C0
// controls, two for C1 controls, three for U+2028 and U+FDD0 to U+FDEF.
// Answers the unit, or 0 for any other sequence, and sets its length.
char16_t ReferencedAt(const char* bytes, size_t size, size_t at, size_t& length) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(at);
    length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    if (at + length > size) return 0;
    char16_t unit = 0;
    if (length == 1) unit = lead;
    if (length == 2) unit = static_cast<char16_t>(((lead & 0x1F) << 6) | (byte(at + 1) & 0x3F));
    if (length == 3) {
        unit = static_cast<char16_t>(((lead & 0x0F) << 12) | ((byte(at + 1) & 0x3F) << 6) | (byte(at + 2) & 0x3F));
    }
    return length < 4 && NeedsReference(unit) ? unit : 0;
}

}  // namespace

XmlEmitter::XmlEmitter() = default;

XmlEmitter::~XmlEmitter() { std::free(bytes_); }

// Grows the buffer by an eighth at a time with realloc, which moves a large
// block's pages instead of copying them: the peak stays near the
// document's size.
void XmlEmitter::Reserve(size_t size) {
    if (size <= capacity_) return;
    const size_t capacity = std::max({size, capacity_ + capacity_ / 8, size_t{1} << 16});
    void* grown = std::realloc(bytes_, capacity);
    if (!grown) throw std::bad_alloc();
    bytes_ = static_cast<char*>(grown);
    capacity_ = capacity;
}

void XmlEmitter::Append(std::string_view bytes) {
    Reserve(size_ + bytes.size());
    std::memcpy(bytes_ + size_, bytes.data(), bytes.size());
    size_ += bytes.size();
}

char* XmlEmitter::Room(size_t units) {
    Reserve(size_ + units * kMostBytesPerUnit);
    return bytes_ + size_;
}

void XmlEmitter::Commit(const char* end) { size_ = static_cast<size_t>(end - bytes_); }

void XmlEmitter::AppendUtf8(char*& out, std::u16string_view text) {
    bool ignored = false;
    Encode(out, text, ignored, kAllPlain, [](char16_t) { return false; });
}

void XmlEmitter::AppendEscaped(char*& out, std::u16string_view text, bool attribute, bool& unwritable,
                               bool references) {
    const AsciiTable& table = attribute ? kAttributeTable : kTextTable;
    const PlainTable& plain = attribute ? (references ? kAttributePlain : kAttributePlainWithoutReferences)
                                        : (references ? kTextPlain : kTextPlainWithoutReferences);
    Encode(out, text, unwritable, plain, [&](char16_t unit) {
        if (unit < 0x80 && table[unit]) {
            AppendBytes(out, table[unit]);
            return true;
        }
        if (!references || !NeedsReference(unit)) return false;
        // A 1.0 document holds it as it stands until a switch to 1.1.
        if (!xml11_) {
            holdsDeferred_ = true;
            return false;
        }
        AppendReference(out, unit);
        return true;
    });
}

void XmlEmitter::NewLine() {
    Append("\n");
    ++layout_.line;
}

// Two spaces a level, less what a white-space text already put after its
// last line end.
void XmlEmitter::Indent(size_t level) {
    if (layout_.spacesAfterLineEnd) {
        const size_t written = layout_.spacesAfterLineEnd / 2;
        layout_.spacesAfterLineEnd = 0;
        level = written < level ? level - written : 0;
    }
    for (size_t i = 0; i < level; ++i) Append("  ");
}

void XmlEmitter::CloseStartTag() {
    if (!layout_.startTagOpen) return;
    Append(">");
    layout_.startTagOpen = false;
}

void XmlEmitter::BeginDocument(std::u16string_view rootName) {
    Append(kBom);
    Append(kDeclaration);
    NewLine();
    Append("<!DOCTYPE ");
    char* out = Room(rootName.size());
    AppendUtf8(out, rootName);
    Commit(out);
    Append(">");
    NewLine();
    Append("<");
    out = Room(rootName.size());
    char* const name = out;
    AppendUtf8(out, rootName);
    Commit(out);
    open_.push_back({std::string(name, out), layout_.line});
    rootAttributesBegin_ = rootAttributesEnd_ = size_;
    layout_.startTagOpen = true;
}

void XmlEmitter::SetRootAttributes(const AttributeMap& attributes) {
    size_t units = 0;
    for (const auto& [name, value] : attributes) units += name.size() + value.size() + 4;
    std::string rendered(units * kMostBytesPerUnit, '\0');
    char* out = rendered.data();
    rootUnwritable_ = false;
    for (const auto& [name, value] : attributes) {
        *out++ = ' ';
        AppendUtf8(out, name);
        AppendBytes(out, "=\"");
        AppendEscaped(out, value, true, rootUnwritable_);
        *out++ = '"';
    }
    rendered.resize(static_cast<size_t>(out - rendered.data()));
    // Replaces the root's attributes where they stand, usually at the end.
    const size_t oldLength = rootAttributesEnd_ - rootAttributesBegin_;
    Reserve(size_ - oldLength + rendered.size());
    std::memmove(bytes_ + rootAttributesBegin_ + rendered.size(), bytes_ + rootAttributesEnd_,
                 size_ - rootAttributesEnd_);
    std::memcpy(bytes_ + rootAttributesBegin_, rendered.data(), rendered.size());
    size_ = size_ - oldLength + rendered.size();
    rootAttributesEnd_ = rootAttributesBegin_ + rendered.size();
}

void XmlEmitter::StartElement(std::u16string_view name, const AttributeMap& attributes) {
    CloseStartTag();
    const size_t level = open_.size();
    if (layout_.lineEndInText) {
        layout_.lineEndInText = false;
    } else {
        NewLine();
        // The root's children stand apart by an empty line.
        if (level == 1) NewLine();
    }
    Indent(level);
    size_t units = name.size() + 1;
    for (const auto& [attribute, value] : attributes) units += attribute.size() + value.size() + 4;
    char* out = Room(units);
    *out++ = '<';
    char* const elementName = out;
    AppendUtf8(out, name);
    open_.push_back({std::string(elementName, out), layout_.line});
    for (const auto& [attribute, value] : attributes) {
        *out++ = ' ';
        AppendUtf8(out, attribute);
        AppendBytes(out, "=\"");
        AppendEscaped(out, value, true, unwritable_);
        *out++ = '"';
    }
    Commit(out);
    layout_.startTagOpen = true;
}

void XmlEmitter::Text(std::u16string_view text, bool references) {
    CloseStartTag();
    // A text of white space alone that ends a line takes the place of the
    // next tag's line end and of part of its indentation.
    layout_.lineEndInText = false;
    layout_.spacesAfterLineEnd = 0;
    if (text.find_first_not_of(u" \t\n\r") == std::u16string_view::npos) {
        size_t lineEnd = text.rfind(u'\n');
        if (lineEnd == std::u16string_view::npos) lineEnd = text.rfind(u'\r');
        if (lineEnd != std::u16string_view::npos) {
            layout_.lineEndInText = true;
            layout_.spacesAfterLineEnd = text.size() - lineEnd;
        }
    }
    char* out = Room(text.size());
    AppendEscaped(out, text, false, unwritable_, references);
    Commit(out);
}

void XmlEmitter::CData(std::u16string_view text) {
    CloseStartTag();
    Append("<![CDATA[");
    char* out = Room(text.size());
    AppendUtf8(out, text);
    Commit(out);
    Append("]]>");
}

void XmlEmitter::EndElement() {
    Open element = std::move(open_.back());
    open_.pop_back();
    if (layout_.startTagOpen) {
        Append("/>");
        layout_.startTagOpen = false;
        return;
    }
    const size_t level = open_.size();
    // An element whose content went over more than one line ends on a line
    // of its own; the root's end after an empty line.
    if (element.line != layout_.line) {
        if (layout_.lineEndInText) {
            layout_.lineEndInText = false;
        } else {
            NewLine();
        }
        if (level == 0) NewLine();
        Indent(level);
    }
    Append("</");
    Append(element.name);
    Append(">");
}

// The characters a 1.0 document held as they stand become references: one
// pass over what was written, done at most once, and only when there are
// any.
void XmlEmitter::UseXml11() {
    if (xml11_) return;
    xml11_ = true;
    if (size_ > kVersionDigit) bytes_[kVersionDigit] = '1';
    if (!holdsDeferred_) return;
    struct Found {
        size_t at;
        size_t length;
        char reference[kMostBytesPerUnit];
        size_t referenceLength;
    };
    std::vector<Found> found;
    size_t growth = 0;
    size_t rootGrowth = 0;
    for (size_t at = 0, length = 0; at < size_; at += length) {
        const char16_t unit = ReferencedAt(bytes_, size_, at, length);
        if (!unit) continue;
        Found entry{at, length, {}, 0};
        char* out = entry.reference;
        AppendReference(out, unit);
        entry.referenceLength = static_cast<size_t>(out - entry.reference);
        growth += entry.referenceLength - length;
        if (at < rootAttributesEnd_) rootGrowth += entry.referenceLength - length;
        found.push_back(entry);
    }
    // From the end backwards, so that each byte moves once.
    Reserve(size_ + growth);
    size_t end = size_;
    size_t target = size_ + growth;
    for (auto entry = found.rbegin(); entry != found.rend(); ++entry) {
        const size_t after = entry->at + entry->length;
        target -= end - after;
        std::memmove(bytes_ + target, bytes_ + after, end - after);
        target -= entry->referenceLength;
        std::memcpy(bytes_ + target, entry->reference, entry->referenceLength);
        end = entry->at;
    }
    size_ += growth;
    rootAttributesEnd_ += rootGrowth;
    holdsDeferred_ = false;
}

bool XmlEmitter::Complete(const std::function<bool(const unsigned char*, size_t)>& consume) {
    const size_t size = size_;
    const Layout layout = layout_;
    const std::vector<Open> open = open_;
    while (!open_.empty()) EndElement();
    Append("\n");
    const bool result = consume(reinterpret_cast<const unsigned char*>(bytes_), size_);
    size_ = size;
    layout_ = layout;
    open_ = open;
    return result;
}

}  // namespace vspl
