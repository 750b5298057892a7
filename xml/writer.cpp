#include "xml/writer.h"

#include <algorithm>
#include <atomic>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <boost/thread/lock_guard.hpp>
#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/MemBufFormatTarget.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLUni.hpp>

#include "host/qelcore.h"
#include "xml/char_references.h"
#include "xml/file_save.h"
#include "xml/writer_testing.h"
#include "xml/xml_library.h"


namespace vspl {
namespace {

using namespace xercesc;

DOMImplementation* Implementation() { return DOMImplementationRegistry::getDOMImplementation(u"Core"); }

// The fault seam of writer_testing.h; off unless a test turns it on. The
// count is atomic since writers of concurrent exports all count.
struct OperationFault {
    std::optional<uint64_t> failAt;
    std::atomic<uint64_t> count{0};
};

OperationFault& Fault() {
    static OperationFault fault;
    return fault;
}

// Counts one element operation and answers whether it is the one to fail.
bool InjectedFailure() {
    OperationFault& fault = Fault();
    return fault.failAt == fault.count.fetch_add(1, std::memory_order_relaxed);
}

// Releases what it holds unless told to keep it.
template <class T>
struct ReleaseGuard {
    T* object;
    ~ReleaseGuard() {
        if (object) object->release();
    }
};

}  // namespace

// U+FFFE, U+FFFF and unpaired surrogates are no characters of any XML
// version: no section, text or reference can carry them.
bool CanCarryInCData(const String& text) {
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        if (unit == 0 || unit == 0xFFFE || unit == 0xFFFF) return false;
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            if (i + 1 == text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) return false;
            ++i;
        } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
            return false;
        }
    }
    return true;
}

bool HasControlCharacter(const String& text) {
    for (char16_t unit : text) {
        if (unit <= 0x1F || (unit >= 0x7F && unit <= 0x84) || (unit >= 0x86 && unit <= 0x9F)) return true;
    }
    return false;
}

struct SessionXMLWriter::State {
    DOMDocument* document = nullptr;
    DOMNode* current = nullptr;
    String path;

    void UseXml11() { document->setXmlVersion(u"1.1"); }
    bool IsXml11() const {
        const XMLCh* version = document->getXmlVersion();
        return version && XMLString::equals(version, u"1.1");
    }
    // XML 1.0 cannot hold C0 controls other than tab, line feed and carriage
    // return; XML 1.1 holds them as character references.
    void NoteText(const String& text) {
        if (std::any_of(text.begin(), text.end(), NeedsXml11)) UseXml11();
    }
};

namespace {

// The library's strings end at U+0000: a text holding one would be cut short.
bool HoldsNul(const String& text) { return text.find(u'\0') != String::npos; }

bool AnyHoldsNul(const AttributeMap& attributes) {
    return std::any_of(attributes.begin(), attributes.end(), [](const auto& entry) { return HoldsNul(entry.second); });
}

// Puts placeholders into every text and attribute that needs character
// references, and puts the original values back when it dies, so that a
// save leaves the tree as it was.
class PlaceholderScope {
public:
    explicit PlaceholderScope(DOMDocument& document) {
        std::vector<DOMNode*> pending{document.getDocumentElement()};
        while (!pending.empty()) {
            DOMNode* node = pending.back();
            pending.pop_back();
            if (DOMNamedNodeMap* attributes = node->getAttributes()) {
                for (XMLSize_t i = 0; i < attributes->getLength(); ++i) Replace(attributes->item(i));
            }
            for (DOMNode* child = node->getFirstChild(); child; child = child->getNextSibling()) {
                if (child->getNodeType() == DOMNode::ELEMENT_NODE) pending.push_back(child);
                if (child->getNodeType() == DOMNode::TEXT_NODE) Replace(child);
            }
        }
    }
    ~PlaceholderScope() {
        for (auto& [node, original] : originals_) node->setNodeValue(original.c_str());
    }
    PlaceholderScope(const PlaceholderScope&) = delete;
    PlaceholderScope& operator=(const PlaceholderScope&) = delete;

private:
    void Replace(DOMNode* node) {
        const XMLCh* value = node->getNodeValue();
        if (!value) return;
        String original(value);
        if (!HasReferenceNeeds(original)) return;
        node->setNodeValue(WithPlaceholders(original).c_str());
        originals_.emplace_back(node, std::move(original));
    }

    std::vector<std::pair<DOMNode*, String>> originals_;
};

}  // namespace

SessionXMLWriter::SessionXMLWriter(String path) : state_(std::make_unique<State>()) {
    state_->path = std::move(path);
}

SessionXMLWriter::~SessionXMLWriter() {
    boost::lock_guard<boost::recursive_mutex> lock(mutex_);
    if (state_->document) state_->document->release();
}

bool SessionXMLWriter::CreateDocument(const String& rootName) {
    boost::lock_guard<boost::recursive_mutex> lock(mutex_);
    if (!XmlLibraryStarted() || state_->document) return false;
    DOMImplementation* implementation = Implementation();
    if (!implementation) return false;
    try {
        DOMDocumentType* type = implementation->createDocumentType(rootName.c_str(), nullptr, nullptr);
        state_->document =
            implementation->createDocument(nullptr, rootName.c_str(), type, XMLPlatformUtils::fgMemoryManager);
    } catch (const DOMException&) {
        return false;
    }
    if (!state_->document) return false;
    state_->current = state_->document->getDocumentElement();
    return state_->current != nullptr;
}

