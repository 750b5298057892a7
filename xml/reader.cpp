#include "xml/reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include <boost/thread/lock_guard.hpp>
#include <xercesc/framework/LocalFileInputSource.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/framework/MemoryManager.hpp>
#include <xercesc/sax/Locator.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/sax2/Attributes.hpp>
#include <xercesc/sax2/DefaultHandler.hpp>
#include <xercesc/sax2/SAX2XMLReader.hpp>
#include <xercesc/sax2/XMLReaderFactory.hpp>
#include <xercesc/util/BinInputStream.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/util/XMLExceptMsgs.hpp>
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

String Decimal(uint64_t number) { return Widen(std::to_string(number).c_str()); }

// The file to parse, opened before anything is asked about it: what is read
// is what was checked, even when the path is swapped meanwhile. Opening does
// not wait for a writer, should the path name a FIFO.
class OpenedFile {
public:
    explicit OpenedFile(const String& path) {
#ifdef _WIN32
        descriptor_ = _wopen(reinterpret_cast<const wchar_t*>(path.c_str()), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
        struct _stat64 status;
        if (descriptor_ < 0 || _fstat64(descriptor_, &status) != 0) return;
        regular_ = (status.st_mode & _S_IFMT) == _S_IFREG;
#else
        descriptor_ = open(qelcore::utility::UTF16to8(path).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        struct stat status;
        if (descriptor_ < 0 || fstat(descriptor_, &status) != 0) return;
        regular_ = S_ISREG(status.st_mode);
#endif
        size_ = static_cast<uint64_t>(status.st_size);
    }
    ~OpenedFile() {
#ifdef _WIN32
        if (descriptor_ >= 0) _close(descriptor_);
#else
        if (descriptor_ >= 0) close(descriptor_);
#endif
    }
    OpenedFile(const OpenedFile&) = delete;
    OpenedFile& operator=(const OpenedFile&) = delete;

    bool Regular() const { return regular_; }
    uint64_t Size() const { return size_; }
    int Descriptor() const { return descriptor_; }

private:
    int descriptor_ = -1;
    bool regular_ = false;
    uint64_t size_ = 0;
};

// Reads the opened file for the library, counting the bytes handed over.
class DescriptorStream : public xercesc::BinInputStream {
public:
    DescriptorStream(int descriptor, uint64_t& consumed) : descriptor_(descriptor), consumed_(consumed) {}

    XMLFilePos curPos() const override { return consumed_; }
    XMLSize_t readBytes(XMLByte* const toFill, const XMLSize_t maxToRead) override {
        const size_t wanted = std::min<size_t>(maxToRead, INT_MAX);
        while (true) {
#ifdef _WIN32
            const int read = _read(descriptor_, toFill, static_cast<unsigned>(wanted));
#else
            const ssize_t read = ::read(descriptor_, toFill, wanted);
#endif
            if (read >= 0) {
                consumed_ += static_cast<uint64_t>(read);
                return static_cast<XMLSize_t>(read);
            }
            if (errno != EINTR) ThrowXML(xercesc::XMLPlatformUtilsException, xercesc::XMLExcepts::File_CouldNotReadFromFile);
        }
    }
    const XMLCh* getContentType() const override { return nullptr; }

private:
    int descriptor_;
    uint64_t& consumed_;
};

// The opened file under its path: the library names it in its messages as
// it names any local file.
class OpenedFileSource : public xercesc::LocalFileInputSource {
public:
    OpenedFileSource(const XMLCh* path, int descriptor, uint64_t& consumed)
        : LocalFileInputSource(path), descriptor_(descriptor), consumed_(&consumed) {}
    xercesc::BinInputStream* makeStream() const override { return new DescriptorStream(descriptor_, *consumed_); }

private:
    int descriptor_;
    uint64_t* consumed_;
};

// The library's allocations for one reader, within two budgets: the bytes
// held, and the allocations made between two events the parse reports (one
// start tag, one declaration): past either an allocation raises the
// library's out-of-memory exception, which ends the parse. The library then
// leaves some of what it held (it gives nothing back on that exception):
// every block still held when the reader is gone is freed with this.
class BudgetedMemory : public xercesc::MemoryManager {
public:
    enum class Exceeded { kNothing, kBytes, kAllocations };

    Exceeded exceeded = Exceeded::kNothing;

    BudgetedMemory() = default;
    ~BudgetedMemory() override {
        while (held_.next != &held_) Free(held_.next);
    }
    BudgetedMemory(const BudgetedMemory&) = delete;
    BudgetedMemory& operator=(const BudgetedMemory&) = delete;

    // Sets the bytes one parse may hold.
    void Start(uint64_t bytes) {
        budget_ = bytes;
        exceeded = Exceeded::kNothing;
        allocationsSinceEvent_ = 0;
    }
    void EventReported() { allocationsSinceEvent_ = 0; }

    xercesc::MemoryManager* getExceptionMemoryManager() override { return xercesc::XMLPlatformUtils::fgMemoryManager; }
    void* allocate(const XMLSize_t size) override {
        if (++allocationsSinceEvent_ > SessionXMLReader::kParserAllocationLimit) Exceed(Exceeded::kAllocations);
        if (size > budget_ || live_ > budget_ - size) Exceed(Exceeded::kBytes);
        void* memory = ::operator new(sizeof(Block) + size, std::nothrow);
        if (!memory) Exceed(Exceeded::kBytes);
        Block* block = new (memory) Block{&held_, held_.next, size};
        held_.next->previous = block;
        held_.next = block;
        live_ += size;
        return block + 1;
    }
    void deallocate(void* const memory) override {
        if (memory) Free(static_cast<Block*>(memory) - 1);
    }

private:
    // Heads each block: the list of the blocks held, and the block's size.
    // Its alignment keeps the memory after it aligned for anything.
    struct alignas(std::max_align_t) Block {
        Block* previous;
        Block* next;
        size_t size;
    };

    void Free(Block* block) {
        block->previous->next = block->next;
        block->next->previous = block->previous;
        live_ -= block->size;
        ::operator delete(block);
    }

    [[noreturn]] void Exceed(Exceeded which) {
        exceeded = which;
        throw xercesc::OutOfMemoryException();
    }

    Block held_{&held_, &held_, 0};  // the list's head, in no block
    uint64_t budget_ = SessionXMLReader::kParserMemoryBase;
    uint64_t live_ = 0;
    uint64_t allocationsSinceEvent_ = 0;
};

}  // namespace

uint64_t SessionXMLReader::ExpansionLimit(uint64_t size) {
    return std::min(kExpansionLimit, kExpansionBase + kExpansionPerByte * size);
}

uint64_t SessionXMLReader::ParserMemoryLimit(uint64_t size) {
    return std::min(kParserMemoryLimit, kParserMemoryBase + kParserMemoryPerByte * size);
}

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
    // Set for each parse: the bytes read from the file so far, and how many
    // characters beyond them the events may hand on.
    const uint64_t* consumed = nullptr;
    uint64_t expansionLimit = 0;
    BudgetedMemory* memory = nullptr;  // told of every event

