// A DAWproject archive read into the in-memory host's session: the
// archive's entries checked, project.xml and metadata.xml validated against
// their schemas, the tracks, channels, devices, sends, clips and automation
// rebuilt as session objects.
#pragma once

#include <string>

#include "tools/conversion_report.h"

namespace vspl::sim {
class Session;
}

namespace vspl::tool {

struct DawProjectSource {
    std::string schemaFolder;   // Project.xsd and MetaData.xsd; without them the documents are not validated
    std::string extractFolder;  // where media held in the archive are written; empty: such media are refused
    std::string mediaFolder;    // where those media are once the conversion succeeds, as the session names them
};

// The folder of the DAWproject schemas this build knows of (empty when none).
std::string DefaultDawProjectSchemas();

// Fills the empty `session` from the archive at `path`. False with `error`
// set when the archive is refused; what the session cannot hold, or had to
// be guessed, lands in `report`.
bool ReadDawProject(const std::string& path, const DawProjectSource& source, sim::Session& session,
                    ConversionReport& report, std::string& error);

}  // namespace vspl::tool
