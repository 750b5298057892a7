/*
 * Brings Xerces up and down and keeps the outcome in one process-wide flag, so that stopping after
 * a failed first start, or stopping twice, never reaches Terminate.
 */
#include "xml/xml_library.h"

#include <iostream>

#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/util/XMLString.hpp>

namespace vspl {
namespace {

// Returns a reference so start and stop can write the flag; nothing here locks it.
bool& StartedMark() {
    static bool started = false;
    return started;
}

}  // namespace

void StartXmlLibrary() {
    using xercesc::XMLPlatformUtils;
    try {
        XMLPlatformUtils::Initialize(xercesc::XMLUni::fgXercescDefaultLocale, nullptr, nullptr, nullptr);
        // Skipped when Initialize throws.
        StartedMark() = true;
    } catch (const xercesc::XMLException& error) {
        // transcode allocates this copy, so it must go back through release.
        char* message = xercesc::XMLString::transcode(error.getMessage());
        std::cout << "Error during initialization of Xerces XML parser! :\n"
                  << "Exception message is: \n"
                  << (message ? message : "") << "\n";
        xercesc::XMLString::release(&message);
    }
}

void StopXmlLibrary() {
    if (StartedMark()) xercesc::XMLPlatformUtils::Terminate();
    StartedMark() = false;
}

bool XmlLibraryStarted() { return StartedMark(); }

}  // namespace vspl
