#include "xml/reader.h"

#include <string>

#include <boost/thread/lock_guard.hpp>
#include <xercesc/framework/LocalFileInputSource.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/sax/Locator.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/sax2/Attributes.hpp>
#include <xercesc/sax2/DefaultHandler.hpp>
#include <xercesc/sax2/SAX2XMLReader.hpp>
#include <xercesc/sax2/XMLReaderFactory.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/util/XMLUni.hpp>

#include "host/qelcore.h"
#include "xml/xml_library.h"

namespace vspl {
namespace {

using xercesc::SAXParseException;
using xercesc::XMLUni;

String ToString(const XMLCh* text) { return text ? String(text) : String(); }

struct ParseProblem {
    uint64_t line;
    uint64_t column;
    String publicId;
    String systemId;
    String message;
};

ParseProblem Describe(const SAXParseException& exception) {
    return {exception.getLineNumber(), exception.getColumnNumber(), ToString(exception.getPublicId()),
            ToString(exception.getSystemId()), ToString(exception.getMessage())};
}

}  // namespace

// Converts the library's events to the plug-in's strings and forwards them.
// It never raises by itself; what a target raises passes through.
class SessionXMLDefaultHandler : public xercesc::DefaultHandler {
public:
    SAXContentHandler* content = nullptr;
    SAXErrorHandler* errors = nullptr;
    const xercesc::Locator* locator = nullptr;

    void startDocument() override {
        if (content) content->startDocument();
    }
    void endDocument() override {
        if (content) content->endDocument();
    }
    void startElement(const XMLCh* uri, const XMLCh* localName, const XMLCh* qName,
                      const xercesc::Attributes& attributes) override {
        if (!content) return;
        // Keyed by local name: a later attribute of the same local name wins.
        AttributeMap map;
        for (XMLSize_t i = 0; i < attributes.getLength(); ++i)
            map.insert_or_assign(ToString(attributes.getLocalName(i)), ToString(attributes.getValue(i)));
        content->startElement(ToString(uri), ToString(localName), ToString(qName), map);
    }
    void endElement(const XMLCh* uri, const XMLCh* localName, const XMLCh* qName) override {
        if (content) content->endElement(ToString(uri), ToString(localName), ToString(qName));
    }
    void characters(const XMLCh* chars, const XMLSize_t length) override {
        if (content) content->characters(String(chars, length), static_cast<uint32_t>(length));
    }
    void processingInstruction(const XMLCh* target, const XMLCh* data) override {
        if (content) content->processingInstruction(ToString(target), ToString(data));
    }
    void setDocumentLocator(const xercesc::Locator* documentLocator) override { locator = documentLocator; }

    void warning(const SAXParseException& exception) override {
        if (!errors) return;
        const ParseProblem p = Describe(exception);
        errors->warning(p.line, p.column, p.publicId, p.systemId, p.message);
    }
    void error(const SAXParseException& exception) override {
        if (!errors) return;
        const ParseProblem p = Describe(exception);
        errors->error(p.line, p.column, p.publicId, p.systemId, p.message);
    }
    void fatalError(const SAXParseException& exception) override {
        if (!errors) return;
        const ParseProblem p = Describe(exception);
        errors->fatalError(p.line, p.column, p.publicId, p.systemId, p.message);
    }

    // A session file must not pull in other files or network resources: every
    // external entity and external DTD subset resolves to nothing.
    xercesc::InputSource* resolveEntity(const XMLCh* const, const XMLCh* const) override {
        static const XMLByte kNothing[] = {0};
        return new xercesc::MemBufInputSource(kNothing, 0, u"refused-external-entity", false);
    }
};

struct SessionXMLReader::Parser {
    Parser() : reader(xercesc::XMLReaderFactory::createXMLReader(xercesc::XMLPlatformUtils::fgMemoryManager)) {
        reader->setFeature(XMLUni::fgSAX2CoreValidation, false);
        reader->setFeature(XMLUni::fgSAX2CoreNameSpaces, true);
        // Hostile documents: no external DTD, no external entity, bounded
        // entity expansion.
        reader->setFeature(XMLUni::fgXercesLoadExternalDTD, false);
        reader->setFeature(XMLUni::fgXercesDisableDefaultEntityResolution, true);
        reader->setProperty(XMLUni::fgXercesSecurityManager, &security);
        reader->setContentHandler(&handler);
        reader->setErrorHandler(&handler);
        reader->setEntityResolver(&handler);
    }
    ~Parser() { delete reader; }
    Parser(const Parser&) = delete;
    Parser& operator=(const Parser&) = delete;