bool SessionXMLWriter::SetRootAttributes(const AttributeMap& attributes) {
    boost::lock_guard<boost::recursive_mutex> lock(mutex_);
    if (InjectedFailure()) return false;
    if (!state_->document || AnyHoldsNul(attributes)) return false;
    DOMElement* root = state_->document->getDocumentElement();
    for (const auto& [name, value] : attributes) {
        state_->NoteText(value);
        root->setAttribute(name.c_str(), value.c_str());
    }
    return true;
}

bool SessionXMLWriter::StartElement(const String& name, const AttributeMap& attributes) {
    boost::lock_guard<boost::recursive_mutex> lock(mutex_);
    if (InjectedFailure()) return false;
    if (!state_->document || !state_->current || AnyHoldsNul(attributes)) return false;
    ReleaseGuard<DOMElement> element{nullptr};
    try {
        element.object = state_->document->createElement(name.c_str());
        if (!element.object) return false;
        for (const auto& [attribute, value] : attributes) {
            state_->NoteText(value);
            element.object->setAttribute(attribute.c_str(), value.c_str());
        }
        state_->current->appendChild(element.object);
    } catch (const DOMException&) {
        throw std::runtime_error("DOMException");
    }
    state_->current = std::exchange(element.object, nullptr);
    return true;
}

bool SessionXMLWriter::AddText(const String& text) {
    boost::lock_guard<boost::recursive_mutex> lock(mutex_);
    if (InjectedFailure()) return false;
    if (!state_->document || !state_->current || HoldsNul(text)) return false;
    if (HasControlCharacter(text)) state_->UseXml11();
    DOMText* node = state_->document->createTextNode(text.c_str());
    if (!node) return false;
    state_->current->appendChild(node);
    return true;
}

// The library writes a character-data section as it stands, and neither a
// carriage return (read back as a line feed), "]]>" (which would end the
// section) nor a character that needs a reference can stand in one. So the
// section is split: "]]>" across two sections, and each of those characters
// into a text node of its own between them. The reader joins the pieces.
bool SessionXMLWriter::AddCData(const String& text) {
    boost::lock_guard<boost::recursive_mutex> lock(mutex_);
    if (InjectedFailure()) return false;
    if (!state_->document || !state_->current) return false;
    if (!CanCarryInCData(text)) return false;
    state_->NoteText(text);
    const auto append = [&](DOMNode* node) {
        if (!node) return false;
        state_->current->appendChild(node);
        return true;
    };
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
        const bool alone = i < text.size() && (text[i] == u'\r' || NeedsReference(text[i]));
        const bool split = text.compare(i, 3, u"]]>") == 0;
        if (i < text.size() && !alone && !split) continue;
        // The section so far ends here; a split keeps "]]" in it.
        const size_t end = split ? i + 2 : i;
        if (end > start || (text.empty() && i == 0)) {
            if (!append(state_->document->createCDATASection(text.substr(start, end - start).c_str()))) return false;
        }
        start = end;
        if (alone) {
            if (!append(state_->document->createTextNode(text.substr(i, 1).c_str()))) return false;
            start = i + 1;
        }
        if (split) i += 1;
    }
    return true;
}

bool SessionXMLWriter::EndElement() {
    boost::lock_guard<boost::recursive_mutex> lock(mutex_);
    if (InjectedFailure()) return false;
    if (!state_->current) return false;
    if (DOMNode* parent = state_->current->getParentNode()) state_->current = parent;
    return true;
}

namespace testing {

void FailWriterOperation(std::optional<uint64_t> position) {
    Fault().failAt = position;
    Fault().count = 0;
}
uint64_t WriterOperationCount() { return Fault().count; }

}  // namespace testing

bool SessionXMLWriter::Save() {
    boost::lock_guard<boost::recursive_mutex> lock(mutex_);
    if (!state_->document) return false;
    DOMImplementation* implementation = Implementation();
    if (!implementation) return false;
    ReleaseGuard<DOMLSSerializer> serializer{
        static_cast<DOMImplementationLS*>(implementation)->createLSSerializer(XMLPlatformUtils::fgMemoryManager)};
    ReleaseGuard<DOMLSOutput> output{
        static_cast<DOMImplementationLS*>(implementation)->createLSOutput(XMLPlatformUtils::fgMemoryManager)};
    if (!serializer.object || !output.object) return false;

    serializer.object->setNewLine(u"\n");
    DOMConfiguration* configuration = serializer.object->getDomConfig();
    for (const XMLCh* parameter : {XMLUni::fgDOMWRTFormatPrettyPrint, XMLUni::fgDOMWRTBOM, XMLUni::fgDOMXMLDeclaration}) {
        if (configuration->canSetParameter(parameter, true)) configuration->setParameter(parameter, true);
    }
    MemBufFormatTarget buffer(10000);
    output.object->setByteStream(&buffer);
    const bool xml11 = state_->IsXml11();
    {
        std::optional<PlaceholderScope> placeholders;
        if (xml11) placeholders.emplace(*state_->document);
        // A document the library could not write whole is not saved.
        if (!serializer.object->write(state_->document, output.object)) return false;
    }
    if (buffer.getLen() == 0) return false;
    if (!xml11) return WriteFileAtomically(state_->path, buffer.getRawBuffer(), buffer.getLen());
    // Only a 1.1 document holds placeholders to resolve.
    const std::string bytes =
        ResolvePlaceholders(std::string(reinterpret_cast<const char*>(buffer.getRawBuffer()), buffer.getLen()));
    return WriteFileAtomically(state_->path, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

}  // namespace vspl
