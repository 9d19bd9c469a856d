#include "engine/BayesianEngine.h"

#include <ctime>
#include <map>
#include <utility>
#include <vector>

#include "Bulwark/Console.h"
#include "Bulwark/TextFile.h"
#include "network/Keys.h"

namespace tarnwick {

namespace {

constexpr const char* kTrainerVersion = "2.6";

// The layout of ctime with the day of the month zero-padded, in English whatever the locale.
std::string TrainingDate(std::time_t now) {
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::tm local{};
    if (localtime_r(&now, &local) == nullptr) {
        TRAP("Cannot convert the time of training");
    }
    char text[64];
    std::snprintf(text, sizeof text, "%s %s %02d %02d:%02d:%02d %d\n", kDays[local.tm_wday % 7],
                  kMonths[local.tm_mon % 12], local.tm_mday, local.tm_hour, local.tm_min,
                  local.tm_sec, local.tm_year + 1900);
    return text;
}

std::string ProbabilityLine(const String& key, double probability) {
    return "P(" + key.Std() + ") = " + FormatNumber("%lf", probability) + "\n";
}

void WriteWarning(const std::string& text) {
    WriteOut(text);
    WriteOut("\n");
    FlushOut();
}

}  // namespace

String BayesianEngine::GetTypeName() const {
    return "BayesianEngine";
}

void BayesianEngine::OnSamplesRead() {}

void BayesianEngine::InitializeThruFile(const String& path) {
    InputFile file;
    if (!file.Open(path.Std())) {
        TRAP(kCannotOpenFile, path);
    }
    std::string text;
    std::string line;
    bool more = true;
    while (more) {
        more = file.ReadLine(line);
        text += line;
        text += '\n';
    }
    file.Close();
    m_network.Load(String(std::move(text)));
}

void BayesianEngine::PrepareCountTable() {
    m_countIndex.Clear();
    m_countTable.RemoveAll();
    AutoPtr<Vector<String>> conditions = m_network.GetHypothesisConditions();
    AutoPtr<Vector<String>> testKeys(m_network.GetTestKeys());
    AutoPtr<Vector<String>> tags(m_network.GetTestTags());
    for (std::int32_t c = 0; c < conditions->Size(); ++c) {
        m_countTable.Add(conditions->At(c), Long(0));
    }
    for (std::int32_t k = 0; k < testKeys->Size(); ++k) {
        m_countTable.Add(testKeys->At(k), Long(0));
    }
    for (std::int32_t t = 0; t < tags->Size(); ++t) {
        for (std::int32_t c = 0; c < conditions->Size(); ++c) {
            m_countTable.Add(Keys::Observation(conditions->At(c), tags->At(t)), Long(0));
        }
    }
    m_sampleCount = 0;
    std::vector<const Vector<String>*> testStates;
    for (std::int32_t t = 0; t < m_network.TestCount(); ++t) {
        testStates.push_back(&m_network.TestAt(t).States());
    }
    m_countIndex.Build(m_countTable, *conditions, testStates, *tags, m_network.Generation());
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
    if (!CountFast(hypothesis, results)) {
        // The keyed lookups raise what the fast path cannot, and report a missing key.
        const String condition = Keys::Condition(String(hypothesis));
        RaiseCount(condition);
        AutoPtr<Vector<String>> tags(m_network.GetTestTags());
        for (std::int32_t i = 0; i < expected; ++i) {
            const char result = results[i];
            if (result == '-') {
                continue;
            }
            RaiseCount(Keys::Conditional(tags->At(i), String(result), condition));
            RaiseCount(Keys::Observation(condition, tags->At(i)));
        }
    }
    ++m_sampleCount;
}

// Counts through the index when every count the sample needs is in it; leaves everything
// unchanged and returns false otherwise.
bool BayesianEngine::CountFast(std::string_view hypothesis, std::string_view results) {
    if (hypothesis.size() != 1 || !m_countIndex.Serves(m_network.Generation(), m_countTable)) {
        return false;
    }
    const std::int32_t condition =
        m_countIndex.ConditionOf(static_cast<unsigned char>(hypothesis[0]));
    if (condition < 0) {
        return false;
    }
    m_raised.resize(2 * results.size());
    Long** const raised = m_raised.data();
    std::size_t count = 0;
    for (std::size_t i = 0; i < results.size(); ++i) {
        const unsigned char result = static_cast<unsigned char>(results[i]);
        if (result == '-') {
            continue;
        }
        Long* conditional = m_countIndex.ConditionalCount(i, result, condition);
        Long* observation = m_countIndex.ObservationCount(i, condition);
        if (conditional == nullptr || observation == nullptr) {
            return false;
        }
        raised[count++] = conditional;
        raised[count++] = observation;
    }
    ++m_countIndex.ConditionCount(condition)->m_value;
    for (std::size_t k = 0; k < count; ++k) {
        ++raised[k]->m_value;
    }
    return true;
}

void BayesianEngine::RaiseCount(const String& key) {
    ++m_countTable.Get(key).m_value;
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
    InitializeThruFile(definitionFile);
    CopyDefinition(definition, trained);
    PrepareCountTable();
    const int listsDone = ReadSamples(samples);
    WriteOut("\n");
    FlushOut();
    OnSamplesRead();
    WriteTrainedFile(trained, listsDone);
    CloseWritten(trained, trainedFile);

    InitializeThruFile(trainedFile);
    OutputFile appended;
    if (!appended.Open(trainedFile.Std(), true)) {
        TRAP(kCannotOpenFile, trainedFile);
    }
    WriteDPCPValues(appended);
    CloseWritten(appended, trainedFile);

    WriteOut("End of training.\n");
    FlushOut();
    WriteOut("Number of sample lists processed: " + std::to_string(listsDone) + "\n");
    FlushOut();
    WriteOut("Total sample count: " + std::to_string(m_sampleCount) + "\n");
    FlushOut();
}

void BayesianEngine::CopyDefinition(InputFile& definition, OutputFile& trained) {
    std::string line;
    bool more = true;
    while (more) {
        more = definition.ReadLine(line);
        trained.Write(line);
        trained.Write("\n");
    }
    definition.Close();
}

// Hands every sample line that is not blank or a comment to the engine; returns listsDone.
int BayesianEngine::ReadSamples(InputFile& samples) {
    int listsDone = 0;
    int lineNumber = 0;
    const int total = samples.CountLineFeeds();
    std::string line;
    std::string display;
    bool more = true;
    while (more) {
        more = samples.ReadLine(line);
        const std::string_view trimmed = TrimView(line);
        if (trimmed.empty() || trimmed.front() == '#') {
            continue;
        }
        // 23 backspaces overwrite the previous display.
        WriteProgress(display, 23, ++lineNumber, total);
        ProcessSampleLine(String(trimmed), listsDone);
    }
    samples.Close();
    return listsDone;
}

void BayesianEngine::WriteTrainedFile(OutputFile& trained, int listsDone) {
    const std::time_t now = std::time(nullptr);
    trained.Write(std::string("\n# Trained by BayesianEngine ") + kTrainerVersion);
    trained.Write("\n# Date of training: " + TrainingDate(now));
    trained.Write("# Number of sample lists: " + std::to_string(listsDone));
    trained.Write("\n# Number of sample strings: " + std::to_string(m_sampleCount));
    trained.Write("\n\n\n# Count table:\n\n");
    WriteCountTable(trained);

    HashTable<Double> probabilities;
    DeriveProbabilities(probabilities);
    ApplyMinimumProbability(probabilities);
    WriteProbabilities(trained, probabilities);
}

void BayesianEngine::WriteCountTable(OutputFile& trained) {
    Ptr<Vector<String>> keys = m_countTable.GetKeys();
    std::string line;
    for (std::int32_t k = 0; k < keys->Size(); ++k) {
        const String& key = keys->At(k);
        line = "# C(" + key.Std() + ") = " + std::to_string(m_countTable.Get(key).m_value) + "\n";
        trained.Write(line);
    }
}

void BayesianEngine::DeriveProbabilities(HashTable<Double>& probabilities) {
    AutoPtr<Vector<String>> testKeys(m_network.GetTestKeys());
    for (std::int32_t k = 0; k < testKeys->Size(); ++k) {
        const String& key = testKeys->At(k);
        const String tag = Keys::TagOf(key);
        const String observationKey = Keys::Observation(Keys::ConditionOf(key), tag);
        const std::int32_t count = m_countTable.Get(key).m_value;
        const std::int32_t observed = m_countTable.Get(observationKey).m_value;
        if (count == 0) {
            WriteWarning("WARNING: found 0 count for state: " + key.Std());
        }
        double probability;
        if (observed == 0) {
            WriteWarning("******WARNING****** Found 0 count for state: " + observationKey.Std());
            if (m_countTable.Get(key).m_value != 0) {
                TRAP("Count number for state: ", key, " should be 0");
            }
            probability = 1.0 / m_network.GetTest(tag).GetStates()->Size();
        } else {
            probability = static_cast<double>(count) / static_cast<double>(observed);
        }
        probabilities.Add(key, Double(probability));
    }
}

void BayesianEngine::ApplyMinimumProbability(HashTable<Double>& probabilities) {
    // Entries of one test under one hypothesis state form a group; each group's members are
    // listed in key order, which is the order the donor is sought in.
    Ptr<Vector<String>> keys = probabilities.GetKeys();
    std::vector<Double*> values;
    std::vector<const std::vector<Double*>*> groupOf;
    std::map<std::pair<std::string, std::string>, std::vector<Double*>> groups;
    for (std::int32_t k = 0; k < keys->Size(); ++k) {
        const String& key = keys->At(k);
        values.push_back(&probabilities.Get(key));
        std::vector<Double*>& group =
            groups[{Keys::TagOf(key).Std(), Keys::HypothesisStateOf(key).Std()}];
        group.push_back(values.back());
        groupOf.push_back(&group);
    }
    for (std::size_t i = 0; i < values.size(); ++i) {
        const double value = values[i]->m_value;
        if (!(value < kMinimumProbability)) {
            continue;
        }
        Double* donor = groupOf[i]->front();
        for (Double* member : *groupOf[i]) {
            if (member->m_value > donor->m_value) {
                donor = member;
            }
        }
        const double delta = kMinimumProbability - value;
        values[i]->m_value = kMinimumProbability;
        donor->m_value = donor->m_value - delta;
    }
}

void BayesianEngine::WriteProbabilities(OutputFile& trained, HashTable<Double>& probabilities) {
    trained.Write("\n\n\n# Probabilities:\n\n");
    AutoPtr<Vector<String>> conditions = m_network.GetHypothesisConditions();
    const double prior = 1.0 / conditions->Size();
    std::int64_t total = 0;
    for (std::int32_t c = 0; c < conditions->Size(); ++c) {
        trained.Write(ProbabilityLine(conditions->At(c), prior));
        total += m_countTable.Get(conditions->At(c)).m_value;
    }
    if (total != m_sampleCount) {
        TRAP("m_countTable does not contain correct total count");
    }
    Ptr<Vector<String>> keys = probabilities.GetKeys();
    for (std::int32_t k = 0; k < keys->Size(); ++k) {
        trained.Write(ProbabilityLine(keys->At(k), probabilities.Get(keys->At(k)).m_value));
    }
}

void BayesianEngine::WriteDPCPValues(OutputFile& trained) {
    trained.Write("\n#\tDP values:\n#\t-----------\n");
    WriteFigures(trained, m_network.GetInference().GetDPValues());
    trained.Write("#\n#\n");
    trained.Write("#\tCP values:\n#\t-----------\n");
    WriteFigures(trained, m_network.GetInference().GetCPValues());
}

void BayesianEngine::WriteFigures(OutputFile& trained, AutoPtr<DubiousDataLists> figures) {
    SortDescending(figures);
    Ptr<Vector<String>> keys = figures->GetKeys();
    for (std::int32_t k = 0; k < keys->Size(); ++k) {
        Ptr<DubiousData> figure = figures->Get(keys->At(k));
        const String& tag = figure->Value();
        const String label = m_network.GetTest(tag).GetLabel();
        trained.Write("#\t" + DefaultFormat(figure->GetConfidence()) + "\t" + tag.Std() + "\t" +
                      label.Std() + "\n");
    }
}

void CloseWritten(OutputFile& file, const String& path) {
    if (!file.Close()) {
        TRAP("Cannot write file: ", path);
    }
}

}  // namespace tarnwick
