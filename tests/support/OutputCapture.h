// Captures what the process writes to standard output and standard error at the
// file-descriptor level, so that output of the C library, of iostreams and of the shared
// library is all seen, in the bytes that reached the descriptors.
#ifndef TARNWICK_TESTS_OUTPUTCAPTURE_H
#define TARNWICK_TESTS_OUTPUTCAPTURE_H

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <stdexcept>
#include <string>

namespace tarnwick::testing {

class DescriptorCapture {
  public:
    explicit DescriptorCapture(int descriptor) : m_descriptor(descriptor) {
        char name[] = "/tmp/tarnwick-capture-XXXXXX";
        m_file = mkstemp(name);
        if (m_file < 0) {
            throw std::runtime_error("cannot create a capture file");
        }
        unlink(name);
        FlushAll();
        m_saved = dup(descriptor);
        dup2(m_file, descriptor);
    }
    DescriptorCapture(const DescriptorCapture&) = delete;
    DescriptorCapture& operator=(const DescriptorCapture&) = delete;
    ~DescriptorCapture() {
        Restore();
        close(m_file);
    }

    // Stops capturing and returns everything written since the capture began.
    std::string Finish() {
        Restore();
        std::string text;
        char buffer[4096];
        lseek(m_file, 0, SEEK_SET);
        ssize_t got;
        while ((got = read(m_file, buffer, sizeof buffer)) > 0) {
            text.append(buffer, static_cast<std::size_t>(got));
        }
        return text;
    }

  private:
    static void FlushAll() {
        std::fflush(stdout);
        std::fflush(stderr);
        std::cout.flush();
        std::cerr.flush();
    }

    void Restore() {
        if (m_saved >= 0) {
            FlushAll();
            dup2(m_saved, m_descriptor);
            close(m_saved);
            m_saved = -1;
        }
    }

    int m_descriptor;
    int m_file = -1;
    int m_saved = -1;
};

// Both streams of one call.
struct CapturedOutput {
    std::string out;
    std::string err;
};

template <class Call>
CapturedOutput Capture(Call&& call) {
    DescriptorCapture err(2);
    DescriptorCapture out(1);
    call();
    CapturedOutput captured;
    captured.out = out.Finish();
    captured.err = err.Finish();
    return captured;
}

}  // namespace tarnwick::testing

#endif
