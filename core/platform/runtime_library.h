// Libraries that only some commands need (the music synthesizer, OpenAL, the TIFF and JPEG 2000
// encoders, the session bus) are opened by their Debian soname on first use, so a run that never
// plays, sounds, writes such a picture or notifies does not pay for loading them and the dozens of
// libraries they pull in. A module lists the functions it calls once, in an X-macro, and declares
// their table:
//
//     #define FLUID_FUNCTIONS(X) X(new_fluid_settings) X(delete_fluid_settings)
//     QX_RUNTIME_API(fluid, FLUID_FUNCTIONS, "libfluidsynth.so.3", "the synthesizer")
//     ... if (!fluid_loaded()) return;  fluid.new_fluid_settings();
//
// The library's own header still declares the functions (their types come from it); nothing links
// against the library.
#pragma once
#include <string>

class RuntimeLibrary {
public:
    RuntimeLibrary(const char* soname, const char* purpose) : soname_(soname), purpose_(purpose) {}

    // True once the library is open and every function bound. The first call opens the library
    // and runs bind; a library or function that is missing is reported as a "!" message on this
    // and every later call, so each command that needs it says why it did nothing.
    template <class Bind> bool load(Bind bind) {
        if (state_ == kUntried) state_ = open() && bind(*this) ? kReady : kMissing;
        if (state_ == kMissing) report_missing();
        return state_ == kReady;
    }

    // The address of a function of the open library, or nullptr (the reason kept for the message).
    void* symbol(const char* name);
    template <class F> bool bind(const char* name, F* slot) {
        void* p = symbol(name);
        if (!p) return false;
        *slot = reinterpret_cast<F>(p);  // POSIX: dlsym's object pointer holds a function's address
        return true;
    }

private:
    enum State { kUntried, kReady, kMissing };
    bool open();
    void report_missing() const;

    const char* soname_;
    const char* purpose_;
    void* handle_ = nullptr;
    State state_ = kUntried;
    std::string error_;
};

#define QX_RUNTIME_FUNCTION(f) decltype(&::f) f = nullptr;
#define QX_RUNTIME_BIND(f) library.bind(#f, &this->f) &&
// The table `api` of the functions of LIST, and api_loaded(): true once they are all bound.
#define QX_RUNTIME_API(api, LIST, soname, purpose)                                                    \
    struct api##_functions {                                                                           \
        LIST(QX_RUNTIME_FUNCTION)                                                                      \
        bool bind(RuntimeLibrary& library) { return LIST(QX_RUNTIME_BIND) true; }                      \
    };                                                                                                 \
    static api##_functions api;                                                                        \
    static bool api##_loaded() {                                                                       \
        static RuntimeLibrary library(soname, purpose);                                                \
        return library.load([](RuntimeLibrary& l) { return api.bind(l); });                            \
    }
