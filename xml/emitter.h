// The bytes of a session document, written as its parts are added: UTF-8
// with a byte-order mark, the XML declaration, a DOCTYPE naming the root,
// and the XML library's pretty-print layout (the layout the documents have
// always had, so that saved files stay byte for byte what they were).
//
// The emitter checks nothing: names and texts come to it checked.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "xml/values.h"

namespace vspl {

// C0 controls other than tab, line feed and carriage return: XML 1.0 cannot
// hold them at all, XML 1.1 only as character references.
// Inline, as they are asked of every unit written; constexpr for the tables.
constexpr bool NeedsXml11(char16_t unit) { return unit < 0x20 && unit != u'\t' && unit != u'\n' && unit != u'\r'; }
// What an XML 1.1 document writes as a character reference because a 1.1
// reader would not give it back as it stands: the controls above, the C1
// controls and U+007F (U+0085 reads as a line end), U+2028 (a line end),
// and the noncharacters U+FDD0 to U+FDEF.
constexpr bool NeedsReference(char16_t unit) {
    return NeedsXml11(unit) || (unit >= 0x7F && unit <= 0x9F) || unit == 0x2028 || (unit >= 0xFDD0 && unit <= 0xFDEF);
}

class XmlEmitter {
public:
    XmlEmitter();
    ~XmlEmitter();
    XmlEmitter(const XmlEmitter&) = delete;
    XmlEmitter& operator=(const XmlEmitter&) = delete;

    // The BOM, the declaration, the DOCTYPE and the root's start tag.
    void BeginDocument(std::u16string_view rootName);
    // The root's attributes, all of them, in the map's order.
    void SetRootAttributes(const AttributeMap& attributes);
    void StartElement(std::u16string_view name, const AttributeMap& attributes);
    // `references` false writes even the characters of NeedsReference as
    // they stand, as after the root, where only white space can be.
    void Text(std::u16string_view text, bool references = true);
    void CData(std::u16string_view text);
    // Closes the innermost open element.
    void EndElement();
    size_t OpenElements() const { return open_.size(); }

    // Makes the declaration say 1.1 and writes, from now on and in what was
    // already written, every character of NeedsReference as a reference.
    void UseXml11();
    bool IsXml11() const { return xml11_; }
    // Whether a text or attribute holds what no XML can carry (U+FFFE,
    // U+FFFF, an unpaired surrogate).
    bool HoldsUnwritable() const { return unwritable_ || rootUnwritable_; }

    // Hands the whole document, with every open element closed, to
    // `consume`, and answers its result. The emitter stays as it was.
    bool Complete(const std::function<bool(const unsigned char*, size_t)>& consume);

private:
    struct Open {
        std::string name;  // UTF-8
        size_t line;       // of the start tag
    };
    // What the pretty printer keeps between nodes.
    struct Layout {
        size_t line = 0;
        bool lineEndInText = false;     // a white-space text ended a line
        size_t spacesAfterLineEnd = 0;  // and held these units from its last line end on
        bool startTagOpen = false;      // the innermost start tag still lacks its '>'
    };

    void Append(std::string_view bytes);
    // Room at the end for the bytes of `units` UTF-16 units, written through
    // the pointer answered; Commit takes them up to `end`.
    char* Room(size_t units);
    void Commit(const char* end);
    static void AppendUtf8(char*& out, std::u16string_view text);
    // Escaped per the table; `unwritable` is set for what no XML carries.
    void AppendEscaped(char*& out, std::u16string_view text, bool attribute, bool& unwritable,
                       bool references = true);
    void NewLine();
    void Indent(size_t level);
    void CloseStartTag();
    void CloseElement();
    void Reserve(size_t size);

    char* bytes_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = 0;
    std::vector<Open> open_;
    Layout layout_;
    bool xml11_ = false;
    bool holdsDeferred_ = false;  // a 1.0 document holds characters that 1.1 writes as references
    bool unwritable_ = false;
    bool rootUnwritable_ = false;
    size_t rootAttributesBegin_ = 0;
    size_t rootAttributesEnd_ = 0;
};

}  // namespace vspl
