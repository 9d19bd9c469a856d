#include "engine/BayesianEngine.h"

#include <charconv>
#include <ctime>
#include <functional>
#include <unordered_map>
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

void AppendInteger(std::string& text, std::int32_t number) {
    char digits[16];
    const std::to_chars_result written = std::to_chars(digits, digits + sizeof digits, number);
    text.append(digits, written.ptr);
}

// "P(%s) = %lf\n": six decimals in fixed notation, the digits printf gives.
void AppendProbabilityLine(std::string& text, const String& key, double probability) {
    char digits[400];
    const std::to_chars_result written =
        std::to_chars(digits, digits + sizeof digits, probability, std::chars_format::fixed, 6);
    text += "P(";
    text += key.Std();
    text += ") = ";
    text.append(digits, written.ptr);
    text += '\n';
}

// The groups of the minimum probability: keys with the same tag and hypothesis state are in
// one group; each key gets its group's number.
struct GroupHash {
    std::size_t operator()(const std::pair<std::string_view, std::string_view>& group) const {
        const std::hash<std::string_view> hash;
        return hash(group.first) * 31 + hash(group.second);
    }
};

std::vector<std::int32_t> MinimumProbabilityGroups(const std::vector<std::string_view>& keys) {
    std::unordered_map<std::pair<std::string_view, std::string_view>, std::int32_t, GroupHash>
        numbers;
    numbers.reserve(keys.size());
    std::vector<std::int32_t> groups;
    for (const std::string_view key : keys) {
        groups.push_back(numbers
                             .emplace(Keys::TagAndHypothesisStateOf(key),
                                      static_cast<std::int32_t>(numbers.size()))
                             .first->second);
    }
    return groups;
}

std::vector<std::int32_t> MinimumProbabilityGroups(const CountTable& counts) {
    std::vector<std::string_view> keys;
    for (std::int32_t k = 0; k < counts.ConditionalCount(); ++k) {
        keys.push_back(counts.KeyAt(counts.ConditionalPosition(k)).Std());
    }
    return MinimumProbabilityGroups(keys);
}

// Entries are raised one after the other in order, so that an entry raised earlier is no
// longer below the minimum and a donor can give to several entries of its group; the donor is
// the first entry of the group with the greatest value.
void RaiseToTheMinimum(std::vector<double>& values, const std::vector<std::int32_t>& groups) {
    std::vector<std::vector<std::size_t>> members;
    for (std::size_t k = 0; k < groups.size(); ++k) {
        if (static_cast<std::size_t>(groups[k]) >= members.size()) {
            members.resize(static_cast<std::size_t>(groups[k]) + 1);
        }
        members[groups[k]].push_back(k);
    }
    for (std::size_t i = 0; i < values.size(); ++i) {
        const double value = values[i];
        if (!(value < BayesianEngine::kMinimumProbability)) {
            continue;
        }
        const std::vector<std::size_t>& group = members[groups[i]];
        std::size_t donor = group.front();
        for (const std::size_t member : group) {
            if (values[member] > values[donor]) {
                donor = member;
            }
        }
        const double delta = BayesianEngine::kMinimumProbability - value;
        values[i] = BayesianEngine::kMinimumProbability;
        values[donor] = values[donor] - delta;
    }
}

// The warnings of one step, gathered and handed to standard output at once: nothing writes
// to standard error between two of them, so a host capturing both descriptors sees the same
// order, and a run with hundreds of warnings makes one write instead of one per warning. They
// are handed over before the step reports a failure, and when it is left in any other way.
class WarningBatch {
  public:
    WarningBatch() = default;
    WarningBatch(const WarningBatch&) = delete;
    WarningBatch& operator=(const WarningBatch&) = delete;
    ~WarningBatch() { Hand(); }

    void Add(std::string_view text) {
        m_text += text;
        m_text += '\n';
    }
    void Hand() {
        if (!m_text.empty()) {
            WriteOut(m_text);
            FlushOut();
            m_text.clear();
        }
    }

  private:
    std::string m_text;
};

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
    WriteTrainedFile(trained, listsDone);
    FlushWritten(trained, trainedFile.Std());
    LoadWritten(trained.Copy(), trainedFile);
    WriteDPCPValues(trained);
    CloseWritten(trained, trainedFile.Std());

    WriteOut("End of training.\n");
    FlushOut();
    WriteOut("Number of sample lists processed: " + std::to_string(listsDone) + "\n");
    FlushOut();
    WriteOut("Total sample count: " + std::to_string(m_sampleCount) + "\n");
    FlushOut();
}

