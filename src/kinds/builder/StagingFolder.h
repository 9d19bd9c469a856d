// Where a build writes: OUT proven new, empty or a kinds model folder before anything is
// written, the model built in a staging folder beside OUT and put in its place only whole.
//
// A staging folder is ".NAME.building-XXXXXX" beside OUT (NAME being OUT's last part), and
// holds, while its build runs, a marker file that the build keeps locked. A build that was
// killed leaves its folder; the next build of the same OUT removes every such folder whose
// marker no live build holds (or which holds a whole model, the old OUT of a build killed
// while it settled), provided it holds nothing but the files of a model folder.
#ifndef TARNWICK_KINDS_STAGINGFOLDER_H
#define TARNWICK_KINDS_STAGINGFOLDER_H

#include <string>

namespace tarnwick::kinds {

class StagingFolder {
  public:
    // Checks OUT, removes the stale staging folders of earlier builds of it and makes a new
    // one. Throws KindsError naming OUT and what is wrong with it.
    explicit StagingFolder(std::string out);
    // Removes the staging folder unless it was settled.
    ~StagingFolder();
    StagingFolder(const StagingFolder&) = delete;
    StagingFolder& operator=(const StagingFolder&) = delete;

    const std::string& Path() const { return m_path; }
    // Puts the staging folder in OUT's place in one step where the file system allows it;
    // what OUT held goes. Throws KindsError, leaving OUT as it was.
    void Settle();

    // The marker's name inside a staging folder.
    static constexpr const char* kMarker = ".building";

  private:
    void Make();

    std::string m_out;
    std::string m_parent;
    std::string m_name;
    std::string m_path;
    int m_marker = -1;
    bool m_settled = false;
};

// "" when folder is a kinds model folder of this format holding nothing but a model's
// files (those its manifest names); otherwise what makes it none.
std::string ModelFolderProof(const std::string& folder);

}  // namespace tarnwick::kinds

#endif
