#include "serializer/impl.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "host/plugin_host.h"
#include "xml/reader.h"

namespace vspl {
namespace {

// The elements whose end handlers read their text. Nothing inside them has a
// row: all their text is theirs.
bool KeepsText(State state) {
    return state == State::NameText || state == State::PresetChunkData || state == State::XmpMetadata ||
           state == State::Property;
}

}  // namespace

Serializer::Serializer() : impl_(std::make_unique<Impl>()) {}
Serializer::~Serializer() = default;

bool Serializer::Read(const String& path, HostPtr<HostSession> session) {
    return impl_->Read(path, std::move(session));
}

bool Serializer::Write(const String& path, HostPtr<HostSessionSource> source) {
    return impl_->Write(path, std::move(source));
}

Serializer::Impl::Impl() : table_(BuildElementTable(context_)) { startDocument(); }

Serializer::Impl::~Impl() = default;

bool Serializer::Impl::Read(const String& path, HostPtr<HostSession> session) {
    context_.filePath = path;
    context_.session = std::move(session);
    context_.area = AreaState();
    context_.StartProgress();

    bool result = false;
    if (!path.empty()) {
        SessionXMLReader reader(this, this);
        reader_ = &reader;
        result = reader.parse(path) && rootSeen_ && !documentBroken_;
        reader_ = nullptr;
    }
    // Nothing of the host is held between calls: the host may end the
    // session as soon as the import returns.
    context_.area = AreaState();
    context_.session.Reset();
    return result;
}

void Serializer::Impl::startDocument() {
    rootSeen_ = false;
    documentBroken_ = false;
    stack_.assign(1, {State::Outside, nullptr});
    skipDepth_ = 0;
    textDepth_ = 0;
    context_.ResetProgress();
}

void Serializer::Impl::startElement(const String&, const String& localName, const String&,
                                    const AttributeMap& attributes) {
    context_.text.clear();
    if (stack_.size() > kDepthLimit) {
        refuseDocument(u"elements are nested more than " + Widen(std::to_string(kDepthLimit).c_str()) +
                       u" levels deep");
    }
    if (!rootSeen_) {
        if (localName != u"vmtx") throw std::runtime_error("Not a session file.");
        stack_.push_back({State::Root, nullptr});
        rootSeen_ = true;
        return;
    }
    if (skipDepth_ == 0) {
        const State current = stack_.back().state;
        if (!lastRow_ || lastRow_->parent != current || lastRowName_ != localName) {
            lastRow_ = FindRow(table_, localName, current);
            if (lastRow_) lastRowName_ = localName;
        }
        if (const ElementRow* row = lastRow_) {
            stack_.push_back({row->entered, row});
            if (KeepsText(row->entered)) textDepth_ = stack_.size();
            if (row->start) row->start(localName, attributes);
            if (!context_.TakeSkipRequest()) return;
            stack_.back() = {State::Outside, nullptr};
            skipDepth_ = stack_.size() - 1;
            return;
        }
        skipDepth_ = stack_.size();
    }
    stack_.push_back({State::Outside, nullptr});
}

// An element named `vmtx` below the root is an ordinary element without a
// row: it is skipped like any other, and only the root's own end stops here.
void Serializer::Impl::endElement(const String&, const String& localName, const String&) {
    const ElementRow* row = stack_.back().row;
    if (stack_.size() == textDepth_) textDepth_ = 0;
    if (stack_.size() > 1) stack_.pop_back();
    if (skipDepth_ != 0) {
        if (skipDepth_ == stack_.size()) skipDepth_ = 0;  // the element that began the skip has no row
        return;
    }
    if (stack_.size() == 1) return;  // the root
    if (row && row->end) row->end(localName);
}

void Serializer::Impl::characters(const String& text, uint32_t) {
    if (textDepth_ == 0) return;
    if (context_.text.size() + text.size() > kTextLimit)
        refuseDocument(u"an element's text is longer than " + Widen(std::to_string(kTextLimit).c_str()) +
                       u" characters");
    context_.text += text;
}

bool Serializer::Impl::Report(ParseProblemKind kind, uint64_t line, uint64_t column, const String& publicId,
                              const String& systemId, const String& message) {
    const String text = ParseProblemMessage(kind, line, column, publicId, systemId, message);
    HostMessageSink* sink = context_.session ? context_.session->GetMessageSink() : nullptr;
    if (!sink) return false;
    sink->AddMessage(text.c_str());
    return true;
}

void Serializer::Impl::refuseDocument(const String& message) {
    documentBroken_ = true;
    const int64_t line = reader_ ? reader_->getLineNumber() : -1;
    const int64_t column = reader_ ? reader_->getColumnNumber() : -1;
    Report(ParseProblemKind::FatalError, static_cast<uint64_t>(std::max<int64_t>(line, 0)),
           static_cast<uint64_t>(std::max<int64_t>(column, 0)), String(), context_.filePath, message);
    throw std::runtime_error("parsing error.");
}

// An error ends the import at once when the host has heard of it; without a
// sink the library decides how far the scan goes, and the import still fails.
void Serializer::Impl::error(uint64_t line, uint64_t column, const String& publicId, const String& systemId,
                             const String& message) {
    documentBroken_ = true;
    if (Report(ParseProblemKind::Error, line, column, publicId, systemId, message))
        throw std::runtime_error("parsing error.");
}

void Serializer::Impl::fatalError(uint64_t line, uint64_t column, const String& publicId,
                                  const String& systemId, const String& message) {
    documentBroken_ = true;
    if (Report(ParseProblemKind::FatalError, line, column, publicId, systemId, message))
        throw std::runtime_error("parsing error.");
}

void Serializer::Impl::warning(uint64_t line, uint64_t column, const String& publicId, const String& systemId,
                               const String& message) {
    Report(ParseProblemKind::Warning, line, column, publicId, systemId, message);
}

}  // namespace vspl