// Loads the trained file as reading it back would give it, from what was written: the path
// may name a pipe or a device, which would not give it again.
void BayesianEngine::LoadWritten(const std::string& written, const String& trainedFile) {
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

void BayesianEngine::WriteTrainedFile(OutputFile& trained, int listsDone) {
    const std::time_t now = std::time(nullptr);
    trained.Write(std::string("\n# Trained by BayesianEngine ") + kTrainerVersion);
    trained.Write("\n# Date of training: " + TrainingDate(now));
    trained.Write("# Number of sample lists: " + std::to_string(listsDone));
    trained.Write("\n# Number of sample strings: " + std::to_string(m_sampleCount));
    trained.Write("\n\n\n# Count table:\n\n");
    WriteCountTable(trained);

    std::vector<double> probabilities;
    DeriveProbabilities(probabilities);
    RaiseToTheMinimum(probabilities, MinimumProbabilityGroups(m_countTable));
    WriteProbabilities(trained, probabilities);
}

void BayesianEngine::WriteCountTable(OutputFile& trained) {
    std::string lines;
    for (std::int32_t p = 0; p < m_countTable.Size(); ++p) {
        lines += "# C(";
        lines += m_countTable.KeyAt(p).Std();
        lines += ") = ";
        AppendInteger(lines, m_countTable.CountAt(p));
        lines += '\n';
    }
    trained.Write(lines);
}

// The probability of every conditional key, in table order: its count over its observation
// count, or an even share of its test's states when the test was never observed.
void BayesianEngine::DeriveProbabilities(std::vector<double>& probabilities) {
    WarningBatch warnings;
    for (std::int32_t k = 0; k < m_countTable.ConditionalCount(); ++k) {
        const String& key = m_countTable.KeyAt(m_countTable.ConditionalPosition(k));
        const std::int32_t observation = m_countTable.ObservationOf(k);
        if (observation < 0) {
            warnings.Hand();
            TRAP("Hashtable cannot find key: ",
                 Keys::Observation(Keys::ConditionOf(key), Keys::TagOf(key)));
        }
        const std::int32_t count = m_countTable.CountAt(m_countTable.ConditionalPosition(k));
        const std::int32_t observed = m_countTable.CountAt(observation);
        if (count == 0) {
            warnings.Add("WARNING: found 0 count for state: " + key.Std());
        }
        // An observation count sums its conditional counts: when it is 0, so are they.
        if (observed == 0) {
            warnings.Add("******WARNING****** Found 0 count for state: " +
                         m_countTable.KeyAt(observation).Std());
            probabilities.push_back(1.0 / m_countTable.StatesOf(k));
        } else {
            probabilities.push_back(static_cast<double>(count) / static_cast<double>(observed));
        }
    }
}

void BayesianEngine::ApplyMinimumProbability(HashTable<Double>& probabilities) {
    Ptr<Vector<String>> keys = probabilities.GetKeys();
    std::vector<std::string_view> texts;
    std::vector<double> values;
    for (std::int32_t k = 0; k < keys->Size(); ++k) {
        texts.push_back(keys->At(k).Std());
        values.push_back(probabilities.Get(keys->At(k)).m_value);
    }
    RaiseToTheMinimum(values, MinimumProbabilityGroups(texts));
    for (std::int32_t k = 0; k < keys->Size(); ++k) {
        probabilities.Get(keys->At(k)).m_value = values[k];
    }
}

void BayesianEngine::WriteProbabilities(OutputFile& trained,
                                        const std::vector<double>& probabilities) {
    trained.Write("\n\n\n# Probabilities:\n\n");
    const std::int32_t conditions = m_countTable.ConditionCount();
    const double prior = 1.0 / conditions;
    std::int64_t total = 0;
    std::string lines;
    for (std::int32_t c = 0; c < conditions; ++c) {
        AppendProbabilityLine(lines, m_countTable.KeyAt(c), prior);
        total += m_countTable.CountAt(c);
    }
    trained.Write(lines);
    if (total != m_sampleCount) {
        TRAP("m_countTable does not contain correct total count");
    }
    lines.clear();
    for (std::size_t k = 0; k < probabilities.size(); ++k) {
        AppendProbabilityLine(
            lines,
            m_countTable.KeyAt(m_countTable.ConditionalPosition(static_cast<std::int32_t>(k))),
            probabilities[k]);
    }
    trained.Write(lines);
}

// Each table is had, and ordered, before its heading is written: a table that cannot be
// computed leaves the file where the last completed section ended.
void BayesianEngine::WriteDPCPValues(OutputFile& trained) {
    WriteFigures(trained, "\n#\tDP values:\n#\t-----------\n",
                 m_network.GetInference().GetDPValues());
    trained.Write("#\n#\n");
    WriteFigures(trained, "#\tCP values:\n#\t-----------\n",
                 m_network.GetInference().GetCPValues());
}

void BayesianEngine::WriteFigures(OutputFile& trained, const char* heading,
                                  AutoPtr<DubiousDataLists> figures) {
    SortDescending(figures);
    trained.Write(heading);
    Ptr<Vector<String>> keys = figures->GetKeys();
    for (std::int32_t k = 0; k < keys->Size(); ++k) {
        Ptr<DubiousData> figure = figures->Get(keys->At(k));
        const String& tag = figure->Value();
        const String label = m_network.GetTest(tag).GetLabel();
        trained.Write("#\t" + DefaultFormat(figure->GetConfidence()) + "\t" + tag.Std() + "\t" +
                      label.Std() + "\n");
    }
}

}  // namespace tarnwick
