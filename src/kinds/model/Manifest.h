// The manifest of a model folder (manifest.tsv): its format version, the trained network, the
// kinds with their ids and names, the lists, the tests and the packages it was built from.
// One record a line, fields separated by tabs; lines starting with "#" are comments.
#ifndef TARNWICK_KINDS_MANIFEST_H
#define TARNWICK_KINDS_MANIFEST_H

#include <string>
#include <vector>

namespace tarnwick::kinds {

struct Manifest {
    static constexpr int kFormatVersion = 1;
    static constexpr const char* kFileName = "manifest.tsv";

    struct Kind {
        char letter;       // the first character of its hypothesis state
        std::string id;    // "country-alpha2"
        std::string name;  // "ISO 3166-1 alpha-2 country code"
    };
    struct List {
        std::string name;  // "currency-codes"
        std::string file;  // relative to the folder
    };
    struct Package {
        std::string name;
        std::string version;
    };

    std::string network = "kinds.trained";
    char background = 0;  // the state of values of no kind
    std::vector<Kind> kinds;
    std::vector<List> lists;
    std::vector<std::string> tests;  // the tests' labels, in network order
    std::vector<Package> packages;

    // A kind's id: a lower-case letter, then lower-case letters, digits and hyphens, at most
    // 40, not ending in a hyphen.
    static bool IsWellFormedId(const std::string& id);
    // Reads folder/manifest.tsv; throws KindsError naming the folder and what is wrong.
    static Manifest Read(const std::string& folder);
    void Write(const std::string& folder) const;
};

}  // namespace tarnwick::kinds

#endif
