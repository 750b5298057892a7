// Every test runs with the XML library started, as the plug-in runs after
// registration.
#include <gtest/gtest.h>

#include "xml/xml_library.h"

namespace {

class XmlLibraryEnvironment : public ::testing::Environment {
public:
    void SetUp() override { vspl::StartXmlLibrary(); }
    void TearDown() override { vspl::StopXmlLibrary(); }
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new XmlLibraryEnvironment);

}  // namespace