    void startDocument() override {
        memory->EventReported();
        depth_ = 0;
        delivered_ = 0;
        namespaces_ = 0;
        if (content) content->startDocument();
    }
    void endDocument() override {
        memory->EventReported();
        if (content) content->endDocument();
    }
    // Each declaration of the element whose start tag follows, and at its
    // end tag each again.
    void startPrefixMapping(const XMLCh*, const XMLCh*) override {
        memory->EventReported();
        if (++namespaces_ > SessionXMLReader::kNamespaceLimit)
            Refuse(u"more than " + Decimal(SessionXMLReader::kNamespaceLimit) +
                   u" namespace declarations are in scope at an element");
    }
    void endPrefixMapping(const XMLCh*) override {
        memory->EventReported();
        if (namespaces_ > 0) --namespaces_;
    }
    void startElement(const XMLCh* uri, const XMLCh* localName, const XMLCh* qName,
                      const xercesc::Attributes& attributes) override {
        memory->EventReported();
        if (attributes.getLength() > SessionXMLReader::kAttributeLimit)
            Refuse(u"an element has more than " + Decimal(SessionXMLReader::kAttributeLimit) + u" attributes");
        if (!content) return;
        const AttributeMap& map = MapFor(attributes);
        if (openNames_.size() == depth_) openNames_.emplace_back();
        const String& name = Assign(openNames_[depth_++], localName);
        // Every start tag hands on its namespace whole, however short its
        // prefix.
        uint64_t characters = name.size() + (uri ? std::char_traits<char16_t>::length(uri) : 0);
        for (const auto& [key, value] : map) characters += key.size() + value.size();
        Deliver(characters);
        content->startElement(Uri(uri), name, QName(qName, name), map);
    }
    // An end tag names the element its start tag opened: its local name is
    // still there.
    void endElement(const XMLCh* uri, const XMLCh* localName, const XMLCh* qName) override {
        memory->EventReported();
        if (!content) return;
        const String& name = depth_ > 0 ? openNames_[--depth_] : Assign(localName_, localName);
        content->endElement(Uri(uri), name, QName(qName, name));
    }
    void characters(const XMLCh* chars, const XMLSize_t length) override {
        memory->EventReported();
        if (!content) return;
        Deliver(length);
        text_.assign(chars, length);
        content->characters(text_, static_cast<uint32_t>(length));
    }
    void processingInstruction(const XMLCh* target, const XMLCh* data) override {
        memory->EventReported();
        if (!content) return;
        const String targetText = ToString(target);
        const String dataText = ToString(data);
        Deliver(targetText.size() + dataText.size());
        content->processingInstruction(targetText, dataText);
    }
    void setDocumentLocator(const xercesc::Locator* documentLocator) override { locator = documentLocator; }
    // Declarations are events too: each one allocates what it declares.
    void elementDecl(const XMLCh* const, const XMLCh* const) override { memory->EventReported(); }
    void attributeDecl(const XMLCh* const, const XMLCh* const, const XMLCh* const, const XMLCh* const,
                       const XMLCh* const) override {
        memory->EventReported();
    }
    void internalEntityDecl(const XMLCh* const, const XMLCh* const) override { memory->EventReported(); }
    void externalEntityDecl(const XMLCh* const, const XMLCh* const, const XMLCh* const) override {
        memory->EventReported();
    }
    void notationDecl(const XMLCh* const, const XMLCh* const, const XMLCh* const) override {
        memory->EventReported();
    }
    void unparsedEntityDecl(const XMLCh* const, const XMLCh* const, const XMLCh* const, const XMLCh* const) override {
        memory->EventReported();
    }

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

