// A column's accumulator: the values of one column counted by distinct value (up to a bound,
// beyond which one value in 32, chosen by its bytes, is classified as it comes and stands for
// the others), and the decision of its kind.
#ifndef TARNWICK_KINDS_COLUMN_H
#define TARNWICK_KINDS_COLUMN_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kinds/column/ColumnJudgement.h"
#include "kinds/column/ColumnStatistics.h"
#include "kinds/column/DistinctValues.h"
#include "kinds/model/KindModel.h"

namespace tarnwick::kinds {

class Column {
  public:
    // Distinct values kept per column: bounds the memory whatever the number of rows.
    static constexpr std::size_t kMaximumDistinct = 65536;
    // ... and while their bytes fit this, so that long values keep the memory bounded too.
    static constexpr std::size_t kMaximumKeptBytes = std::size_t{16} << 20;
    static constexpr int kExamples = 3;

    struct Figures {
        int kind = KindModel::kNoKind;
        double share = 0;
        // The probability that the answer, the kind or no kind, is right.
        double confidence = 0;
        std::uint64_t values = 0;
        std::uint64_t empty = 0;
        std::uint64_t distinct = 0;
        bool distinctCapped = false;
        int alternatives[2] = {KindModel::kNoKind, KindModel::kNoKind};
        double alternativeShares[2] = {0, 0};
        int examples = 0;
        // The kind the column was weighed for, the probability that it is of it, and what
        // counted against it (ColumnJudgement::Against bits).
        int closest = KindModel::kNoKind;
        double closestConfidence = 0;
        unsigned against = 0;
    };

    explicit Column(const KindModel& model);

    // The memory the kept distinct values may take (their bytes, entries and slots), below
    // the bounds above: past it, the column's figures are estimates as past kMaximumDistinct.
    // Before the first value; a column is bounded by the bounds above alone otherwise.
    void Bound(std::size_t bytes) {
        m_bound = bytes;
        m_statistics.Bound(bytes);
    }
    // What a kept value costs beside its bytes, and what a column costs whatever it keeps.
    static constexpr std::size_t kEntryBytes =
        sizeof(DistinctValues::Entry) + 4 * sizeof(std::uint64_t);
    static constexpr std::size_t kColumnBytes = 4096;

    // The column's name, its header, before its first value: the kinds it names
    // (KindsNamedBy) are taken kHeaderWeight times likelier for each of its values.
    void Name(std::string_view name);
    const std::string& GetName() const { return m_name; }
    const KindModel& Model() const { return m_model; }
    // The kinds its name names, of this model.
    const std::vector<int>& NamedKinds() const { return m_namedKinds; }
    // A value's kinds as this column weighs them, likeliest first (ties in the network's
    // order), as KindModel::Classify ranks them; valid until the column's next call.
    const std::vector<KindModel::Ranked>& Rank(std::string_view value, std::size_t top);

    void Add(std::string_view value, std::uint64_t count);
    // One value already trimmed, not empty (IsEmpty), with its HashBytes; Prefetch asks the
    // memory for what adding a value of that hash reads first.
    void AddPrepared(std::string_view value, std::uint64_t hash);
    void Prefetch(std::uint64_t hash) const { m_distinct.Prefetch(hash); }
    // Values counted elsewhere, trimmed, in the order first seen there, after the ones before:
    // as if each had been added where it first came; the empty ones by their markers.
    void AddCounted(const DistinctValues& values, const DistinctValues& empty);
    void Merge(const Column& other);
    // The state as bytes, and the state of such bytes added to this column.
    const std::string& Save();
    void Load(std::string_view bytes);
    // The figures are worked out once and kept until the column next changes.
    const Figures& Decide();
    // Distinct value i in the order first seen, and how often it came.
    std::string_view Example(int i) const;
    std::size_t Distinct() const { return m_distinct.Size(); }
    std::uint64_t CountOf(std::size_t i) const { return m_distinct.Entries().at(i).count; }

    // The statistics beside the kind, in the order of the kind of that id.
    ColumnStatistics::Figures Statistics(std::string_view kindId) const {
        return m_statistics.Describe(m_distinct, kindId);
    }

    // True for a value that stands for a missing one: blanks only, or a usual marker.
    static bool IsEmpty(std::string_view trimmed);

