// A session held by the in-memory host written as a DAWproject archive's
// entries: project.xml, metadata.xml and the plug-in state files.
#pragma once

#include <string>
#include <vector>

#include "tools/conversion_report.h"
#include "tools/zip_archive.h"

namespace vspl::sim {
class Session;
}

namespace vspl::tool {

// Relative media paths are looked up from `mediaFolder` to read the files'
// formats. What the project cannot hold, and what had to be guessed, lands
// in `report`.
std::vector<ZipEntry> WriteDawProject(const sim::Session& session, const std::string& mediaFolder,
                                      ConversionReport& report);

}  // namespace vspl::tool
