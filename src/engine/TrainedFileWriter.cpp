#include "engine/TrainedFileWriter.h"

#include <charconv>
#include <ctime>
#include <string>
#include <string_view>

#include "Bulwark/Console.h"
#include "Bulwark/OutputFile.h"
#include "engine/CountTable.h"
#include "engine/MinimumProbability.h"
#include "network/Figures.h"
#include "network/Inference.h"
#include "network/Keys.h"
#include "network/NaiveBayesNet.h"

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

void TrainedFileWriter::WriteCounted(int listsDone, int sampleCount) {
    WriteHeader(listsDone, sampleCount);
    WriteCountTable();
    std::vector<double> probabilities = DeriveProbabilities();
    std::vector<std::string_view> keys;
    for (std::int32_t k = 0; k < m_counts.ConditionalCount(); ++k) {
        keys.push_back(m_counts.KeyAt(m_counts.ConditionalPosition(k)).Std());
    }
    MinimumProbability::Raise(probabilities, keys);
    WriteProbabilities(probabilities, sampleCount);
}

void TrainedFileWriter::WriteHeader(int listsDone, int sampleCount) {
    const std::time_t now = std::time(nullptr);
    m_file.Write(std::string("\n# Trained by BayesianEngine ") + kTrainerVersion);
    m_file.Write("\n# Date of training: " + TrainingDate(now));
    m_file.Write("# Number of sample lists: " + std::to_string(listsDone));
    m_file.Write("\n# Number of sample strings: " + std::to_string(sampleCount));
    m_file.Write("\n\n\n# Count table:\n\n");
}

void TrainedFileWriter::WriteCountTable() {
    std::string lines;
    for (std::int32_t p = 0; p < m_counts.Size(); ++p) {
        lines += "# C(";
        lines += m_counts.KeyAt(p).Std();
        lines += ") = ";
        AppendInteger(lines, m_counts.CountAt(p));
        lines += '\n';
    }
    m_file.Write(lines);
}

// The probability of every conditional key, in table order: its count over its observation
// count, or an even share of its test's states when the test was never observed.
std::vector<double> TrainedFileWriter::DeriveProbabilities() const {
    std::vector<double> probabilities;
    WarningBatch warnings;
    for (std::int32_t k = 0; k < m_counts.ConditionalCount(); ++k) {
        const String& key = m_counts.KeyAt(m_counts.ConditionalPosition(k));
        const std::int32_t observation = m_counts.ObservationOf(k);
        if (observation < 0) {
            warnings.Hand();
            TRAP("Hashtable cannot find key: ",
                 Keys::Observation(Keys::ConditionOf(key), Keys::TagOf(key)));
        }
        const std::int32_t count = m_counts.CountAt(m_counts.ConditionalPosition(k));
        const std::int32_t observed = m_counts.CountAt(observation);
        if (count == 0) {
            warnings.Add("WARNING: found 0 count for state: " + key.Std());
        }
        // An observation count sums its conditional counts: when it is 0, so are they.
        if (observed == 0) {
            warnings.Add("******WARNING****** Found 0 count for state: " +
                         m_counts.KeyAt(observation).Std());
            probabilities.push_back(1.0 / m_counts.StatesOf(k));
        } else {
            probabilities.push_back(static_cast<double>(count) / static_cast<double>(observed));
        }
    }
    return probabilities;
}

void TrainedFileWriter::WriteProbabilities(const std::vector<double>& probabilities,
                                           int sampleCount) {
    m_file.Write("\n\n\n# Probabilities:\n\n");
    const std::int32_t conditions = m_counts.ConditionCount();
    const double prior = 1.0 / conditions;
    std::int64_t total = 0;
    std::string lines;
    for (std::int32_t c = 0; c < conditions; ++c) {
        AppendProbabilityLine(lines, m_counts.KeyAt(c), prior);
        total += m_counts.CountAt(c);
    }
    m_file.Write(lines);
    if (total != sampleCount) {
        TRAP("m_countTable does not contain correct total count");
    }
    lines.clear();
    for (std::size_t k = 0; k < probabilities.size(); ++k) {
        AppendProbabilityLine(
            lines, m_counts.KeyAt(m_counts.ConditionalPosition(static_cast<std::int32_t>(k))),
            probabilities[k]);
    }
    m_file.Write(lines);
}

// Each table is had, and ordered, before its heading is written: a table that cannot be
// computed leaves the file where the last completed section ended.
void TrainedFileWriter::WriteFigures(Inference& inference) {
    WriteTable("\n#\tDP values:\n#\t-----------\n", Figures::DPValues(inference), inference);
    m_file.Write("#\n#\n");
    WriteTable("#\tCP values:\n#\t-----------\n", Figures::CPValues(inference), inference);
}

void TrainedFileWriter::WriteTable(const char* heading, AutoPtr<DubiousDataLists> figures,
                                   const Inference& inference) {
    SortDescending(figures);
    m_file.Write(heading);
    Ptr<Vector<String>> keys = figures->GetKeys();
    for (std::int32_t k = 0; k < keys->Size(); ++k) {
        Ptr<DubiousData> figure = figures->Get(keys->At(k));
        const String& tag = figure->Value();
        const String label = inference.Network().GetTest(tag).GetLabel();
        m_file.Write("#\t" + DefaultFormat(figure->GetConfidence()) + "\t" + tag.Std() + "\t" +
                     label.Std() + "\n");
    }
}

}  // namespace tarnwick
