#include "xml/writer.h"

#include <algorithm>
#include <atomic>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include <boost/thread/lock_guard.hpp>
#include <xercesc/util/XMLChar.hpp>

#include "xml/emitter.h"
#include "xml/file_save.h"
#include "xml/writer_testing.h"
#include "xml/xml_library.h"

namespace vspl {
namespace {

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

namespace {

[[noreturn]] void RefuseNode() { throw std::runtime_error("DOMException"); }

}  // namespace

struct SessionXMLWriter::State {
    String path;
    bool created = false;
    bool rootClosed = false;  // the cursor is on the document node, which takes no second root
    AttributeMap rootAttributes;
    XmlEmitter emitter;

    // XML 1.0 cannot hold C0 controls other than tab, line feed and carriage
    // return; XML 1.1 holds them as character references.
    void NoteText(const String& text) {
        if (std::any_of(text.begin(), text.end(), NeedsXml11)) emitter.UseXml11();
    }
    // After the root only white space can stand, by the rules of the
    // document's version (1.1 counts its line ends U+0085 and U+2028), and
    // it is written as it stands.
    void AddText(std::u16string_view text) {
        if (!rootClosed) return emitter.Text(text);
        const bool blank = emitter.IsXml11() ? xercesc::XMLChar1_1::isAllSpaces(text.data(), text.size())
                                             : xercesc::XMLChar1_0::isAllSpaces(text.data(), text.size());
        if (text.empty() || !blank) RefuseNode();
        emitter.Text(text, false);
    }
    // Names are checked by the rules of the document's version at the time.
    bool IsName(const String& name) const {
        return emitter.IsXml11() ? xercesc::XMLChar1_1::isValidName(name.c_str()) : xercesc::XMLChar1_0::isValidName(name.c_str());
    }
};

namespace {

// A text holding U+0000 would be cut short there.
bool HoldsNul(const String& text) { return text.find(u'\0') != String::npos; }

bool AnyHoldsNul(const AttributeMap& attributes) {
    return std::any_of(attributes.begin(), attributes.end(), [](const auto& entry) { return HoldsNul(entry.second); });
}

// A name ends at U+0000, as the names of the XML library do.
std::u16string_view UpToNul(const String& name) { return std::u16string_view(name.c_str()); }

}  // namespace

SessionXMLWriter::SessionXMLWriter(String path) : state_(std::make_unique<State>()) {
    state_->path = std::move(path);
}

SessionXMLWriter::~SessionXMLWriter() {
    boost::lock_guard<boost::recursive_mutex> lock(mutex_);
    state_.reset();
}

// The root's name is a name without a colon: a prefix would ask for a
// namespace, which the document does not declare.
bool SessionXMLWriter::CreateDocument(const String& rootName) {
    boost::lock_guard<boost::recursive_mutex> lock(mutex_);
    if (!XmlLibraryStarted() || state_->created) return false;
    if (!xercesc::XMLChar1_0::isValidName(rootName.c_str()) || UpToNul(rootName).find(u':') != std::u16string_view::npos) {
        return false;
    }
    state_->emitter.BeginDocument(UpToNul(rootName));
    state_->created = true;
    return true;
}

// Attributes join those the root has, a name already there taking the new
// value; they are written sorted by name all the same.
bool SessionXMLWriter::SetRootAttributes(const AttributeMap& attributes) {
    boost::lock_guard<boost::recursive_mutex> lock(mutex_);
    if (InjectedFailure()) return false;
    if (!state_->created || AnyHoldsNul(attributes)) return false;
    bool refused = false;
    for (const auto& [name, value] : attributes) {
        state_->NoteText(value);
        if (!state_->IsName(name)) {
            refused = true;
            break;
        }
        state_->rootAttributes[String(UpToNul(name))] = value;
    }
    state_->emitter.SetRootAttributes(state_->rootAttributes);
    if (refused) RefuseNode();
    return true;
}

bool SessionXMLWriter::StartElement(const String& name, const AttributeMap& attributes) {
    boost::lock_guard<boost::recursive_mutex> lock(mutex_);
    if (InjectedFailure()) return false;
    if (!state_->created || AnyHoldsNul(attributes)) return false;
    if (!state_->IsName(name)) RefuseNode();
    for (const auto& [attribute, value] : attributes) {
        state_->NoteText(value);
        if (!state_->IsName(attribute)) RefuseNode();
    }
    if (state_->rootClosed) RefuseNode();
    state_->emitter.StartElement(UpToNul(name), attributes);
    return true;
}

bool SessionXMLWriter::AddText(const String& text) {
    boost::lock_guard<boost::recursive_mutex> lock(mutex_);
    if (InjectedFailure()) return false;
    if (!state_->created || HoldsNul(text)) return false;
    if (HasControlCharacter(text)) state_->emitter.UseXml11();
    state_->AddText(text);
    return true;
}

// Neither a carriage return (read back as a line feed), "]]>" (which would
// end the section) nor a character that needs a reference can stand in a
// character-data section. So the section is split: "]]>" across two
// sections, and each of those characters into a text of its own between
// them. The reader joins the pieces.
bool SessionXMLWriter::AddCData(const String& text) {
    boost::lock_guard<boost::recursive_mutex> lock(mutex_);
    if (InjectedFailure()) return false;
    if (!state_->created) return false;
    if (!CanCarryInCData(text)) return false;
    state_->NoteText(text);
    XmlEmitter& emitter = state_->emitter;
    const std::u16string_view view(text);
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
        const bool alone = i < text.size() && (text[i] == u'\r' || NeedsReference(text[i]));
        const bool split = view.compare(i, 3, u"]]>") == 0;
        if (i < text.size() && !alone && !split) continue;
        // The section so far ends here; a split keeps "]]" in it.
        const size_t end = split ? i + 2 : i;
        if (end > start || (text.empty() && i == 0)) {
            // After the root no section can stand.
            if (state_->rootClosed) RefuseNode();
            emitter.CData(view.substr(start, end - start));
        }
        start = end;
        if (alone) {
            state_->AddText(view.substr(i, 1));
            start = i + 1;
        }
        if (split) i += 1;
    }
    return true;
}

bool SessionXMLWriter::EndElement() {
    boost::lock_guard<boost::recursive_mutex> lock(mutex_);
    if (InjectedFailure()) return false;
    if (!state_->created) return false;
    if (state_->rootClosed) return true;
    state_->emitter.EndElement();
    state_->rootClosed = state_->emitter.OpenElements() == 0;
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
    if (!state_->created || state_->emitter.HoldsUnwritable()) return false;
    return state_->emitter.Complete([&](const unsigned char* bytes, size_t length) {
        return WriteFileAtomically(state_->path, bytes, length);
    });
}

}  // namespace vspl
