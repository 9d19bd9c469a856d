// The engine base: owns the network, counts samples into the count table, runs training and
// writes the trained network file. Concrete engines say what a sample line is.
#ifndef TARNWICK_ENGINE_BAYESIANENGINE_H
#define TARNWICK_ENGINE_BAYESIANENGINE_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Bulwark/HashTable.h"
#include "Bulwark/SmartString.h"
#include "engine/CountTable.h"
#include "network/NaiveBayesNet.h"

namespace tarnwick {

class InputFile;
class OutputFile;

class BayesianEngine : public SmartObject {
  public:
    // A conditional probability below this is raised to it (ApplyMinimumProbability).
    static constexpr double kMinimumProbability = 0.001;
    // The file failures of training and evaluation, followed by the path.
    static constexpr const char* kCannotOpenFile = "Cannot open file: ";
    static constexpr const char* kCannotOverwriteInput = "Cannot overwrite input file: ";

    BayesianEngine() = default;
    BayesianEngine(const BayesianEngine&) = delete;
    BayesianEngine& operator=(const BayesianEngine&) = delete;
    ~BayesianEngine() override = default;

    String GetTypeName() const override;
    virtual void Train(const String& definitionFile, const String& sampleFile,
                       const String& trainedFile);
    virtual void OnSamplesRead();
    virtual void ProcessSampleLine(const String& line, int& listsDone) = 0;

    void InitializeThruFile(const String& path);
    void AddSample(const String& hypothesis, const String& results);
    void PrepareCountTable();
    // Raises every probability below the minimum to it, at the expense of the greatest of its
    // group: the entries of the same test (the key's part before its first "=") under the
    // same hypothesis state (the part after its first "|H=").
    void ApplyMinimumProbability(HashTable<Double>& probabilities);
    void WriteDPCPValues(OutputFile& trained);

    NaiveBayesNet& Network() { return m_network; }
    const CountTable& Counts() const { return m_countTable; }
    int SampleCount() const { return m_sampleCount; }

  protected:
    // AddSample on borrowed texts, for sample lines cut without copying.
    void CountSample(std::string_view hypothesis, std::string_view results);

  private:
    void LoadWritten(const std::string& written, const String& trainedFile);
    int ReadSamples(InputFile& samples);
    void WriteTrainedFile(OutputFile& trained, int listsDone);
    void WriteCountTable(OutputFile& trained);
    void DeriveProbabilities(std::vector<double>& probabilities);
    void WriteProbabilities(OutputFile& trained, const std::vector<double>& probabilities);
    void WriteFigures(OutputFile& trained, const char* heading, AutoPtr<DubiousDataLists> figures);

    NaiveBayesNet m_network;
    CountTable m_countTable;
    int m_sampleCount = 0;
    // The sample line handed to ProcessSampleLine, kept to reuse its memory.
    String m_sampleLine;
};

}  // namespace tarnwick

#endif
