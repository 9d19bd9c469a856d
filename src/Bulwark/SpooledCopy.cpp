/*
 * Keeps a copy of a byte stream in memory, and moves it to an unnamed temporary file when the next
 * block would pass the memory bound. Keep appends blocks in order, and once the file exists they
 * go straight to it. Rewound hands out that file for reading from its start; Clear drops the copy
 * in either form.
 */
#include "Bulwark/SpooledCopy.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

#include "Bulwark/Trap.h"

namespace tarnwick {

namespace {

std::string TemporaryFolder() {
    const char* folder = std::getenv("TMPDIR");
    return folder != nullptr && *folder != '\0' ? folder : "/tmp";
}

// An unnamed file in the folder: it vanishes with its descriptor, whatever ends the run.
// Where the file system cannot make one without a name, the name goes at once. Leaves errno
// set when it cannot make either.
int OpenUnnamedTemporary(const std::string& folder) {
#ifdef O_TMPFILE
    int unnamed;
    do {
        unnamed = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    } while (unnamed < 0 && errno == EINTR);
    if (unnamed >= 0) {
        return unnamed;
    }
#endif
    // mkostemp writes the chosen name over the X characters, so it needs a string it may change.
    std::string name = folder + "/tarnwick-spool-XXXXXX";
    const int named = mkostemp(&name[0], O_CLOEXEC);
    if (named >= 0) {
        unlink(name.c_str());
    }
    return named;
}

// One write may take only part of the bytes, so the loop goes on with the rest; an interrupted
// call is repeated.
bool WriteAll(int descriptor, const char* bytes, std::size_t size) {
    while (size > 0) {
        const ssize_t written = write(descriptor, bytes, size);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

}  // namespace

bool SpooledCopy::Keep(const char* bytes, std::size_t size, const std::string& source) {
    // A copy that exactly fills the bound stays in memory: with a bound of 10 and 6 bytes kept, 4
    // more stay, 5 more go to the file.
    if (m_file < 0 && m_kept.size() + size <= m_memory) {
        try {
            m_kept.append(bytes, size);
        } catch (const std::bad_alloc&) {
            TRAP("Failed to allocate memory");
        }
        return true;
    }
    if (m_file < 0) {
        const std::string folder = TemporaryFolder();
        m_file = OpenUnnamedTemporary(folder);
        if (m_file < 0) {
            const int error = errno;
            char reason[256];
            const char* const text = strerror_r(error, reason, sizeof reason);
            TRAP("Cannot make a temporary copy of ", source, " in ", folder, ": ", text);
        }
        // The bytes kept so far go first, so that the file holds the stream in its order.
        if (!WriteAll(m_file, m_kept.data(), m_kept.size())) {
            return false;
        }
        // Swapping with an empty string gives the memory back, where clear() may keep the
        // capacity.
        std::string().swap(m_kept);
    }
    return WriteAll(m_file, bytes, size);
}

// Gives -1 when the seek fails, as it does on a negative descriptor.
int SpooledCopy::Rewound() const {
    return lseek(m_file, 0, SEEK_SET) == 0 ? m_file : -1;
}

void SpooledCopy::Clear() {
    if (m_file >= 0) {
        close(m_file);
        m_file = -1;
    }
    std::string().swap(m_kept);
}

}  // namespace tarnwick
