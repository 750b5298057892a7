// The reading adapter: parses a session file with the XML library's SAX2
// reader and forwards its events, as UTF-16 strings and attribute maps, to
// the plug-in's own handler interfaces.
#pragma once

#include <cstdint>
#include <memory>

#include <boost/thread/recursive_mutex.hpp>

#include "xml/sax_handlers.h"

namespace vspl {

class SessionXMLDefaultHandler;

class SessionXMLReader {
public:
    // Bounds that no real session comes near (a session the plug-in writes
    // declares no entity, no attribute default and no namespace, and its
    // elements carry a few dozen attributes at most). Each ends the parse
    // with a fatal error that names it.
    //
    // Characters that entities, attribute defaults and namespace names add
    // to the document: the text, names, namespaces and attribute values
    // handed on may exceed the bytes read by this much.
    static constexpr uint64_t kExpansionBase = uint64_t{1} << 20;
    static constexpr uint64_t kExpansionPerByte = 8;
    static constexpr uint64_t kExpansionLimit = uint64_t{64} << 20;
    // Attributes of one element, and namespace declarations in scope at one
    // element (its own and its ancestors'). The library looks a prefix up
    // through every declaration in scope, and it checks the attributes that
    // share a local name against each other: both take time that grows with
    // these numbers for every element.
    static constexpr size_t kAttributeLimit = 1000;
    static constexpr size_t kNamespaceLimit = 256;
    // The XML library's own memory for one parse: it holds one attribute
    // value whole, so an entity repeated inside one is stopped here.
    static constexpr uint64_t kParserMemoryBase = uint64_t{32} << 20;
    static constexpr uint64_t kParserMemoryPerByte = 16;
    static constexpr uint64_t kParserMemoryLimit = uint64_t{1} << 30;
    // The library's allocations between two events it reports. A start tag
    // takes up to a dozen for each attribute and declaration it brings, and
    // one more for each attribute as it checks them: this ends a start tag
    // far past the bounds above before that check, which compares every two
    // attributes of one local name, has grown long.
    static constexpr uint64_t kParserAllocationLimit = uint64_t{1} << 14;

    // The bounds for a document of `size` bytes.
    static uint64_t ExpansionLimit(uint64_t size);
    static uint64_t ParserMemoryLimit(uint64_t size);

    SessionXMLReader();
    explicit SessionXMLReader(SAXContentHandler* contentHandler);
    SessionXMLReader(SAXContentHandler* contentHandler, SAXErrorHandler* errorHandler);
    ~SessionXMLReader();
    SessionXMLReader(const SessionXMLReader&) = delete;
    SessionXMLReader& operator=(const SessionXMLReader&) = delete;

    void setContentHandler(SAXContentHandler* handler);
    void setErrorHandler(SAXErrorHandler* handler);

    // Position of the parse in progress; -1 before the library gave a locator.
    int64_t getLineNumber();
    int64_t getColumnNumber();

    // True when the file exists, is a regular file, and its parse ran to the
    // end without raising. Whatever a handler raises ends the parse and gives
    // false.
    bool parse(const String& path);

private:
    struct Parser;
    void TraceFailure(const String& text, int which);

    boost::recursive_mutex mutex_;
    std::unique_ptr<Parser> parser_;
    // Whether each failure case's channel is enabled, asked again only when
    // the library's trace settings changed since.
    struct TraceSwitch {
        bool asked = false;
        uint32_t changesSeen = 0;
        bool enabled = false;
    };
    TraceSwitch traceSwitches_[3];
};

}  // namespace vspl
