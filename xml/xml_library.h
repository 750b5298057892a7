// Start-up and shut-down of the XML library, and the mark that the reading
// adapter and the document writer check before they use it.
#pragma once

namespace vspl {

// Starts the library; on failure prints the library's message to standard
// output and leaves the library marked as not started.
void StartXmlLibrary();
void StopXmlLibrary();
bool XmlLibraryStarted();

}  // namespace vspl
