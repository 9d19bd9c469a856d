// The trained network file after the definition it starts with: the training's header, the
// count table, the probabilities derived from the counts (raised to the minimum), and the DP
// and CP figures of the network trained with them. Every section is made whole before it is
// written, so a failure leaves the file where the last completed section ended.
#ifndef TARNWICK_ENGINE_TRAINEDFILEWRITER_H
#define TARNWICK_ENGINE_TRAINEDFILEWRITER_H

#include <vector>

#include "network/DubiousData.h"

namespace tarnwick {

class CountTable;
class Inference;
class OutputFile;

class TrainedFileWriter {
  public:
    TrainedFileWriter(OutputFile& file, const CountTable& counts)
        : m_file(file), m_counts(counts) {}
    TrainedFileWriter(const TrainedFileWriter&) = delete;
    TrainedFileWriter& operator=(const TrainedFileWriter&) = delete;

    // The header, the count table and the probabilities; the warnings of zero counts go to
    // standard output.
    void WriteCounted(int listsDone, int sampleCount);
    // The DP and CP tables of the trained network, asked of its inference.
    void WriteFigures(Inference& inference);

  private:
    void WriteHeader(int listsDone, int sampleCount);
    void WriteCountTable();
    std::vector<double> DeriveProbabilities() const;
    void WriteProbabilities(const std::vector<double>& probabilities, int sampleCount);
    void WriteTable(const char* heading, AutoPtr<DubiousDataLists> figures,
                    const Inference& inference);

    OutputFile& m_file;
    const CountTable& m_counts;
};

}  // namespace tarnwick

#endif
