#include "tools/schema_validation.h"

#include <xercesc/framework/LocalFileInputSource.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/framework/XMLGrammarPool.hpp>
#include <xercesc/sax/EntityResolver.hpp>
#include <xercesc/sax/Locator.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/sax2/DefaultHandler.hpp>
#include <xercesc/sax2/SAX2XMLReader.hpp>
#include <xercesc/sax2/XMLReaderFactory.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/TransService.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/util/XMLString.hpp>
#include <xercesc/validators/common/Grammar.hpp>

#include <memory>

#include "host/qelcore.h"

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

// Collects the validator's reports; also refuses a root other than the
// expected one (the schema declares every known element globally, so it cannot) and
// every external entity, so that a document reads no other file.
class Collector final : public DefaultHandler {
public:
    Collector(std::vector<Finding>& findings, std::string file, std::string_view root = {})
        : findings_(findings), file_(std::move(file)), root_(root) {}

    void setDocumentLocator(const Locator* const locator) override { locator_ = locator; }

    void startElement(const XMLCh* const, const XMLCh* const localName, const XMLCh* const,
                      const Attributes&) override {
        if (rootSeen_) return;
        rootSeen_ = true;
        if (Utf8(localName) == root_) return;
        Add(Placed("the root element is '" + Utf8(localName) + "', not '" + std::string(root_) + "'"));
    }

    // The entity is reported and read as empty text.
    InputSource* resolveEntity(const XMLCh* const, const XMLCh* const systemId) override {
        Add(Placed("the document refers to the external entity '" + Utf8(systemId) + "', which is not read"));
        static const XMLByte nothing[] = {0};
        return new MemBufInputSource(nothing, 0, systemId, false);
    }

    void warning(const SAXParseException& error) override { Add(Report(Finding::Severity::Warning, error)); }
    void error(const SAXParseException& error) override { Add(Report(Finding::Severity::Error, error)); }
    void fatalError(const SAXParseException& error) override { Add(Report(Finding::Severity::Error, error)); }

    bool failed() const { return failed_; }

private:
    Finding Placed(std::string message) const {
        Finding finding{Finding::Severity::Error, file_, 0, 0, std::move(message)};
        if (locator_) {
            finding.line = locator_->getLineNumber();
            finding.column = locator_->getColumnNumber();
        }
        return finding;
    }
    Finding Report(Finding::Severity severity, const SAXParseException& error) const {
        return {severity, file_, error.getLineNumber(), error.getColumnNumber(), Utf8(error.getMessage())};
    }
    void Add(Finding finding) {
        if (finding.severity == Finding::Severity::Error) failed_ = true;
        findings_.push_back(std::move(finding));
    }

    std::vector<Finding>& findings_;
    std::string file_;
    std::string_view root_;
    const Locator* locator_ = nullptr;
    bool rootSeen_ = false;
    bool failed_ = false;
};

bool Validate(const std::string& documentPath, const std::string& schemaPath, std::vector<Finding>& findings,
              std::string_view root) {
    const std::unique_ptr<SAX2XMLReader> reader(XMLReaderFactory::createXMLReader());
    reader->setFeature(XMLUni::fgSAX2CoreNameSpaces, true);
    reader->setFeature(XMLUni::fgSAX2CoreValidation, true);
    reader->setFeature(XMLUni::fgXercesDynamic, false);
    reader->setFeature(XMLUni::fgXercesSchema, true);
    reader->setFeature(XMLUni::fgXercesSchemaFullChecking, true);
    // Only the given schema counts: no location hints, no DTD validation.
    reader->setFeature(XMLUni::fgXercesLoadSchema, false);
    reader->setFeature(XMLUni::fgXercesUseCachedGrammarInParse, true);
    reader->setFeature(XMLUni::fgXercesSkipDTDValidation, true);
    reader->setFeature(XMLUni::fgXercesLoadExternalDTD, false);
    reader->setFeature(XMLUni::fgXercesDisableDefaultEntityResolution, true);
    SecurityManager security;
    reader->setProperty(XMLUni::fgXercesSecurityManager, &security);

    {
        Collector schemaErrors(findings, schemaPath);
        reader->setErrorHandler(&schemaErrors);
        const std::u16string schema = OpenablePath(schemaPath);
        const LocalFileInputSource source(schema.c_str());
        const Grammar* grammar = reader->loadGrammar(source, Grammar::SchemaGrammarType, true);
        if (!grammar || schemaErrors.failed()) {
            if (!schemaErrors.failed())
                findings.push_back({Finding::Severity::Error, schemaPath, 0, 0, "the schema cannot be read"});
            return false;
        }
    }

    Collector collector(findings, documentPath, root);
    reader->setContentHandler(&collector);
    reader->setErrorHandler(&collector);
    reader->setEntityResolver(&collector);
    const std::u16string document = OpenablePath(documentPath);
    reader->parse(LocalFileInputSource(document.c_str()));
    return !collector.failed();
}

}  // namespace

bool ValidateAgainstSchema(const std::string& documentPath, const std::string& schemaPath,
                           std::vector<Finding>& findings, std::string_view root) {
    XMLPlatformUtils::Initialize();
    bool valid = false;
    try {
        valid = Validate(documentPath, schemaPath, findings, root);
    } catch (const XMLException& error) {
        findings.push_back({Finding::Severity::Error, documentPath, 0, 0, Utf8(error.getMessage())});
    } catch (const SAXException& error) {
        findings.push_back({Finding::Severity::Error, documentPath, 0, 0, Utf8(error.getMessage())});
    }
    XMLPlatformUtils::Terminate();
    return valid;
}

}  // namespace vspl::tool
