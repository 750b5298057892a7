#include "xml/reader.h"

#include <array>
#include <string>
#include <vector>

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
//
// The strings and the attribute map handed on are members reused from event
// to event: the map keeps its nodes and every string its capacity, so once
// the largest element has been seen a start tag allocates nothing.
class SessionXMLDefaultHandler : public xercesc::DefaultHandler {
public:
    SAXContentHandler* content = nullptr;
    SAXErrorHandler* errors = nullptr;
    const xercesc::Locator* locator = nullptr;

    void startDocument() override {
        depth_ = 0;
        if (content) content->startDocument();
    }
    void endDocument() override {
        if (content) content->endDocument();
    }
    void startElement(const XMLCh* uri, const XMLCh* localName, const XMLCh* qName,
                      const xercesc::Attributes& attributes) override {
        if (!content) return;
        const AttributeMap& map = MapFor(attributes);
        if (openNames_.size() == depth_) openNames_.emplace_back();
        const String& name = Assign(openNames_[depth_++], localName);
        content->startElement(Uri(uri), name, QName(qName, name), map);
    }
    // An end tag names the element its start tag opened: its local name is
    // still there.
    void endElement(const XMLCh* uri, const XMLCh* localName, const XMLCh* qName) override {
        if (!content) return;
        const String& name = depth_ > 0 ? openNames_[--depth_] : Assign(localName_, localName);
        content->endElement(Uri(uri), name, QName(qName, name));
    }
    void characters(const XMLCh* chars, const XMLSize_t length) override {
        if (!content) return;
        text_.assign(chars, length);
        content->characters(text_, static_cast<uint32_t>(length));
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

private:
    // The library's text, null taken as empty.
    // Copies into the string's own storage: no allocation once it is large
    // enough.
    static const String& Assign(String& target, const XMLCh* text) {
        const size_t length = text ? std::char_traits<char16_t>::length(text) : 0;
        target.resize(length);
        std::char_traits<char16_t>::copy(target.data(), text, length);
        return target;
    }

    // One pass over both, without measuring the library's text first.
    static bool SameText(const String& name, const XMLCh* text) {
        if (!text) return name.empty();
        for (const char16_t c : name) {
            if (*text++ != c) return false;
        }
        return *text == 0;
    }

    // Most names have no namespace: the empty text without a copy.
    const String& Uri(const XMLCh* uri) {
        static const String kNone;
        return uri && *uri ? Assign(uri_, uri) : kNone;
    }
    // A qualified name as long as its local name has no prefix: it is the
    // local name.
    const String& QName(const XMLCh* qName, const String& localName) {
        if (qName && std::char_traits<char16_t>::length(qName) == localName.size()) return localName;
        return Assign(qName_, qName);
    }

    // Elements of one kind carry the same attribute names in the same
    // (sorted) order: then only the values change. A few kinds interleave (a
    // parameter, its keyframes, the next parameter), so a map is kept for
    // each of the last kinds seen; a start tag that matches none refills the
    // oldest.
    const AttributeMap& MapFor(const xercesc::Attributes& attributes) {
        for (size_t k = 0; k < kMaps; ++k) {
            const size_t index = (current_ + kMaps - k) % kMaps;
            if (TakeValuesInPlace(maps_[index], attributes)) {
                current_ = index;
                return maps_[index];
            }
        }
        current_ = (current_ + 1) % kMaps;
        AttributeMap& map = maps_[current_];
        while (!map.empty()) spareNodes_.push_back(map.extract(map.begin()));
        for (XMLSize_t i = 0; i < attributes.getLength(); ++i)
            AddAttribute(map, attributes.getLocalName(i), attributes.getValue(i));
        return map;
    }

    // False when the names are not those of the map in its order. Values are
    // taken as the names match: a map that fails is handed on only after all
    // its values have been taken again, or after it is refilled.
    static bool TakeValuesInPlace(AttributeMap& map, const xercesc::Attributes& attributes) {
        if (attributes.getLength() != map.size()) return false;
        XMLSize_t i = 0;
        for (auto& entry : map) {
            if (!SameText(entry.first, attributes.getLocalName(i))) return false;
            Assign(entry.second, attributes.getValue(i++));
        }
        return true;
    }

    // Keyed by local name: a later attribute of the same local name wins.
    void AddAttribute(AttributeMap& map, const XMLCh* name, const XMLCh* value) {
        if (spareNodes_.empty()) {
            map.insert_or_assign(ToString(name), ToString(value));
            return;
        }
        AttributeMap::node_type node = std::move(spareNodes_.back());
        spareNodes_.pop_back();
        Assign(node.key(), name);
        Assign(node.mapped(), value);
        auto result = map.insert(std::move(node));
        if (result.inserted) return;
        result.position->second.swap(result.node.mapped());
        spareNodes_.push_back(std::move(result.node));
    }

    static constexpr size_t kMaps = 16;
    std::array<AttributeMap, kMaps> maps_;
    size_t current_ = 0;  // the map of the last start tag
    std::vector<AttributeMap::node_type> spareNodes_;
    std::vector<String> openNames_;  // the local names of the open elements, outermost first
    size_t depth_ = 0;
    String uri_;
    String localName_;
    String qName_;
    String text_;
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
