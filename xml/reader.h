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

    // True when the file exists and its parse ran to the end without raising.
    // Whatever a handler raises ends the parse and gives false.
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
