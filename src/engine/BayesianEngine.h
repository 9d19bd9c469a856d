// The engine base: owns the network and the inference kept beside it, counts samples into the
// count table and runs training. Concrete engines say what a sample line is.
#ifndef TARNWICK_ENGINE_BAYESIANENGINE_H
#define TARNWICK_ENGINE_BAYESIANENGINE_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Bulwark/HashTable.h"
#include "Bulwark/SmartString.h"
#include "engine/CountTable.h"
#include "network/Inference.h"
#include "network/NaiveBayesNet.h"

namespace tarnwick {

class InputFile;
class OutputFile;

class BayesianEngine : public SmartObject {
  public:
    // The file failures of training and evaluation, followed by the path.
    static constexpr const char* kCannotOpenFile = "Cannot open file: ";
    static constexpr const char* kCannotOverwriteInput = "Cannot overwrite input file: ";

    BayesianEngine() { m_network.WatchedBy(&m_inference); }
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

    NaiveBayesNet& Network() { return m_network; }
    Inference& GetInference() { return m_inference; }
    const CountTable& Counts() const { return m_countTable; }
    int SampleCount() const { return m_sampleCount; }

  protected:
    // AddSample on borrowed texts, for sample lines cut without copying.
    void CountSample(std::string_view hypothesis, std::string_view results);

  private:
    void LoadWritten(const std::string& written, const std::string& definitionText,
                     const String& trainedFile);
    int ReadSamples(InputFile& samples);

    NaiveBayesNet m_network;
    Inference m_inference{m_network};
    CountTable m_countTable;
    int m_sampleCount = 0;
    // The sample line handed to ProcessSampleLine, kept to reuse its memory.
    String m_sampleLine;
};

}  // namespace tarnwick

#endif
