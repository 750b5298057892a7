/*
 * Parses a session document with a schema-validating SAX2 reader and turns what is reported into
 * Finding entries. Validate loads the schema into the reader's cache, gathers the declared names
 * if asked, then parses the document with one Collector as content handler, error handler and
 * entity resolver. The Collector appends the validator's reports as they come and, at each start
 * tag, can add warnings about names and reword reports of refused values, which depends on those
 * reports arriving before the tag's startElement call. ValidateAgainstSchema starts and stops the
 * library around this and turns its exceptions into findings.
 */
#include "tools/schema_validation.h"

#include <xercesc/framework/LocalFileInputSource.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/framework/XMLGrammarPool.hpp>
#include <xercesc/sax/EntityResolver.hpp>
#include <xercesc/sax/Locator.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/sax2/Attributes.hpp>
#include <xercesc/sax2/DefaultHandler.hpp>
#include <xercesc/sax2/SAX2XMLReader.hpp>
#include <xercesc/sax2/XMLReaderFactory.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/TransService.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/util/XMLString.hpp>
#include <xercesc/validators/common/Grammar.hpp>
#include <xercesc/validators/datatype/DatatypeValidator.hpp>
#include <xercesc/validators/datatype/UnionDatatypeValidator.hpp>
#include <xercesc/validators/schema/SchemaAttDef.hpp>
#include <xercesc/validators/schema/SchemaElementDecl.hpp>
#include <xercesc/validators/schema/SchemaGrammar.hpp>

#include <algorithm>
#include <charconv>
#include <map>
#include <memory>
#include <optional>
#include <string_view>

#include "host/qelcore.h"
#include "hostsim/journal.h"

