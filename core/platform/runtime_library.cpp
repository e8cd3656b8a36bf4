// Opening the libraries of a few commands on first use (see the header).
#include "core/platform/runtime_library.h"

#include <dlfcn.h>

#include "core/output.h"

bool RuntimeLibrary::open() {
    // RTLD_LOCAL: the library's symbols serve our table alone and cannot shadow anything loaded
    // later; RTLD_NOW: a library that cannot resolve its own dependencies fails here, with a
    // message, rather than in the middle of a command.
    handle_ = dlopen(soname_, RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        const char* e = dlerror();
        error_ = e ? e : "not found";
    }
    return handle_ != nullptr;
}

void* RuntimeLibrary::symbol(const char* name) {
    dlerror();
    void* p = handle_ ? dlsym(handle_, name) : nullptr;
    if (!p) error_ = std::string("no function ") + name + " in " + soname_;
    return p;
}

void RuntimeLibrary::report_missing() const {
    report_format("!%s needs %s, which can't be loaded (%s)", purpose_, soname_, error_.c_str());
}
