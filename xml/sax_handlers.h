// The plug-in's own event interfaces between the reading adapter and its
// consumer.
#pragma once

#include <cstdint>

#include "xml/values.h"

namespace vspl {

// Splits what a parse yields between two abstract interfaces, content to one and diagnostics with
// their position to the other. SessionXMLReader accepts a pointer to each. The callbacks return
// nothing, so a handler stops a parse by raising, and parse then answers false.
class SAXContentHandler {
public:
    virtual void startDocument() = 0;
    virtual void endDocument() = 0;
    // The map orders attributes by name, so their order in the document is not visible here.
    virtual void startElement(const String& uri, const String& localName, const String& qName,
                              const AttributeMap& attributes) = 0;
    virtual void endElement(const String& uri, const String& localName, const String& qName) = 0;
    virtual void characters(const String& text, uint32_t length) = 0;
    virtual void processingInstruction(const String& target, const String& data) = 0;
    virtual ~SAXContentHandler() = default;
};

// Identifiers the library does not know arrive as empty strings.
class SAXErrorHandler {
public:
    // Line and column are unsigned, so the -1 of getLineNumber has no counterpart here.
    virtual void error(uint64_t line, uint64_t column, const String& publicId, const String& systemId,
                       const String& message) = 0;
    virtual void fatalError(uint64_t line, uint64_t column, const String& publicId, const String& systemId,
                            const String& message) = 0;
    virtual void warning(uint64_t line, uint64_t column, const String& publicId, const String& systemId,
                         const String& message) = 0;
    // Virtual, so deleting an implementation through this interface runs its own destructor.
    virtual ~SAXErrorHandler() = default;
};

}  // namespace vspl
