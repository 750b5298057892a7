// The document writer: writes the session document of one export through a
// cursor, the bytes growing as elements are added, and saves it to the
// export file.
#pragma once

#include <memory>

#include <boost/thread/recursive_mutex.hpp>

#include "xml/values.h"

namespace vspl {

// Every operation answers true on success. Before CreateDocument succeeded
// they answer false and change nothing.
class SessionXMLWriter {
public:
    explicit SessionXMLWriter(String path);
    ~SessionXMLWriter();
    SessionXMLWriter(const SessionXMLWriter&) = delete;
    SessionXMLWriter& operator=(const SessionXMLWriter&) = delete;

    // A document with a DOCTYPE naming the root, and the cursor on the root.
    bool CreateDocument(const String& rootName);
    bool SetRootAttributes(const AttributeMap& attributes);
    // Appends an element to the open one and opens it. Raises
    // std::runtime_error("DOMException") for a name that is no XML name (by
    // the rules of the document's version at the time), and for a second
    // root once the root is closed.
    // An attribute value holding a C0 control other than tab, line feed and
    // carriage return switches the document to XML 1.1, which alone can
    // carry it; one holding U+0000 is refused.
    bool StartElement(const String& name, const AttributeMap& attributes);
    // A text with a control character switches the document to XML 1.1.
    // A text holding U+0000 is refused. After the root is closed only a
    // text of white space is taken; another raises "DOMException".
    bool AddText(const String& text);
    // False for a text that no XML can carry (U+0000, U+FFFE, U+FFFF,
    // unpaired surrogates).
    bool AddCData(const String& text);
    bool EndElement();
    // Serialises the document and replaces the file at the path with it; the
    // file is replaced only when the whole document was written, so a failed
    // save leaves an existing file as it was. It answers true only once the
    // file and its folder are flushed to disk. In an XML 1.1 document every
    // character a 1.1 reader would not give back as it stands (control
    // characters, U+2028) is written as a character reference. A text or
    // attribute that no XML can carry (U+FFFE, U+FFFF, unpaired surrogates)
    // makes it answer false. Elements still open are closed in the file and
    // stay open in the writer.
    bool Save();

private:
    struct State;
    boost::recursive_mutex mutex_;
    std::unique_ptr<State> state_;
};

// Whether AddText would switch the document to XML 1.1 for this text.
bool HasControlCharacter(const String& text);
bool CanCarryInCData(const String& text);

}  // namespace vspl
