#include "tests/support/plugin_library.h"

#include <dlfcn.h>

#include <stdexcept>

namespace vspl::test {

std::string PlugInLibrary::Path() { return std::string(VMTX_BIN_DIR) + "/VmtxNative.vspl"; }

PlugInLibrary::PlugInLibrary() : handle_(dlopen(Path().c_str(), RTLD_NOW | RTLD_LOCAL)) {
    if (!handle_) throw std::runtime_error(dlerror());
    entry_ = reinterpret_cast<int32_t (*)(int32_t, void*)>(dlsym(handle_, "SessionInterface"));
    if (!entry_) throw std::runtime_error("SessionInterface not found");
}

PlugInLibrary::~PlugInLibrary() { dlclose(handle_); }

}  // namespace vspl::test