    // A fatal error at the parse's position, as the library reports its own.
    void ReportFatal(const String& message) {
        if (!errors) return;
        const uint64_t line = locator ? locator->getLineNumber() : 0;
        const uint64_t column = locator ? locator->getColumnNumber() : 0;
        errors->fatalError(line, column, String(), locator ? ToString(locator->getSystemId()) : String(), message);
    }
    // Ends the parse at a bound.
    [[noreturn]] void Refuse(const String& message) {
        ReportFatal(message);
        throw std::runtime_error("parsing error.");
    }

private:
    // Counts characters handed on; past the bytes read and the expansion
    // allowed, entities or attribute defaults have made them.
    void Deliver(uint64_t characters) {
        delivered_ += characters;
        if (delivered_ > *consumed + expansionLimit)
            Refuse(u"entities, attribute defaults and namespace names add more than " + Decimal(expansionLimit) +
                   u" characters to the document");
    }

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
    uint64_t delivered_ = 0;  // characters handed on in this parse
    size_t namespaces_ = 0;   // declarations in scope
};

struct SessionXMLReader::Parser {
    Parser() : reader(xercesc::XMLReaderFactory::createXMLReader(&memory)) {
        reader->setFeature(XMLUni::fgSAX2CoreValidation, false);
        reader->setFeature(XMLUni::fgSAX2CoreNameSpaces, true);
        // Hostile documents: no external DTD, no external entity, no schema
        // a document names, bounded entity expansion.
        reader->setFeature(XMLUni::fgXercesLoadExternalDTD, false);
        reader->setFeature(XMLUni::fgXercesDisableDefaultEntityResolution, true);
        reader->setFeature(XMLUni::fgXercesSchema, false);
        reader->setFeature(XMLUni::fgXercesLoadSchema, false);
        reader->setProperty(XMLUni::fgXercesSecurityManager, &security);
        handler.memory = &memory;
        reader->setContentHandler(&handler);
        reader->setErrorHandler(&handler);
        reader->setEntityResolver(&handler);
        reader->setDeclarationHandler(&handler);
        reader->setDTDHandler(&handler);
    }
    ~Parser() { delete reader; }
    Parser(const Parser&) = delete;
    Parser& operator=(const Parser&) = delete;

    BudgetedMemory memory;  // outlives the reader, and frees what it leaves
    SessionXMLDefaultHandler handler;
    xercesc::SecurityManager security;
    xercesc::SAX2XMLReader* reader;
    uint64_t consumed = 0;  // bytes read from the file by the parse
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
        const OpenedFile file(opened);
        if (!file.Regular()) return false;
        parser_->consumed = 0;
        parser_->handler.consumed = &parser_->consumed;
        parser_->handler.expansionLimit = ExpansionLimit(file.Size());
        const uint64_t memoryLimit = ParserMemoryLimit(file.Size());
        parser_->memory.Start(memoryLimit);
        OpenedFileSource source(opened.c_str(), file.Descriptor(), parser_->consumed);
        try {
            parser_->reader->parse(source);
        } catch (const xercesc::OutOfMemoryException&) {
            try {
                parser_->handler.ReportFatal(
                    parser_->memory.exceeded == BudgetedMemory::Exceeded::kAllocations
                        ? u"one piece of markup takes the XML parser more than " +
                              Decimal(kParserAllocationLimit) + u" allocations"
                        : u"the XML parser needs more than " + Decimal(memoryLimit) +
                              u" bytes of memory for the document");
            } catch (...) {
                // The report's own error: the parse has ended already.
            }
            throw;
        }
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
