/*
 * Brings one output of a library call to its place by one of three roads: renamed from a temporary
 * file beside it, copied from the private folder, or written in place. The constructor chooses
 * between the first two by looking at the path, and Prepare may fall back to the third. The
 * library must write to LibraryPath() after Prepare has returned true, and Deliver then completes
 * or discards the result. The road and the two paths, m_libraryPath and m_target, carry the state
 * from one step to the next.
 */
#include "OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <vector>

#include "LibraryConsole.h"

namespace tarnwick_tool {

namespace {

constexpr std::size_t kChunk = 65536;

// Device and inode identify a file under whatever name it has, so this also catches /dev/stdout
// and the file that the shell redirected standard output into. A path that does not exist yet
// fails in stat and counts as another file.
bool NamesStandardOutput(const std::string& path) {
    struct stat file {};
    struct stat output {};
    return stat(path.c_str(), &file) == 0 && fstat(1, &output) == 0 &&
           file.st_dev == output.st_dev && file.st_ino == output.st_ino;
}

// stat follows links, so a link to a regular file counts as regular. A path where nothing exists
// gives false, which leaves it on the road of a file to be created.
bool IsOtherThanRegular(const std::string& path) {
    struct stat file {};
    return stat(path.c_str(), &file) == 0 && !S_ISREG(file.st_mode);
}

// Copies the open file from into to; the error number of what failed, or 0.
int Copy(int from, int to) {
    std::vector<char> buffer(kChunk);
    for (;;) {
        const ssize_t got = read(from, buffer.data(), buffer.size());
        // A signal that arrives before any byte was read is no failure: the read is repeated.
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return errno;
        }
        if (got == 0) {
            return 0;
        }
        // write may take fewer bytes than offered. With 65536 bytes read and 4096 taken by a pipe,
        // done becomes 4096 and the next write offers the other 61440.
        for (ssize_t done = 0; done < got;) {
            const ssize_t written =
                write(to, buffer.data() + done, static_cast<std::size_t>(got - done));
            if (written < 0 && errno == EINTR) {
                continue;
            }
            if (written < 0) {
                return errno;
            }
            done += written;
        }
    }
}
}  // namespace

// The folder is kept by reference and must outlive this object. Nothing is created here; that
// waits for Prepare.
OutputFile::OutputFile(const std::string& argument, const std::string& label,
                       TemporaryFolder& folder, const std::string& name)
    : m_argument(argument),
      m_label(label),
      m_folder(folder),
      m_name(name),
      m_libraryPath(argument),
      m_target(argument) {
    m_toStandardOutput = argument == kStandardStream || NamesStandardOutput(argument);
    if (m_toStandardOutput || IsOtherThanRegular(argument)) {
        m_road = Road::ThroughFolder;
    }
}

OutputFile::~OutputFile() {
    Forget();
}

void OutputFile::Forget() {
    if (m_road == Road::Beside && m_libraryPath != m_target) {
        unlink(m_libraryPath.c_str());
        // With both paths equal a second call, such as the destructor's after Deliver, unlinks
        // nothing.
        m_libraryPath = m_target;
    }
    m_leftover.reset();
}

bool OutputFile::Prepare() {
    if (m_road == Road::Beside) {
        return PrepareBeside();
    }
    // The Direct road needs no preparation and gives true before the folder is asked for; on the
    // remaining road a folder that cannot be created gives false.
    if (m_road == Road::Direct || !m_folder.Create()) {
        return m_road == Road::Direct;
    }
    m_libraryPath = m_folder.PathOf(m_name);
    return true;
}

