// The built plug-in, loaded with dlopen (LoadLibraryW on Windows) as the host loads it.
#pragma once

#include <cstdint>
#include <string>

namespace vspl::test {

class PlugInLibrary {
public:
    PlugInLibrary();  // raises when the library or its entry point is missing
    ~PlugInLibrary();
    PlugInLibrary(const PlugInLibrary&) = delete;
    PlugInLibrary& operator=(const PlugInLibrary&) = delete;

    int32_t Call(int32_t selector, void* object) const { return entry_(selector, object); }
    static std::string Path();

private:
    void* handle_;
    int32_t (*entry_)(int32_t, void*);
};

}  // namespace vspl::test