namespace vspl::tool {
namespace {

using namespace xercesc;

std::string Utf8(const XMLCh* text) {
    if (!text) return {};
    TranscodeToStr utf8(text, "UTF-8");
    return reinterpret_cast<const char*>(utf8.str());
}

std::u16string Utf16(const std::string& text) {
    TranscodeFromStr utf16(reinterpret_cast<const XMLByte*>(text.data()), text.size(), "UTF-8");
    return std::u16string(utf16.str(), utf16.str() + XMLString::stringLen(utf16.str()));
}

// The full path of a file to open: Xerces takes a path without a drive as
// relative to the working folder on Windows.
std::u16string OpenablePath(const std::string& path) {
    return qelcore::filesupport::File(Utf16(path)).FullPath();
}

// The elements the schema declares, each with its attributes and their types.
using AttributeTypes = std::map<std::u16string, const DatatypeValidator*, std::less<>>;
using DeclaredElements = std::map<std::u16string, AttributeTypes, std::less<>>;

// Elements of the same local name share one entry, and emplace keeps the type met first for an
// attribute they both have. The validators are borrowed from the grammar, so the result is usable
// just as long as the reader that caches it. A validator may be null, which CheckNames tests
// before use.
DeclaredElements Declarations(SchemaGrammar& grammar) {
    DeclaredElements elements;
    RefHash3KeysIdPoolEnumerator<SchemaElementDecl> declarations = grammar.getElemEnumerator();
    while (declarations.hasMoreElements()) {
        SchemaElementDecl& element = declarations.nextElement();
        AttributeTypes& attributes = elements[element.getBaseName()];
        XMLAttDefList& list = element.getAttDefList();
        for (XMLSize_t i = 0; i < list.getAttDefCount(); ++i) {
            const auto& attribute = static_cast<const SchemaAttDef&>(list.getAttDef(i));
            attributes.emplace(attribute.getAttName()->getLocalPart(), attribute.getDatatypeValidator());
        }
    }
    return elements;
}

// Folds ASCII letters only; other characters compare as they are.
std::u16string Lower(std::u16string_view text) {
    std::u16string lower(text);
    for (char16_t& c : lower) {
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    }
    return lower;
}

// Edits (insertions, deletions, changes, swaps of neighbours) from one name
// to the other, case aside.
size_t Distance(std::u16string_view from, std::u16string_view to) {
    const std::u16string a = Lower(from);
    const std::u16string b = Lower(to);
    // d[i][j] is the distance between the first i characters of a and the first j of b, so row 0
    // and column 0 are plain insertions and deletions.
    std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
    for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        for (size_t j = 1; j <= b.size(); ++j) {
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
            // Two swapped neighbours count as one edit on top of the prefixes before both: "tarck"
            // to "track" is 1, where plain changes would make it 2.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    }
    return d[a.size()][b.size()];
}

// The declared name nearest to `name`, when it is close enough to be meant.
template <class Names>
std::string Nearest(std::u16string_view name, const Names& names) {
    const std::u16string* best = nullptr;
    // The limit grows with the name from one edit to three, and the + 1 lets the less-than test
    // below accept the limit itself. A 5-letter name allows max(1, min(3, 1)) = 1 edit, a 9-letter
    // name 3. On equal distances the first name in map order stays.
    size_t bestDistance = std::max<size_t>(1, std::min<size_t>(3, name.size() / 3)) + 1;
    for (const auto& [candidate, ignored] : names) {
        const size_t distance = Distance(name, candidate);
        if (distance < bestDistance) {
            best = &candidate;
            bestDistance = distance;
        }
    }
    return best ? " (did you mean " + qelcore::utility::UTF16to8(*best) + "?)" : std::string();
}

// Attributes the reader reads but passes to no one.
struct UnusedAttribute {
    std::u16string_view element;
    std::u16string_view attribute;
    const char* why;
};
constexpr UnusedAttribute kUnusedAttributes[] = {
    {u"videoClip", u"looped", "a video clip does not loop"},
    {u"videoClip", u"crossFadeHeadClipID", "a video clip has no cross-fades"},
    {u"videoClip", u"crossFadeTailClipID", "a video clip has no cross-fades"},
    {u"videoClip", u"clipAutoCrossfade", "a video clip has no cross-fades"},
};

bool IsClip(std::u16string_view element) {
    return element == u"audioClip" || element == u"clip" || element == u"videoClip";
}

// Gives `absent` when the attribute is missing and nullopt when its text is not entirely a 64-bit
// number: from_chars stops in "12x" after 12, which the end check turns down, and it takes no
// leading space or plus sign.
std::optional<int64_t> Integer(const Attributes& attributes, const char16_t* name, int64_t absent) {
    const XMLCh* value = attributes.getValue(name);
    if (!value) return absent;
    const std::string text = Utf8(value);
    int64_t number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return number;
}

// What a simple type takes, in words.
std::string Accepted(const DatatypeValidator& type) {
    static constexpr std::pair<std::u16string_view, const char*> kNamed[] = {
        {u"int32", "a whole number from -2147483648 to 4294967295"},
        {u"uint32", "a whole number from 0 to 4294967295"},
        {u"int64", "a whole number"},
        {u"real", "a decimal number"},
        {u"base64", "Base64 text"},
    };
    if (type.getType() == DatatypeValidator::Union) {
        std::string words;
        const RefVectorOf<DatatypeValidator>* members =
            static_cast<const UnionDatatypeValidator&>(type).getMemberTypeValidators();
        for (XMLSize_t i = 0; members && i < members->size(); ++i)
            words += (i ? " or " : "") + Accepted(*members->elementAt(i));
        return words;
    }
    // An enumeration lists its values, with a comma between them and " or " before the last: three
    // values read as "a, b or c".
    if (const RefArrayVectorOf<XMLCh>* words = type.getEnumString()) {
        std::string text;
        for (XMLSize_t i = 0; i < words->size(); ++i)
            text += (i == 0 ? "" : i + 1 == words->size() ? " or " : ", ") + Utf8(words->elementAt(i));
        return text;
    }
    // Goes from the type up through its bases, so a restriction of a named type is described by
    // its nearest ancestor in the table.
    for (const DatatypeValidator* named = &type; named; named = named->getBaseValidator()) {
        const std::u16string_view name = named->getTypeLocalName() ? named->getTypeLocalName() : u"";
        for (const auto& [typeName, words] : kNamed) {
            if (name == typeName) return words;
        }
    }
    return "a value of type " + Utf8(type.getTypeLocalName());
}

// validate reports a bad value by throwing and is not a const method, hence the catch as the
// answer and the cast.
bool Refuses(const DatatypeValidator& type, const XMLCh* value) {
    try {
        const_cast<DatatypeValidator&>(type).validate(value, nullptr, XMLPlatformUtils::fgMemoryManager);
        return false;
    } catch (const XMLException&) {
        return true;
    }
}

// Collects the validator's reports; also refuses a root other than the
// expected one
// (the schema declares every known element globally, so it cannot) and
// every external entity, so that a document reads no other file. With the
// declarations, it checks each element's names and values as well.
class Collector final : public DefaultHandler {
public:
    // `findings` may already hold entries from before; reported_ starts after them, so that
    // NameRefusedValue does not reword those.
    Collector(std::vector<Finding>& findings, std::string file, std::string_view root,
              const DeclaredElements* declared = nullptr)
        : findings_(findings), file_(std::move(file)), root_(root), declared_(declared), reported_(findings.size()) {}

    void setDocumentLocator(const Locator* const locator) override { locator_ = locator; }

    // By the time this runs, the validator has already reported on the tag's attributes, so the
    // findings from reported_ on belong to this tag. CheckNames needs them, which is why reported_
    // moves to the end after it and not before.
    void startElement(const XMLCh* const uri, const XMLCh* const localName, const XMLCh* const,
                      const Attributes& attributes) override {
        if (!rootSeen_) {
            rootSeen_ = true;
            if (Utf8(localName) != root_)
                Add(Placed("the root element is '" + Utf8(localName) + "', not '" + std::string(root_) + "'",
                           "root-element"));
        }
        if (declared_) CheckNames(uri, localName, attributes);
        reported_ = findings_.size();
    }
    // Reports made between start tags, such as one on missing children, must not be taken for
    // reports on the next start tag, so the mark moves here and in characters too.
    void endElement(const XMLCh* const, const XMLCh* const, const XMLCh* const) override {
        reported_ = findings_.size();
    }
    void characters(const XMLCh* const, const XMLSize_t) override { reported_ = findings_.size(); }

    // The entity is reported and read as empty text.
    InputSource* resolveEntity(const XMLCh* const, const XMLCh* const systemId) override {
        // Placed defaults to Error, so one external entity is enough to make the document invalid.
        Add(Placed("the document refers to the external entity '" + Utf8(systemId) + "', which is not read",
                   "external-entity"));
        // The reader takes ownership of the source but, with the false, not of the buffer, which
        // is static so that it is still there when the source is read.
        static const XMLByte nothing[] = {0};
        return new MemBufInputSource(nothing, 0, systemId, false);
    }

    void warning(const SAXParseException& error) override { Add(Report(Finding::Severity::Warning, error, "schema")); }
    void error(const SAXParseException& error) override { Add(Report(Finding::Severity::Error, error, "schema")); }
    void fatalError(const SAXParseException& error) override {
        Add(Report(Finding::Severity::Error, error, kNotWellFormed));
    }

    bool failed() const { return failed_; }

private:
    void CheckNames(const XMLCh* uri, const XMLCh* localName, const Attributes& attributes) {
        // Names in a namespace are extensions, not misspellings.
        if (uri && *uri) return;
        const std::u16string_view element(localName);
        const auto found = declared_->find(element);
        // Without a declaration there are no attribute types to compare with, so the tag's
        // attributes are not looked at. Elements inside it still get their own startElement call
        // and are checked by their own names.
        if (found == declared_->end()) {
            Add(Placed("element " + Utf8(localName) + " is not one the reader knows; it is skipped with all it holds" +
                           Nearest(element, *declared_),
                       kUnknownElement, Finding::Severity::Warning));
            return;
        }
        for (XMLSize_t i = 0; i < attributes.getLength(); ++i) {
            const XMLCh* attributeUri = attributes.getURI(i);
            const std::u16string_view name(attributes.getLocalName(i));
            if ((attributeUri && *attributeUri) || std::u16string_view(attributes.getQName(i)).starts_with(u"xmlns"))
                continue;
            const auto type = found->second.find(name);
            const std::string where = Utf8(localName) + " attribute " + Utf8(name.data());
            if (type == found->second.end()) {
                Add(Placed(where + " is not one the reader knows; it is ignored" + Nearest(name, found->second),
                           kUnknownAttribute, Finding::Severity::Warning));
                continue;
            }
            for (const UnusedAttribute& unused : kUnusedAttributes) {
                if (unused.element == element && unused.attribute == name)
                    Add(Placed(where + " is read but not used: " + unused.why, kUnusedAttribute,
                               Finding::Severity::Warning));
            }
            // The value is tested a second time here because this is where the attribute is known;
            // the validator's report is then looked up to be reworded.
            if (type->second && Refuses(*type->second, attributes.getValue(i)))
                NameRefusedValue(where, attributes.getValue(i), *type->second);
        }
        if (IsClip(element)) CheckClipEnd(element, attributes);
    }

    // The schema's report of a refused value, found by the value it quotes,
    // names the attribute and what it takes.
    void NameRefusedValue(const std::string& where, const XMLCh* value, const DatatypeValidator& type) {
        const std::string quoted = "'" + Utf8(value) + "'";
        // Changing the code from "schema" also marks a report as taken. When two attributes of a
        // tag are refused for the same value, the first takes the first report that quotes it and
        // the second the next one. If no report quotes the value, nothing is added or changed.
        for (size_t i = reported_; i < findings_.size(); ++i) {
            Finding& finding = findings_[i];
            if (finding.code != "schema" || finding.message.find(quoted) == std::string::npos) continue;
            finding.message = where + "=" + sim::journal::Quote(std::u16string_view(value)) + ": it takes " +
                              Accepted(type);
            finding.code = "bad-value";
            return;
        }
    }

    // The end of a clip follows from its start and source range; an end
    // point that says otherwise was meant to change something it cannot.
    void CheckClipEnd(std::u16string_view element, const Attributes& attributes) {
        if (!attributes.getValue(u"endPoint")) return;
        const auto end = Integer(attributes, u"endPoint", 0);
        const auto start = Integer(attributes, u"startPoint", 0);
        const auto in = Integer(attributes, u"sourceInPoint", 0);
        const auto out = Integer(attributes, u"sourceOutPoint", 0);
        // With startPoint 100, sourceInPoint 20 and sourceOutPoint 70 the clip ends at 100 + (70 -
        // 20) = 150: an endPoint of 150 passes, and 160 gets a warning that names 150. Points left
        // out count as 0, and one that is not a whole number ends the check without a finding.
        if (!end || !start || !in || !out || *end == *start + (*out - *in)) return;
        Add(Placed(qelcore::utility::UTF16to8(std::u16string(element)) + " attribute endPoint is read but not used: " +
                       "the clip ends at " + std::to_string(*start + (*out - *in)) +
                       " (startPoint + sourceOutPoint - sourceInPoint), not " + std::to_string(*end),
                   kUnusedAttribute, Finding::Severity::Warning));
    }

    Finding Placed(std::string message, std::string code,
                   Finding::Severity severity = Finding::Severity::Error) const {
        Finding finding{severity, file_, 0, 0, std::move(message), std::move(code), {}};
        // Findings made here have no exception to take a place from, so they use the reader's
        // current position; without a locator, line and column stay 0.
        if (locator_) {
            finding.line = locator_->getLineNumber();
            finding.column = locator_->getColumnNumber();
        }
        return finding;
    }
    Finding Report(Finding::Severity severity, const SAXParseException& error, std::string code) const {
        return {severity, file_, error.getLineNumber(), error.getColumnNumber(), Utf8(error.getMessage()),
                std::move(code), {}};
    }
    // Warnings leave failed_ alone, so a name the reader does not know does not make the document
    // invalid by itself.
    void Add(Finding finding) {
        if (finding.severity == Finding::Severity::Error) failed_ = true;
        findings_.push_back(std::move(finding));
    }

    std::vector<Finding>& findings_;
    std::string file_;
    std::string_view root_;
    const DeclaredElements* declared_;
    size_t reported_;  // the findings before the current start tag
    const Locator* locator_ = nullptr;
    bool rootSeen_ = false;
    bool failed_ = false;
};

bool Validate(const std::string& documentPath, const std::string& schemaPath, std::vector<Finding>& findings,
              const Validation& validation) {
    const std::unique_ptr<SAX2XMLReader> reader(XMLReaderFactory::createXMLReader());
    reader->setFeature(XMLUni::fgSAX2CoreNameSpaces, true);
    reader->setFeature(XMLUni::fgSAX2CoreValidation, true);
    reader->setFeature(XMLUni::fgXercesDynamic, false);
    reader->setFeature(XMLUni::fgXercesSchema, true);
    reader->setFeature(XMLUni::fgXercesSchemaFullChecking, true);
    // Only the given schema counts: no location hints, no DTD validation.
    reader->setFeature(XMLUni::fgXercesLoadSchema, false);
    // The document is checked against the grammar that loadGrammar caches below. Its own location
    // hints are not followed, so without this the parse would have no declarations to go by.
    reader->setFeature(XMLUni::fgXercesUseCachedGrammarInParse, true);
    reader->setFeature(XMLUni::fgXercesSkipDTDValidation, true);
    reader->setFeature(XMLUni::fgXercesLoadExternalDTD, false);
    // Keeps the reader from opening an entity on its own when a resolver returns null.
    reader->setFeature(XMLUni::fgXercesDisableDefaultEntityResolution, true);
    // Limits how far entities may expand. The reader is given just the address, so the object has
    // to stay alive until the parse is done.
    SecurityManager security;
    reader->setProperty(XMLUni::fgXercesSecurityManager, &security);

    DeclaredElements declared;
    {
        // This collector serves the schema alone and puts the schema's path in its findings. It
        // ends with the block, so the reader must get another error handler before it parses the
        // document.
        Collector schemaErrors(findings, schemaPath, validation.root);
        reader->setErrorHandler(&schemaErrors);
        const std::u16string schema = OpenablePath(schemaPath);
        const LocalFileInputSource source(schema.c_str());
        Grammar* grammar = reader->loadGrammar(source, Grammar::SchemaGrammarType, true);
        if (!grammar || schemaErrors.failed()) {
            // Covers a load that gives no grammar and reports no error, so that the false result
            // does not come back unexplained.
            if (!schemaErrors.failed())
                findings.push_back({Finding::Severity::Error, schemaPath, 0, 0, "the schema cannot be read", "schema", {}});
            return false;
        }
        // loadGrammar was asked for SchemaGrammarType, which makes the cast valid. `declared`
        // holds pointers into the grammar and the collector a pointer to `declared`, so they are
        // declared in that order after the reader and destroyed before it.
        if (validation.names) declared = Declarations(static_cast<SchemaGrammar&>(*grammar));
    }

    Collector collector(findings, documentPath, validation.root, validation.names ? &declared : nullptr);
    reader->setContentHandler(&collector);
    reader->setErrorHandler(&collector);
    reader->setEntityResolver(&collector);
    const std::u16string document = OpenablePath(documentPath);
    reader->parse(LocalFileInputSource(document.c_str()));
    return !collector.failed();
}

}  // namespace

bool ValidateAgainstSchema(const std::string& documentPath, const std::string& schemaPath,
                           std::vector<Finding>& findings, const Validation& validation) {
    // Validate is a function of its own, so its reader, grammar and input sources are gone before
    // Terminate; destroying them later would use a library that has been shut down. Caught
    // exceptions also end with their handlers, before it, and their text has been copied as UTF-8
    // by then.
    XMLPlatformUtils::Initialize();
    bool valid = false;
    try {
        valid = Validate(documentPath, schemaPath, findings, validation);
    } catch (const XMLException& error) {
        findings.push_back({Finding::Severity::Error, documentPath, 0, 0, Utf8(error.getMessage()), "schema", {}});
    } catch (const SAXException& error) {
        findings.push_back({Finding::Severity::Error, documentPath, 0, 0, Utf8(error.getMessage()), "schema", {}});
    }
    XMLPlatformUtils::Terminate();
    return valid;
}

}  // namespace vspl::tool
