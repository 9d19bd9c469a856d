/*
 * Turns a model folder's tab-separated records into a Manifest and back. Reading is one pass over
 * the lines, where a record is matched on both its first field and its number of fields, so a
 * known name with the wrong count is refused like an unknown one. Checks that need the whole file,
 * such as the background's letter against the kinds', wait until the pass ends. Kinds, lists,
 * tests and packages keep the order of their lines, and writing puts them out in that order.
 */
#include "kinds/model/Manifest.h"

#include <fstream>
#include <set>

#include "kinds/base/KindsError.h"
#include "kinds/base/Text.h"
#include "kinds/model/ModelFiles.h"

namespace tarnwick::kinds {

namespace {

std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string_view> pieces;
    SplitAt(line, '\t', pieces);
    return std::vector<std::string>(pieces.begin(), pieces.end());
}

}  // namespace

bool Manifest::IsWellFormedId(const std::string& id) {
    // The test for empty comes first because front() and back() need a character. "a" and "a--b"
    // pass; "a-" and "2a" do not.
    if (id.empty() || id.size() > 40 || !IsLower(id.front()) || id.back() == '-') {
        return false;
    }
    for (char c : id) {
        if (!IsLower(c) && !IsDigit(c) && c != '-') {
            return false;
        }
    }
    return true;
}

Manifest Manifest::Read(const std::string& folder) {
    const std::string path = folder + "/" + kFileName;
    const std::string bytes =
        ReadFile(path, "Not a kinds model folder (no " + std::string(kFileName) + "): " + folder);
    const auto bad = [&](const std::string& what) {
        return KindsError("Kinds model " + folder + " is incomplete: " + what);
    };
    Manifest manifest;
    bool versioned = false;
    std::set<std::string> ids;
    std::set<char> letters;
    for (const std::string_view view : Lines(bytes)) {
        const std::string line(view);
        if (line.empty() || line[0] == '#') {
            continue;
        }
        const std::vector<std::string> f = Fields(line);
        if (!versioned) {
            if (f[0] != "format" || f.size() != 2) {
                throw bad("its first record is not its format version");
            }
            // Compared as text, so "01" is refused although its number is 1.
            if (f[1] != std::to_string(kFormatVersion)) {
                throw KindsError("Kinds model " + folder + " is of format version " + f[1] +
                                 "; this library reads version " + std::to_string(kFormatVersion));
            }
            versioned = true;
        } else if (f[0] == "network" && f.size() == 2) {
            manifest.network = f[1];
        } else if (f[0] == "kind" && f.size() == 4 && f[1].size() == 1) {
            // insert() tells through its second member whether the entry was new, so one step both
            // checks for a repeat and records the id or letter.
            if (!Manifest::IsWellFormedId(f[2]) || !ids.insert(f[2]).second ||
                !letters.insert(f[1][0]).second) {
                throw bad("kind id or letter repeated or malformed: " + f[2]);
            }
            manifest.kinds.push_back({f[1][0], f[2], f[3]});
        } else if (f[0] == "background" && f.size() == 2 && f[1].size() == 1) {
            manifest.background = f[1][0];
        } else if (f[0] == "list" && f.size() == 3) {
            manifest.lists.push_back({f[1], f[2]});
        } else if (f[0] == "test" && f.size() == 2) {
            manifest.tests.push_back(f[1]);
        } else if (f[0] == "package" && f.size() == 3) {
            manifest.packages.push_back({f[1], f[2]});
        } else {
            throw bad("unknown record: " + line.substr(0, 80));
        }
    }
    if (!versioned) {
        throw bad("the manifest is empty");
    }
    // The background's record may stand before or after the kinds', so its letter is compared
    // here. 0 is the field's default, which a manifest without that record still has.
    if (manifest.kinds.empty() || manifest.background == 0 ||
        letters.count(manifest.background) != 0) {
        throw bad("no kinds, or no distinct background state");
    }
    if (manifest.tests.empty()) {
        throw bad("no tests");
    }
    return manifest;
}

void Manifest::Write(const std::string& folder) const {
    const std::string path = folder + "/" + kFileName;
    std::ofstream file(path, std::ios::binary);
    file << "# A Tarnwick kinds model: the network, its kinds, lists and tests\n";
    // Read refuses a manifest whose first record is not this one, so it goes ahead of the others.
    file << "format\t" << kFormatVersion << "\n";
    file << "network\t" << network << "\n";
    for (const Kind& kind : kinds) {
        file << "kind\t" << kind.letter << "\t" << kind.id << "\t" << kind.name << "\n";
    }
    file << "background\t" << background << "\n";
    for (const List& list : lists) {
        file << "list\t" << list.name << "\t" << list.file << "\n";
    }
    for (const std::string& test : tests) {
        file << "test\t" << test << "\n";
    }
    for (const Package& package : packages) {
        file << "package\t" << package.name << "\t" << package.version << "\n";
    }
    file.close();
    // Stream errors stick, so one test after close() covers a failed open, the writes and the last
    // flush.
    if (!file) {
        throw KindsError("Cannot write file: " + path);
    }
}

}  // namespace tarnwick::kinds
