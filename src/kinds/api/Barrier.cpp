#include "kinds/api/Barrier.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>

namespace tarnwick::kinds::api {

namespace {

thread_local std::string t_lastError;
thread_local ClassifyState t_state;

}  // namespace

int Fail(const std::string& message, bool written) {
    t_lastError = message;
    if (!written) {
        std::fprintf(stderr, "%s\n", message.c_str());
        std::fflush(stderr);
    }
    return kFailure;
}

int NullArgument() {
    t_lastError = "Null argument";
    return kFailure;
}

ClassifyState& ThreadState() {
    return t_state;
}

std::string ShippedModel() {
    Dl_info info;
    if (dladdr(reinterpret_cast<void*>(&TarnwickKindsOpen), &info) == 0 ||
        info.dli_fname == nullptr) {
        throw KindsError("Cannot find the folder of the kinds library");
    }
    std::string library = info.dli_fname;
    const std::size_t slash = library.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : library.substr(0, slash);
    for (const char* relative : {TARNWICK_KINDS_MODEL_FROM_LIBDIR, "../share/tarnwick/kinds"}) {
        const std::string candidate = folder + "/" + relative;
        if (access((candidate + "/manifest.tsv").c_str(), R_OK) == 0) {
            return candidate;
        }
    }
    throw KindsError("The shipped kinds model is not installed: no " + folder + "/" +
                     TARNWICK_KINDS_MODEL_FROM_LIBDIR + "/manifest.tsv");
}

}  // namespace tarnwick::kinds::api

extern "C" const char* TarnwickKindsLastError(void) {
    return tarnwick::kinds::api::t_lastError.c_str();
}