    SessionXMLDefaultHandler handler;
    xercesc::SecurityManager security;
    xercesc::SAX2XMLReader* reader;
};

SessionXMLReader::SessionXMLReader() : SessionXMLReader(nullptr, nullptr) {}

SessionXMLReader::SessionXMLReader(SAXContentHandler* contentHandler)
    : SessionXMLReader(contentHandler, nullptr) {}

SessionXMLReader::SessionXMLReader(SAXContentHandler* contentHandler, SAXErrorHandler* errorHandler) {
    // Without a started library there is no reader; parse then answers false.
    if (!XmlLibraryStarted()) return;
    parser_ = std::make_unique<Parser>();
    parser_->handler.content = contentHandler;
    parser_->handler.errors = errorHandler;
}

SessionXMLReader::~SessionXMLReader() {
    boost::lock_guard<boost::recursive_mutex> lock(mutex_);
    parser_.reset();
}

void SessionXMLReader::setContentHandler(SAXContentHandler* handler) {
    boost::lock_guard<boost::recursive_mutex> lock(mutex_);
    if (parser_) parser_->handler.content = handler;
}

void SessionXMLReader::setErrorHandler(SAXErrorHandler* handler) {
    boost::lock_guard<boost::recursive_mutex> lock(mutex_);
    if (parser_) parser_->handler.errors = handler;
}

int64_t SessionXMLReader::getLineNumber() {
    boost::lock_guard<boost::recursive_mutex> lock(mutex_);
    if (!parser_ || !parser_->handler.locator) return -1;
    return static_cast<int64_t>(parser_->handler.locator->getLineNumber());
}

int64_t SessionXMLReader::getColumnNumber() {
    boost::lock_guard<boost::recursive_mutex> lock(mutex_);
    if (!parser_ || !parser_->handler.locator) return -1;
    return static_cast<int64_t>(parser_->handler.locator->getColumnNumber());
}

bool SessionXMLReader::parse(const String& path) {
    boost::lock_guard<boost::recursive_mutex> lock(mutex_);
    if (!XmlLibraryStarted() || !parser_) return false;
    if (!qelcore::filesupport::File(path).Exists()) return false;
    try {
#ifdef _WIN32
        // Xerces takes a path without a drive (\Sessions\a.vmtx or /Sessions/a.vmtx) as
        // relative to the working folder; the full path names the file meant.
        const String opened = qelcore::filesupport::File(path).FullPath();
#else
        const String& opened = path;
#endif
        xercesc::LocalFileInputSource source(opened.c_str());
        parser_->reader->parse(source);
        return true;
    } catch (const SAXParseException& exception) {
        TraceFailure(u"XMLReader exception message is: \n" + ToString(exception.getMessage()) + u"\n\n", 0);
    } catch (const xercesc::XMLException& exception) {
        TraceFailure(u"XMLReader exception message is: \n" + ToString(exception.getMessage()) + u"\n\n", 1);
    } catch (...) {
        TraceFailure(u"Unexpected XMLReader Exception \n\n", 2);
    }
    return false;
}

void SessionXMLReader::TraceFailure(const String& text, int which) {
    static constexpr char kChannel[] = "app::XMLReader";
    TraceSwitch& traceSwitch = traceSwitches_[which];
    const uint32_t changes = qelcore::debug::TraceChangeCount();
    if (!traceSwitch.asked || changes != traceSwitch.changesSeen) {
        traceSwitch = {true, changes, qelcore::debug::TraceEnabled(kChannel, 1, 1)};
    }
    if (!traceSwitch.enabled) return;
    const std::string line = "<" + std::to_string(qelcore::threads::GetCurrentThreadID()) + "> <" + kChannel +
                             "> <1> " + qelcore::utility::UTF16to8(text) + "\r\n";
    qelcore::debug::Trace(line.c_str());
}

}  // namespace vspl