bool OutputFile::PrepareBeside() {
    struct stat file {};
    if (lstat(m_argument.c_str(), &file) == 0 && S_ISLNK(file.st_mode)) {
        // The file a link names is replaced, not the link.
        char* resolved = realpath(m_argument.c_str(), nullptr);
        if (resolved != nullptr) {
            m_target = resolved;
            std::free(resolved);
        }
    }
    mode_t mode = 0;
    m_hadFile = stat(m_target.c_str(), &file) == 0;
    if (m_hadFile) {
        // The new file takes over the permission bits of the one it replaces, without the file
        // type: 0100644 becomes 0644.
        mode = file.st_mode & 07777;
    } else {
        // The mask can only be read by setting it, so it is set to 0 and put back at once. A mask
        // of 022 gives a new file 0666 & ~022 = 0644, as an ordinary open would.
        const mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    const std::filesystem::path target(m_target);
    const std::string folder = target.has_parent_path() ? target.parent_path().string() : ".";
    // In the target's own folder, because rename does not work across file systems. The target
    // out/model gives out/.model.tarnwick-XXXXXX, and mkostemp replaces the six X in place, so
    // pattern holds the real name afterwards.
    std::string pattern = folder + "/." + target.filename().string() + ".tarnwick-XXXXXX";
    int error = 0;
    std::unique_ptr<RemovedOnInterruption> leftover = RemovedOnInterruption::Make(
        [&] {
            const int fd = mkostemp(&pattern[0], O_CLOEXEC);
            if (fd < 0) {
                // Kept apart from errno, which later calls may change before the message is
                // written.
                error = errno;
                return std::string();
            }
            // mkostemp creates the file readable and writable by its owner alone, so the mode
            // worked out above has to be set explicitly.
            fchmod(fd, mode);
            close(fd);
            return pattern;
        },
        "interrupted: " + ArgumentName(m_label, m_argument) +
            (m_hadFile ? " is left as it was" : " was not written"));
    if (leftover == nullptr) {
        if (error == EACCES || error == EPERM) {
            // A folder the tool may not add to: the file is written in place, as it can be.
            m_road = Road::Direct;
            return true;
        }
        std::cerr << "tarnwick: cannot write " << ArgumentName(m_label, m_argument);
        // With a missing folder, or a path that runs through something that is no folder, the
        // system's text already explains the argument, and the temporary file is not mentioned.
        if (error != ENOENT && error != ENOTDIR) {
            std::cerr << ": cannot create a temporary file in '" << folder << "'";
        }
        std::cerr << ": " << std::strerror(error) << '\n';
        return false;
    }
    m_libraryPath = pattern;
    m_leftover = std::move(leftover);
    return true;
}

bool OutputFile::Deliver(bool succeeded) {
    switch (m_road) {
        case Road::Beside:
            return DeliverBeside(succeeded);
        case Road::ThroughFolder:
            // The copy stands before succeeded so that it also runs after a failed call.
            return DeliverThroughFolder() && succeeded;
        case Road::Direct:
            break;
    }
    return succeeded;
}

// Needs a Prepare that returned true, since m_leftover is set there. Any failure on the way to the
// rename falls through to the cleaning up at the end.
bool OutputFile::DeliverBeside(bool succeeded) {
    if (succeeded) {
        // On the disk before it replaces the previous file, so that a crash leaves one of them.
        const int fd = open(m_libraryPath.c_str(), O_RDONLY | O_CLOEXEC);
        int error = fd < 0 ? errno : 0;
        if (fd >= 0 && fsync(fd) != 0) {
            error = errno;
        }
        if (fd >= 0) {
            close(fd);
        }
        // A failed open or fsync skips the rename, so a file not known to be on the disk does not
        // replace the previous one.
        if (error == 0 && m_leftover->Settle([this, &error] {
                if (rename(m_libraryPath.c_str(), m_target.c_str()) != 0) {
                    error = errno;
                    return false;
                }
                return true;
            })) {
            // The temporary name no longer exists; from here LibraryPath() gives the final file,
            // for reading back.
            m_libraryPath = m_target;
            Forget();
            return true;
        }
        ReportFileError("cannot write " + ArgumentName(m_label, m_argument), "", error);
    }
    Forget();
    if (m_hadFile) {
        std::cerr << "tarnwick: " << ArgumentName(m_label, m_argument)
                  << " was not written: the previous file is left as it was\n";
    }
    return false;
}

bool OutputFile::DeliverThroughFolder() const {
    const int from = open(m_libraryPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (from < 0) {
        // The library failed before it made the file: there is nothing to pass on.
        return errno == ENOENT;
    }
    // Copy writes to descriptor 1 past both buffers, so text printed earlier must go out first or
    // it would appear after the file's content.
    std::cout.flush();
    std::fflush(stdout);
    // A FIFO opens once a reader is there, as with any program that writes to one.
    const int to = m_toStandardOutput
                       ? 1
                       : open(m_argument.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (to < 0) {
        ReportFileError("cannot write " + ArgumentName(m_label, m_argument), "", errno);
        close(from);
        return false;
    }
    const int error = Copy(from, to);
    close(from);
    // Some write errors only show at close, so its result counts too. It stands before the test of
    // error so that the descriptor is closed after a failed copy as well; standard output stays
    // open.
    if (!m_toStandardOutput && close(to) != 0 && error == 0) {
        ReportFileError("cannot write " + ArgumentName(m_label, m_argument), "", errno);
        return false;
    }
    if (error != 0) {
        if (m_toStandardOutput) {
            ReportStandardOutputError(error);
        } else {
            ReportFileError("cannot write " + ArgumentName(m_label, m_argument), "", error);
        }
        return false;
    }
    return true;
}

}  // namespace tarnwick_tool
