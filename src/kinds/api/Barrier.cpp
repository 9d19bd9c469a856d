/*
 * Keeps each thread's last failure message and classifying state, and finds the model installed
 * beside the library. Fail and NullArgument both record a message and return -1, which
 * TarnwickKindsLastError then reads back on the same thread. CheckIndex and ShippedModel throw
 * instead, so they belong inside Guarded.
 */
#include "kinds/api/Barrier.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>

namespace tarnwick::kinds::api {

namespace {

constexpr const char* kOutOfMemory = "Out of memory";

thread_local std::string t_lastError;
// Set when the last message could not be kept for want of memory.
thread_local bool t_lastErrorLost = false;
thread_local ClassifyState t_state;

}  // namespace

int Fail(const char* message, bool written) noexcept {
    try {
        t_lastError = message;
        t_lastErrorLost = false;
    } catch (...) {
        t_lastErrorLost = true;
    }
    if (!written) {
        std::fprintf(stderr, "%s\n", message);
        std::fflush(stderr);
    }
    return kFailure;
}

int NullArgument() {
    // Short enough to be kept without allocating.
    t_lastError = "Null argument";
    // Without this, an earlier lost message would still be reported as out of memory.
    t_lastErrorLost = false;
    return kFailure;
}

void CheckIndex(int index, std::size_t size, const char* what) {
    if (index < 0 || static_cast<std::size_t>(index) >= size) {
        throw KindsError(std::string("No ") + what + " of index " + std::to_string(index));
    }
}

ClassifyState& ThreadState() {
    return t_state;
}

std::string ShippedModel() {
    Dl_info info;
    // The address of a function of this library makes dladdr report the library's own path, not
    // the host program's.
    if (dladdr(reinterpret_cast<void*>(&TarnwickKindsOpen), &info) == 0 ||
        info.dli_fname == nullptr) {
        throw KindsError("Cannot find the folder of the kinds library");
    }
    std::string library = info.dli_fname;
    const std::size_t slash = library.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : library.substr(0, slash);
    for (const char* relative : {TARNWICK_KINDS_MODEL_FROM_LIBDIR, "../share/tarnwick/kinds"}) {
        const std::string candidate = folder + "/" + relative;
        // A folder counts as a model once its manifest is readable; the first such candidate wins.
        if (access((candidate + "/manifest.tsv").c_str(), R_OK) == 0) {
            return candidate;
        }
    }
    throw KindsError("The shipped kinds model is not installed: no " + folder + "/" +
                     TARNWICK_KINDS_MODEL_FROM_LIBDIR + "/manifest.tsv");
}

}  // namespace tarnwick::kinds::api

// The pointer holds until the thread's next failure. A success does not clear the message, so read
// it only after a -1.
extern "C" const char* TarnwickKindsLastError(void) {
    using namespace tarnwick::kinds::api;
    return t_lastErrorLost ? kOutOfMemory : t_lastError.c_str();
}

extern "C" const char* TarnwickKindsVersion(void) {
    return TARNWICK_KINDS_VERSION;
}
