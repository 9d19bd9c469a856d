// Builds a model folder: the lists, the network definition of the kinds and the extractor's
// tests, the sample file of labelled values, the network trained by the library's own Train,
// and the manifest.
#ifndef TARNWICK_KINDS_MODELBUILDER_H
#define TARNWICK_KINDS_MODELBUILDER_H

#include <string>
#include <vector>

#include "kinds/Manifest.h"

namespace tarnwick::kinds {

class ModelBuilder {
  public:
    // A kind without its state letter, which the builder gives it.
    struct KindSpec {
        std::string id;
        std::string name;
    };
    struct Labelled {
        std::string kind;  // a kind id, or "none" for the background
        std::string value;
    };

    void AddKind(const KindSpec& kind);
    // A list file, copied into the folder's lists/.
    void AddList(const std::string& name, const std::string& path);
    void AddPackage(const std::string& name, const std::string& version);
    void AddValue(const Labelled& value) { m_values.push_back(value); }

    // Writes the folder (created if missing); work holds the sample file. Throws KindsError
    // naming the kind when one has no values, an id twice or a malformed id.
    void Build(const std::string& folder, const std::string& work);

    // Reads "KIND<TAB>VALUE" lines.
    static std::vector<Labelled> ReadValues(const std::string& path);
    // Reads "ID<TAB>NAME" lines ("#" comments).
    static std::vector<KindSpec> ReadKinds(const std::string& path);

    static constexpr const char* kBackground = "none";
    // Fewer values than this for a kind cannot train it.
    static constexpr std::size_t kMinimumValues = 20;

  private:
    void CheckKinds() const;

    std::vector<KindSpec> m_kinds;
    std::vector<Manifest::List> m_lists;
    std::vector<std::string> m_listSources;
    std::vector<Manifest::Package> m_packages;
    std::vector<Labelled> m_values;
};

}  // namespace tarnwick::kinds

#endif
