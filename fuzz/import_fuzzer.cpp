// The fuzzer's bytes as a session document, imported into the in-memory
// host: no crash, no sanitizer report, and every reference given back.
#include <cstddef>
#include <cstdint>

#include "fuzz/driver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static vspl::fuzz::Driver driver;
    vspl::sim::Session session;
    const int32_t code = driver.Import(session, data, size);
    if (code != 0 && code != -4) vspl::fuzz::Fail("import answered " + std::to_string(code));
    driver.CheckBalanced(session, "the import");
    return 0;
}
