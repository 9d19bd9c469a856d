/*
 * Refuses a command's file arguments before any work is done on them. CheckFiles first looks at
 * each input, then at each output against all inputs, and last at standard output; the first
 * failure writes one message and ends the checks. Files are compared by what stat reports and not
 * by their paths. Nothing is written or created, and no data is read from an input.
 */
#include "FileChecks.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>

#include "FileArguments.h"

namespace tarnwick_tool {

namespace {

// Returns false so that a check can report and refuse in one statement.
bool Report(const std::string& text) {
    std::cerr << "tarnwick: " << text << '\n';
    return false;
}

bool ReportError(const std::string& what, const FileArgument& file, int error) {
    return Report(what + " " + ArgumentName(file.label, file.argument) + ": " +
                  std::strerror(error));
}

// The file an input names; false when it cannot be had.
bool StatusOfInput(const FileArgument& file, struct stat& status) {
    return file.argument == kStandardStream ? fstat(0, &status) == 0
                                            : stat(file.argument.c_str(), &status) == 0;
}

bool Same(const struct stat& a, const struct stat& b) {
    // An inode number is unique only within its device, so both must match. Since stat follows
    // symbolic links, a link to an input matches it, and so does a hard link.
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Opening a FIFO would wait for its writer and take its data: only regular files and folders
// are opened, the rest asked.
bool CheckReadable(const FileArgument& file) {
    if (file.argument == kStandardStream) {
        return true;
    }
    struct stat status {};
    if (stat(file.argument.c_str(), &status) != 0) {
        return ReportError("cannot open", file, errno);
    }
    // Opening a folder for reading succeeds, so it has to be refused by its type.
    if (S_ISDIR(status.st_mode)) {
        return ReportError("cannot open", file, EISDIR);
    }
    if (S_ISREG(status.st_mode)) {
        // Really opening the file is the surest test of permission. With O_NONBLOCK the call does
        // not wait even if a FIFO has taken the file's place since the stat.
        const int fd = open(file.argument.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) {
            return ReportError("cannot open", file, errno);
        }
        close(fd);
    } else if (access(file.argument.c_str(), R_OK) != 0) {
        return ReportError("cannot open", file, errno);
    }
    return true;
}

// Standard output as an output is checked with the standard output of every command.
// Devices are left out: a terminal or /dev/null may well be both.
bool CheckOutput(const FileArgument& output, const std::vector<FileArgument>& inputs) {
    struct stat target {};
    // An output that does not exist yet cannot be one of the inputs.
    if (output.argument == kStandardStream || stat(output.argument.c_str(), &target) != 0) {
        return true;
    }
    if (S_ISDIR(target.st_mode)) {
        return ReportError("cannot write", output, EISDIR);
    }
    if (!S_ISREG(target.st_mode) && !S_ISFIFO(target.st_mode)) {
        return true;
    }
    for (const FileArgument& input : inputs) {
        struct stat status {};
        if (StatusOfInput(input, status) && Same(status, target)) {
            // For example: cannot overwrite input file: RESULT 'a.txt' is the NETWORK 'a.txt'.
            return Report("cannot overwrite input file: " +
                          ArgumentName(output.label, output.argument) + " is " +
                          (input.argument == kStandardStream
                               ? "standard input"
                               : "the " + input.label + " '" + input.argument + "'"));
        }
    }
    return true;
}

}  // namespace

bool CheckFiles(const std::vector<FileArgument>& inputs, const std::vector<FileArgument>& outputs) {
    for (const FileArgument& input : inputs) {
        if (!CheckReadable(input)) {
            return false;
        }
    }
    for (const FileArgument& output : outputs) {
        if (!CheckOutput(output, inputs)) {
            return false;
        }
    }
    struct stat standardOutput {};
    // A terminal, a pipe or a closed descriptor passes; only a regular file could be an input that
    // grows while it is read. Appending to the input with ">>" is the typical case refused below.
    if (fstat(1, &standardOutput) != 0 || !S_ISREG(standardOutput.st_mode)) {
        return true;
    }
    for (const FileArgument& input : inputs) {
        struct stat status {};
        if (StatusOfInput(input, status) && Same(status, standardOutput)) {
            return Report("standard output is " +
                          (input.argument == kStandardStream
                               ? std::string("standard input")
                               : "the " + input.label + " '" + input.argument + "'") +
                          ": the tool does not write into its input");
        }
    }
    return true;
}

}  // namespace tarnwick_tool
