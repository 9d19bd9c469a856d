#include "engine/BayesianEngine.h"

#include <string>
#include <utility>

#include "Bulwark/Console.h"
#include "Bulwark/InputFile.h"
#include "Bulwark/OutputFile.h"
#include "engine/TrainedFileWriter.h"

namespace tarnwick {

String BayesianEngine::GetTypeName() const {
    return "BayesianEngine";
}

void BayesianEngine::OnSamplesRead() {}

void BayesianEngine::InitializeThruFile(const String& path) {
    InputFile file;
    if (!file.Open(path.Std())) {
        TRAP(kCannotOpenFile, path);
    }
    std::string text = file.ReadText();
    file.Close();
    m_network.Load(String(std::move(text)));
}

void BayesianEngine::PrepareCountTable() {
    m_countTable.Prepare(m_network);
    m_sampleCount = 0;
}

void BayesianEngine::AddSample(const String& hypothesis, const String& results) {
    CountSample(hypothesis.Std(), results.Std());
}

void BayesianEngine::CountSample(std::string_view hypothesis, std::string_view results) {
    const std::int32_t expected = m_network.TestCount();
    if (static_cast<std::int32_t>(results.size()) != expected) {
        TRAP("Expected ", expected, " test results but got ",
             static_cast<std::int32_t>(results.size()), " Results:", std::string(results), "\n");
    }
    m_countTable.Count(hypothesis, results);
    ++m_sampleCount;
}

void BayesianEngine::Train(const String& definitionFile, const String& sampleFile,
                           const String& trainedFile) {
    InputFile definition;
    if (!definition.Open(definitionFile.Std())) {
        TRAP(kCannotOpenFile, definitionFile);
    }
    InputFile samples;
    if (!samples.Open(sampleFile.Std())) {
        definition.Close();
        TRAP(kCannotOpenFile, sampleFile);
    }
    // Opening the trained file empties it: it must not be one of the inputs.
    if (definition.IsSameFileAs(trainedFile.Std()) || samples.IsSameFileAs(trainedFile.Std())) {
        TRAP(kCannotOverwriteInput, trainedFile);
    }
    OutputFile trained;
    if (!trained.Open(trainedFile.Std())) {
        TRAP(kCannotOpenFile, trainedFile);
    }
    // Read once: a pipe gives its text only once, and the copy must be what was loaded.
    const std::string definitionText = definition.ReadText();
    definition.Close();
    m_network.Load(String(definitionText));
    trained.KeepCopy();
    trained.Write(definitionText);
    PrepareCountTable();
    const int listsDone = ReadSamples(samples);
    WriteOut("\n");
    FlushOut();
    OnSamplesRead();
    TrainedFileWriter writer(trained, m_countTable);
    writer.WriteCounted(listsDone, m_sampleCount);
    FlushWritten(trained, trainedFile.Std());
    LoadWritten(trained.Copy(), definitionText, trainedFile);
    writer.WriteFigures(m_inference);
    CloseWritten(trained, trainedFile.Std());

    WriteOut("End of training.\n");
    FlushOut();
    WriteOut("Number of sample lists processed: " + std::to_string(listsDone) + "\n");
    FlushOut();
    WriteOut("Total sample count: " + std::to_string(m_sampleCount) + "\n");
    FlushOut();
}

// Loads the trained file as reading it back would give it, from what was written: the path
// may name a pipe or a device, which would not give it again. The file begins with the
// definition the network was loaded from, which reads back as the same lines, and nothing has
// changed the network since: only what follows it is loaded, on top. A definition that began
// with a byte-order mark after the one its reading dropped would read back without it, so
// such a file is read back whole.
void BayesianEngine::LoadWritten(const std::string& written, const std::string& definitionText,
                                 const String& trainedFile) {
    static constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    const std::string_view text = written;
    const bool startsWithDefinition = text.size() >= definitionText.size() &&
                                      text.compare(0, definitionText.size(), definitionText) == 0 &&
                                      (definitionText.empty() || definitionText.back() == '\n');
    if (startsWithDefinition && text.substr(0, kByteOrderMark.size()) != kByteOrderMark) {
        m_network.LoadMore(text.substr(definitionText.size()));
        return;
    }
    InputFile file;
    file.OpenBytes(written, trainedFile.Std());
    m_network.Load(String(file.ReadText()));
}

// Hands every sample line that is not blank or a comment to the engine; returns listsDone.
int BayesianEngine::ReadSamples(InputFile& samples) {
    int listsDone = 0;
    // 23 backspaces overwrite the previous display.
    ProgressDisplay progress(23, samples.CountLineFeeds());
    std::string_view line;
    bool more = true;
    while (more) {
        more = samples.ReadLine(line);
        const std::string_view trimmed = TrimView(line);
        if (trimmed.empty() || trimmed.front() == '#') {
            continue;
        }
        progress.ShowNext();
        m_sampleLine.Assign(trimmed);
        ProcessSampleLine(m_sampleLine, listsDone);
    }
    samples.Close();
    return listsDone;
}

}  // namespace tarnwick