    // A sum of confidences in fixed point: up to 2^64 occurrences of 2^20 units each.
    __extension__ typedef unsigned __int128 MassSum;
    // Sums per kind (the background last): occurrences whose likeliest kind it is, and the
    // confidences in fixed point, so that any order of adding gives the same figures.
    struct Sums {
        std::vector<std::uint64_t> top;
        std::vector<MassSum> mass;
        void Add(const Sums& other);
    };
    // What classifying a value takes beside the model and the column, so that several threads
    // classify one column's values at once, each with its own.
    struct Scratch {
        ClassifyState state;
        std::vector<double> weighed;
    };
    Sums NewSums() const;
    // The kept distinct values from begin to end (in the order first seen) classified into
    // sums, with their counts; the column is only read.
    void SumKept(std::size_t begin, std::size_t end, Scratch& scratch, Sums& sums) const;
    // Decide with the sums of all the kept values added already (SumKept).
    const Figures& DecideWith(const Sums& kept);

    // Whether the column keeps no more distinct values: once a value finds no room, none after
    // it is kept either, so that the kept values are the first ones met and are only read from
    // then on.
    bool Full() const { return m_full; }
    // The values of a part beyond a full column's kept ones (FollowedBeyond: the orders its
    // statistics follow there, taken when it became full).
    unsigned FollowedBeyond() const { return m_statistics.Followed(); }
    // A part's values (trimmed, not empty, each as it comes) against a full column's kept
    // values: the counts of the kept ones, and the others summed as the column sums the
    // values beyond its kept ones. The column is only read, so that other threads resolve
    // parts while one adds those before them.
    struct Resolved {
        std::vector<std::pair<std::size_t, std::uint64_t>> kept;
        std::uint64_t values = 0;
        std::uint64_t beyond = 0;
        std::uint64_t sampled = 0;
        Sums sums;
        ColumnStatistics statistics;
    };
    void Resolve(std::string_view value, std::uint64_t hash, Scratch& scratch,
                 Resolved& into) const;
    // A part resolved, after the values before it; its empty values by their markers.
    void AddResolved(const Resolved& resolved, const DistinctValues& empty);

  private:
    using Entry = DistinctValues::Entry;

    // Confidences are summed in units of 2^-20.
    static constexpr double kConfidenceUnit = 1048576.0;

    void AddTrimmed(std::string_view value, std::uint64_t count);
    // Refuses counts that would pass what a column counts.
    static void CheckRoom(std::uint64_t total, std::uint64_t more, const char* what);
    void AddHashed(std::string_view value, std::uint64_t hash, std::uint64_t count);
    bool IsFresh() const { return m_values == 0 && m_empty == 0; }
    // The confidences of a value's states, with the name's kinds weighed in.
    const std::vector<double>& Confidences(std::string_view value, std::size_t& likeliest,
                                           Scratch& scratch) const;
    void Classify(std::string_view value, std::uint64_t count, Sums& sums, Scratch& scratch) const;
    // The distinct values' sums (as kept, or recased): those given to DecideWith, if any,
    // for the values as kept.
    Sums SumsOf(const std::vector<std::string_view>& distinct, bool recased);
    // The kept values' sums (distinct: their texts, as kept or recased) and the column's
    // judgement of them, into figures.
    Figures Judge();
    // A column of no kind weighed for a kind that the layout of a share of its values shows
    // where no single value's answer does (free text, names of people).
    void WeighLaidOut(const ColumnJudgement& judgement,
                      const std::vector<std::string_view>& distinct, int kind, double share,
                      Figures& figures);
    void Weigh(const ColumnJudgement& judgement, const std::vector<std::string_view>& distinct,
               bool recased, Figures& figures);
    bool IsNamed(int kind) const;  // by the header
    // The one kind of names (city, person, country) the header says the column holds, if any.
    int HintedNames() const;
    // The judgement's answer into the figures.
    static void TakeVerdict(const ColumnJudgement::Verdict& verdict, Figures& figures);

    const KindModel& m_model;
    // The column's own classifying, so that columns of one model go their own ways.
    Scratch m_scratch;
    const Sums* m_keptSums = nullptr;
    std::string_view ValueOf(const Entry& entry) const { return m_distinct.ValueOf(entry); }

    DistinctValues m_distinct;
    std::size_t m_bound = ~std::size_t{0};
    Sums m_overflow;
    std::uint64_t m_values = 0;
    std::uint64_t m_empty = 0;
    bool m_capped = false;
    bool m_full = false;
    // Occurrences of values beyond the kept ones, and those of them classified.
    std::uint64_t m_overflowValues = 0;
    std::uint64_t m_sampledValues = 0;
    Figures m_figures;
    bool m_decided = false;
    std::string m_saved;
    std::string m_name;
    std::vector<int> m_namedKinds;
    // Per state of the network: its weight from the name (empty when the name names none).
    std::vector<double> m_stateWeights;
    ColumnStatistics m_statistics;
};

}  // namespace tarnwick::kinds

#endif
