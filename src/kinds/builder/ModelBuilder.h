// Builds a model folder: the lists, the network definition of the kinds and the extractor's
// tests, the sample file of labelled values, the network trained by the library's own Train,
// and the manifest.
#ifndef TARNWICK_KINDS_MODELBUILDER_H
#define TARNWICK_KINDS_MODELBUILDER_H

#include <string>
#include <vector>

#include "kinds/model/Manifest.h"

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

    // What a user adds to a model: closed sets (one value a line: membership becomes one more
    // test, the list's values its samples), example values of open kinds, shipped kinds left
    // out, and readable names.
    struct UserKinds {
        std::vector<std::pair<std::string, std::string>> lists;   // id, file
        std::vector<std::pair<std::string, std::string>> values;  // id, file
        std::vector<std::string> drops;
        std::vector<std::pair<std::string, std::string>> names;  // id, text
    };

    void AddKind(const KindSpec& kind);
    // A list, one value a line, written into the folder's lists/ as it is.
    void AddList(const std::string& name, std::string bytes);
    void AddPackage(const std::string& name, const std::string& version);
    // A labelled value to train with, or to measure the model's accuracy with.
    void AddValue(const Labelled& value) { m_values.push_back(value); }
    void AddHeldOut(const Labelled& value) { m_heldOut.push_back(value); }

    // Writes the folder (created if missing): the lists, the definition, the trained network,
    // the training and held-out values (so that the model can be built on again), each kind's
    // held-out accuracy (accuracy.tsv) and the manifest; work holds the sample file. Throws
    // KindsError naming the kind when one has too few values, an id twice or a malformed id.
    void Build(const std::string& folder, const std::string& work);

    // A model of the kinds of the model folder base and the user's, written to folder.
    static void BuildFrom(const std::string& base, const UserKinds& user, const std::string& folder,
                          const std::string& work);

    // Every kind's accuracy on the held-out values, as Build wrote it: id, right, all.
    struct Accuracy {
        std::string kind;
        std::size_t right;
        std::size_t all;
    };
    static std::vector<Accuracy> ReadAccuracy(const std::string& folder);

    // Reads "KIND<TAB>VALUE" lines.
    static std::vector<Labelled> ReadValues(const std::string& path);
    // Reads "ID<TAB>NAME" lines ("#" comments).
    static std::vector<KindSpec> ReadKinds(const std::string& path);

    static constexpr const char* kBackground = "none";
    // Fewer values than this for a kind cannot train it.
    static constexpr std::size_t kMinimumValues = 20;

    static constexpr const char* kAccuracyFile = "accuracy.tsv";
    static constexpr const char* kValuesFile = "training/values.tsv";
    static constexpr const char* kHeldOutFile = "training/heldout.tsv";
    // One value in this many of a user's kind is held out to measure the model.
    static constexpr std::size_t kHeldOutEvery = 5;

  private:
    void CheckKinds() const;
    void WriteAccuracy(const std::string& folder) const;

    std::vector<KindSpec> m_kinds;
    std::vector<Manifest::List> m_lists;
    std::vector<std::string> m_listBytes;
    std::vector<Manifest::Package> m_packages;
    std::vector<Labelled> m_values;
    std::vector<Labelled> m_heldOut;
};

}  // namespace tarnwick::kinds

#endif
