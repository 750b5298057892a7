#include "xml/writer.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <random>
#include <stdexcept>

#include <boost/thread/lock_guard.hpp>
#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/MemBufFormatTarget.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLUni.hpp>

#include "host/qelcore.h"
#include "xml/xml_library.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace vspl {
namespace {

using namespace xercesc;

DOMImplementation* Implementation() { return DOMImplementationRegistry::getDOMImplementation(u"Core"); }

// Releases what it holds unless told to keep it.
template <class T>
struct ReleaseGuard {
    T* object;
    ~ReleaseGuard() {
        if (object) object->release();
    }
};

String TemporaryPathBeside(const String& target) {
    std::random_device random;
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, ".%08x.part", static_cast<unsigned>(random()));
    return target + Widen(suffix);
}

std::filesystem::path NativePath(const String& path) {
#ifdef _WIN32
    return std::filesystem::path(std::wstring(path.begin(), path.end()));
#else
    return std::filesystem::path(qelcore::utility::UTF16to8(path));
#endif
}

bool ReplaceFile(const String& from, const String& to) {
#ifdef _WIN32
    return MoveFileExW(NativePath(from).c_str(), NativePath(to).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
#else
    return std::rename(NativePath(from).c_str(), NativePath(to).c_str()) == 0;
#endif
}

void RemoveFile(const String& path) {
    std::error_code ignored;
    std::filesystem::remove(NativePath(path), ignored);
}

// Writes the bytes to a new file beside the target, then moves it over the
// target; on any failure the target is left alone and the new file removed.
bool WriteFileAtomically(const String& target, const XMLByte* bytes, uint32_t length) {
    if (target.empty()) return false;
    const String temporary = TemporaryPathBeside(target);
    try {
        qelcore::filesupport::File file(temporary);
        file.Create(false);
        {
            qelcore::filesupport::OPlatformByteStream stream(file, 1);
            stream.WriteBlock(bytes, length);
        }
    } catch (const qelcore::filesupport::file_exception&) {
        RemoveFile(temporary);
        return false;
    }
    if (ReplaceFile(temporary, target)) return true;
    RemoveFile(temporary);
    return false;
}

}  // namespace

// C0 controls other than tab, line feed and carriage return, the two
// non-characters U+FFFE and U+FFFF, and unpaired surrogates cannot appear in
// a character-data section of any XML version.
bool CanCarryInCData(const String& text) {
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        if (unit < 0x20 && unit != u'\t' && unit != u'\n' && unit != u'\r') return false;
        if (unit == 0xFFFE || unit == 0xFFFF) return false;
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
    // XML 1.1 reads U+0085 and U+2028 as line ends, and refuses C1 control
    // characters in character data: such a document would not read back.
    bool hasLineSeparator = false;
    bool hasC1InCData = false;

    void Note(const String& text) {
        if (text.find_first_of(u"\u0085\u2028") != String::npos) hasLineSeparator = true;
    }
    bool ReadsBackUnchanged() const {
        const XMLCh* version = document->getXmlVersion();
        const bool xml11 = version && XMLString::equals(version, u"1.1");
        return !xml11 || (!hasLineSeparator && !hasC1InCData);
    }
};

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
    if (!state_->document) return false;
    DOMElement* root = state_->document->getDocumentElement();
    for (const auto& [name, value] : attributes) {
        state_->Note(value);
        root->setAttribute(name.c_str(), value.c_str());
    }
    return true;
}

bool SessionXMLWriter::StartElement(const String& name, const AttributeMap& attributes) {
    boost::lock_guard<boost::recursive_mutex> lock(mutex_);
    if (!state_->document || !state_->current) return false;
    ReleaseGuard<DOMElement> element{nullptr};
    try {
        element.object = state_->document->createElement(name.c_str());
        if (!element.object) return false;
        for (const auto& [attribute, value] : attributes) {
            state_->Note(value);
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
    if (!state_->document || !state_->current) return false;
    if (HasControlCharacter(text)) state_->document->setXmlVersion(u"1.1");
    state_->Note(text);
    DOMText* node = state_->document->createTextNode(text.c_str());
    if (!node) return false;
    state_->current->appendChild(node);
    return true;
}

// The library writes a character-data section as it stands, so what XML
// cannot carry there is refused or written around it: a carriage return goes
// into a text node of its own (written as a character reference), and "]]>"
// is split across two sections. The reader joins the pieces again.
bool SessionXMLWriter::AddCData(const String& text) {
    boost::lock_guard<boost::recursive_mutex> lock(mutex_);
    if (!state_->document || !state_->current) return false;
    if (!CanCarryInCData(text)) return false;
    state_->Note(text);
    for (char16_t unit : text) {
        if (unit >= 0x7F && unit <= 0x9F && unit != 0x85) state_->hasC1InCData = true;
    }
    size_t start = 0;
    while (start <= text.size()) {
        const size_t carriageReturn = text.find(u'\r', start);
        const size_t split = text.find(u"]]>", start);
        const size_t end = std::min({carriageReturn, split == String::npos ? split : split + 2, text.size()});
        if (end > start || text.empty()) {
            DOMCDATASection* node = state_->document->createCDATASection(text.substr(start, end - start).c_str());
            if (!node) return false;
            state_->current->appendChild(node);
        }
        if (end == text.size()) break;
        if (end == carriageReturn) {
            state_->current->appendChild(state_->document->createTextNode(u"\r"));
            start = end + 1;
        } else {
            start = end;
        }
    }
    return true;
}

bool SessionXMLWriter::EndElement() {
    boost::lock_guard<boost::recursive_mutex> lock(mutex_);
    if (!state_->current) return false;
    if (DOMNode* parent = state_->current->getParentNode()) state_->current = parent;
    return true;
}

bool SessionXMLWriter::Save() {
    boost::lock_guard<boost::recursive_mutex> lock(mutex_);
    if (!state_->document || !state_->ReadsBackUnchanged()) return false;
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
    // A document the library could not write whole is not saved.
    if (!serializer.object->write(state_->document, output.object)) return false;
    const auto length = static_cast<uint32_t>(buffer.getLen());
    if (length == 0) return false;
    return WriteFileAtomically(state_->path, buffer.getRawBuffer(), length);
}

}  // namespace vspl
