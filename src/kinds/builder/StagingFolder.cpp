#include "kinds/builder/StagingFolder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <set>

#include "kinds/base/KindsError.h"
#include "kinds/builder/ModelBuilder.h"
#include "kinds/model/Manifest.h"

namespace tarnwick::kinds {

namespace {

namespace fs = std::filesystem;

constexpr const char* kBuilding = ".building-";
constexpr std::size_t kSuffixLength = 6;
constexpr std::string_view kSuffixLetters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

const char* const kTopFiles[] = {Manifest::kFileName, "kinds.def", "kinds.trained",
                                 ModelBuilder::kAccuracyFile, "LICENSES"};
const char* const kTrainingFiles[] = {"values.tsv", "heldout.tsv", "kinds.samples"};
constexpr const char* kGive = "give a new folder, an empty one or a model folder";

enum class Entry { kMissing, kFile, kFolder, kLink, kOther };

Entry EntryAt(const std::string& path, int& error) {
    struct stat status {};
    if (lstat(path.c_str(), &status) != 0) {
        error = errno;
        return Entry::kMissing;
    }
    error = 0;
    return S_ISREG(status.st_mode)   ? Entry::kFile
           : S_ISDIR(status.st_mode) ? Entry::kFolder
           : S_ISLNK(status.st_mode) ? Entry::kLink
                                     : Entry::kOther;
}

// The first entry of the folder, below it too, that allowed (given the path relative to the
// folder and whether it is a folder) does not admit: "" when there is none. Only plain files
// and folders can be admitted.
std::string Foreign(const std::string& folder,
                    const std::function<bool(const std::string&, bool)>& allowed) {
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        const std::string relative = fs::path(it->path()).lexically_relative(folder).string();
        const fs::file_status status = it->symlink_status(error);
        const bool isFolder = fs::is_directory(status);
        if (error || (!isFolder && !fs::is_regular_file(status)) || !allowed(relative, isFolder)) {
            return relative;
        }
    }
    return error ? "what cannot be read (" + error.message() + ")" : "";
}

bool IsOneOf(const std::string& name, const char* const* begin, const char* const* end) {
    for (; begin != end; ++begin) {
        if (name == *begin) {
            return true;
        }
    }
    return false;
}

bool IsTrainingFile(const std::string& relative) {
    return relative.rfind("training/", 0) == 0 &&
           IsOneOf(relative.substr(9), std::begin(kTrainingFiles), std::end(kTrainingFiles));
}

// What a build may have written to its staging folder before it was killed.
bool IsBuildFile(const std::string& relative, bool isFolder) {
    if (isFolder) {
        return relative == "lists" || relative == "training";
    }
    const bool isList = relative.rfind("lists/", 0) == 0 &&
                        relative.find('/', 6) == std::string::npos && relative.size() > 10 &&
                        relative.compare(relative.size() - 4, 4, ".txt") == 0;
    return relative == StagingFolder::kMarker || isList || IsTrainingFile(relative) ||
           IsOneOf(relative, std::begin(kTopFiles), std::end(kTopFiles));
}

bool IsEmptyFolder(const std::string& path) {
    std::error_code error;
    return fs::is_empty(path, error) && !error;
}

// Whether name is that of a staging folder of a build of OUT called out.
bool IsStagingName(const std::string& name, const std::string& out) {
    const std::string prefix = "." + out + kBuilding;
    if (name.size() != prefix.size() + kSuffixLength ||
        name.compare(0, prefix.size(), prefix) != 0) {
        return false;
    }
    return name.find_first_not_of(kSuffixLetters, prefix.size()) == std::string::npos;
}

// Removes a staging folder, its marker last (made first if it has none), so that a removal
// cut short leaves a folder still proven stale.
void RemoveStaging(const std::string& path) {
    const std::string marker = path + "/" + StagingFolder::kMarker;
    const int made = open(marker.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (made >= 0) {
        close(made);
    }
    std::error_code error;
    for (fs::directory_iterator it(path, error), end; !error && it != end; it.increment(error)) {
        if (it->path().filename() != StagingFolder::kMarker) {
            std::error_code ignored;
            fs::remove_all(it->path(), ignored);
        }
    }
    unlink(marker.c_str());
    rmdir(path.c_str());
}

// A staging folder that no live build holds and that holds nothing but a build's files: a
// build killed before it settled (its marker unlocked), or the old OUT of one killed while
// it settled (no marker: an empty folder or a whole model).
void RemoveIfStale(const std::string& path) {
    int error = 0;
    if (EntryAt(path, error) != Entry::kFolder) {
        return;
    }
    const std::string marker = path + "/" + StagingFolder::kMarker;
    const int held = open(marker.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    bool stale = false;
    if (held >= 0) {
        stale = flock(held, LOCK_EX | LOCK_NB) == 0 && Foreign(path, IsBuildFile).empty();
    } else if (errno == ENOENT) {
        stale = IsEmptyFolder(path) || ModelFolderProof(path).empty();
    }
    if (stale) {
        RemoveStaging(path);
    }
    if (held >= 0) {
        close(held);
    }
}

std::string RandomSuffix() {
    static std::atomic<unsigned> counter{0};
    std::random_device device;
    std::mt19937_64 random((std::uint64_t{device()} << 32) ^ device() ^ counter++ ^
                           static_cast<std::uint64_t>(getpid()));
    std::string suffix;
    for (std::size_t i = 0; i < kSuffixLength; ++i) {
        suffix += kSuffixLetters[random() % kSuffixLetters.size()];
    }
    return suffix;
}

// OUT's check: new, empty, or a model folder; never a link, whatever it leads to.
void CheckOut(const std::string& out) {
    int error = 0;
    switch (EntryAt(out, error)) {
        case Entry::kMissing:
            if (error != ENOENT) {
                throw KindsError("Cannot use " + out + ": " + std::strerror(error));
            }
            return;
        case Entry::kLink:
            throw KindsError(out + " is a symbolic link: " + kGive + " itself");
        case Entry::kFile:
        case Entry::kOther:
            throw KindsError(out + " is not a folder: " + kGive);
        case Entry::kFolder:
            break;
    }
    if (IsEmptyFolder(out)) {
        return;
    }
    const std::string reason = ModelFolderProof(out);
    if (!reason.empty()) {
        throw KindsError(out + " holds files and is no kinds model folder (" + reason +
                         "): " + kGive + " to replace");
    }
}

}  // namespace

std::string ModelFolderProof(const std::string& folder) {
    int error = 0;
    const std::string path = folder + "/" + Manifest::kFileName;
    if (EntryAt(path, error) != Entry::kFile) {
        return error == ENOENT ? "no " + std::string(Manifest::kFileName)
                               : "its " + std::string(Manifest::kFileName) + " is no file";
    }
    Manifest manifest;
    try {
        manifest = Manifest::Read(folder);
    } catch (const KindsError&) {
        return "its " + std::string(Manifest::kFileName) +
               " is not that of a kinds model of "
               "format version " +
               std::to_string(Manifest::kFormatVersion);
    }
    std::set<std::string> lists;
    for (const Manifest::List& list : manifest.lists) {
        lists.insert(list.file);
    }
    const std::string foreign = Foreign(folder, [&](const std::string& relative, bool isFolder) {
        if (isFolder) {
            return relative == "lists" || relative == "training";
        }
        return relative == manifest.network || relative == StagingFolder::kMarker ||
               lists.count(relative) != 0 || IsTrainingFile(relative) ||
               IsOneOf(relative, std::begin(kTopFiles), std::end(kTopFiles));
    });
    return foreign.empty() ? "" : "it holds " + foreign + ", which is no file of a kinds model";
}

StagingFolder::StagingFolder(std::string out) : m_out(std::move(out)) {
    while (m_out.size() > 1 && m_out.back() == '/') {
        m_out.pop_back();
    }
    const std::size_t slash = m_out.rfind('/');
    m_name = slash == std::string::npos ? m_out : m_out.substr(slash + 1);
    m_parent = slash == std::string::npos ? "." : slash == 0 ? "/" : m_out.substr(0, slash);
    if (m_name.empty() || m_name == "." || m_name == ".." || m_out == "/") {
        throw KindsError(m_out + " names no folder of its own: " + kGive + " by its name");
    }
    CheckOut(m_out);
    std::error_code error;
    for (fs::directory_iterator it(m_parent, error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (IsStagingName(name, m_name)) {
            RemoveIfStale(it->path().string());
        }
    }
    Make();
}

void StagingFolder::Make() {
    // mkdir applies the umask, as for any folder the user makes; a stale-folder removal of
    // another build may take the folder before its marker is in it, and then it is made again.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string path = m_parent + "/." + m_name + kBuilding + RandomSuffix();
        if (mkdir(path.c_str(), 0777) != 0) {
            if (errno == EEXIST) {
                continue;
            }
            throw KindsError("Cannot make a folder beside " + m_out + ": " + std::strerror(errno));
        }
        const std::string marker = path + "/" + kMarker;
        m_marker = open(marker.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (m_marker >= 0 && flock(m_marker, LOCK_EX) == 0) {
            m_path = path;
            return;
        }
        if (m_marker >= 0) {
            close(m_marker);
            m_marker = -1;
        }
        rmdir(path.c_str());
    }
    throw KindsError("Cannot make a folder beside " + m_out + ": " + std::strerror(errno));
}

StagingFolder::~StagingFolder() {
    if (!m_settled && !m_path.empty()) {
        RemoveStaging(m_path);
    }
    if (m_marker >= 0) {
        close(m_marker);
    }
}

void StagingFolder::Settle() {
    // OUT may have changed while the model was built.
    CheckOut(m_out);
    const auto failed = [&](int error) {
        return KindsError("Cannot put the model built beside " + m_out +
                          " in its place: " + std::strerror(error));
    };
    // The marker goes with the model, still locked, and is removed from OUT afterwards: a
    // build killed from here on leaves the old OUT under the staging name (an empty folder or a
    // whole model, which the next build removes) and at worst the marker in OUT.
    int error = 0;
    if (EntryAt(m_out, error) == Entry::kMissing) {
        if (std::rename(m_path.c_str(), m_out.c_str()) != 0) {
            throw failed(errno);
        }
        m_settled = true;
        unlink((m_out + "/" + kMarker).c_str());
        return;
    }
    if (renameat2(AT_FDCWD, m_path.c_str(), AT_FDCWD, m_out.c_str(), RENAME_EXCHANGE) != 0) {
        if (errno != EINVAL && errno != ENOSYS) {
            throw failed(errno);
        }
        // A file system that cannot exchange: OUT is moved aside under a staging name, which
        // the next build removes if this one is killed before it does.
        const std::string aside = m_parent + "/." + m_name + kBuilding + RandomSuffix();
        if (std::rename(m_out.c_str(), aside.c_str()) != 0) {
            throw failed(errno);
        }
        if (std::rename(m_path.c_str(), m_out.c_str()) != 0) {
            const int reason = errno;
            std::rename(aside.c_str(), m_out.c_str());
            throw failed(reason);
        }
        m_path = aside;
    }
    m_settled = true;
    unlink((m_out + "/" + kMarker).c_str());
    RemoveStaging(m_path);
}

}  // namespace tarnwick::kinds
