// The working state of the serializer: the element table and reader state
// machine of an import, and the write driver of an export.
#pragma once

#include <vector>

#include "serializer/element_table.h"
#include "serializer/parse_message.h"
#include "serializer/reader_context.h"
#include "serializer/serializer.h"
#include "xml/sax_handlers.h"

namespace vspl {

class SessionXMLReader;

class Serializer::Impl : private SAXContentHandler, private SAXErrorHandler {
public:
    using State = vspl::State;

    Impl();
    ~Impl() override;
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    bool Read(const String& path, HostPtr<HostSession> session);
    bool Write(const String& path, HostPtr<HostSessionSource> source);

private:
    void startDocument() override;
    void endDocument() override {}
    void startElement(const String& uri, const String& localName, const String& qName,
                      const AttributeMap& attributes) override;
    void endElement(const String& uri, const String& localName, const String& qName) override;
    void characters(const String& text, uint32_t length) override;
    void processingInstruction(const String&, const String&) override {}

    void error(uint64_t line, uint64_t column, const String& publicId, const String& systemId,
               const String& message) override;
    void fatalError(uint64_t line, uint64_t column, const String& publicId, const String& systemId,
                    const String& message) override;
    void warning(uint64_t line, uint64_t column, const String& publicId, const String& systemId,
                 const String& message) override;
    // Hands a parse problem to the session's message sink; false when there is none.
    bool Report(ParseProblemKind kind, uint64_t line, uint64_t column, const String& publicId,
                const String& systemId, const String& message);

    // Ends the import with a fatal error at the reader's position.
    [[noreturn]] void refuseDocument(const String& message);

    // Elements nested deeper end the import: the XML library resolves the
    // namespace of each element through all the open ones, so a nesting
    // without bound would take quadratic time.
    static constexpr size_t kDepthLimit = 10000;
    // The longest text one element may collect.
    static constexpr size_t kTextLimit = size_t{1} << 27;

    SessionXMLReader* reader_ = nullptr;  // the parse of the running import
    ReaderContext context_;
    ElementTable table_;
    // The open elements: the state each entered and the row that read it
    // (null for the root and skipped elements), so that an end tag needs no
    // second look-up.
    struct OpenElement {
        State state;
        const ElementRow* row;
    };
    std::vector<OpenElement> stack_;
    // The row last found and the name it was found for: siblings of one kind
    // follow each other, and a row is its own parent's only one of a name.
    const ElementRow* lastRow_ = nullptr;
    String lastRowName_;
    size_t skipDepth_ = 0;  // stack size at which skipping began; 0 when not skipping
    // Stack size with the open element that reads its text on top; 0 when
    // none is open: text elsewhere is not collected.
    size_t textDepth_ = 0;
    bool rootSeen_ = false;
    bool documentBroken_ = false;  // the library reported an error
};

}  // namespace vspl
