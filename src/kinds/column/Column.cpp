/*
 * Counts one column's values by distinct text and gathers the sums its kind is judged from. A
 * value is trimmed, set apart if it stands for a missing one, then hashed and looked up: a known
 * one raises its count, a new one is kept while there is room, and past that it feeds the
 * statistics and, when sampled, the overflow sums. Kept values are classified only when their sums
 * are asked for. Parts can also be resolved against a full column and added afterwards, and whole
 * columns merged. The methods that add or merge clear the decided mark, so that the figures are
 * judged again.
 */
#include "kinds/column/Column.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "kinds/base/KindsError.h"
#include "kinds/base/Text.h"

namespace tarnwick::kinds {

namespace {

// Beyond the distinct values kept, one value in this many is classified for the others.
constexpr std::uint64_t kSampleEvery = 32;

// x rounded half away from zero, as std::llround rounds it, for 0 <= x < 2^52 without a call
// into libm: below 2^52, the fraction left by the truncation is exact.
std::uint64_t Rounded(double x) {
    const auto whole = static_cast<std::uint64_t>(x);
    // Comparing the fraction, rather than adding 0.5 before truncating, keeps the largest double
    // below 0.5 at 0; the addition would round it up to 1.
    return whole + (x - static_cast<double>(whole) >= 0.5 ? 1 : 0);
}

// Whether a value beyond the kept ones is classified: decided by its bytes alone, so that every
// process and every order of adding takes the same values.
bool IsSampled(std::string_view value) {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (char c : value) {
        // The cast matters: where char is signed, a byte from 0x80 up would extend its sign into
        // the high bits, and platforms would sample different values.
        hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3ULL;
    }
    return (hash >> 32) % kSampleEvery == 0;
}

}  // namespace

// The model is held by reference and must outlive the column. Each sum has one entry per kind and
// a last one for the states of no kind.
Column::Column(const KindModel& model) : m_model(model) {
    const std::size_t entries = model.Kinds().size() + 1;
    m_overflow.top.assign(entries, 0);
    m_overflow.mass.assign(entries, 0);
}

bool Column::IsEmpty(std::string_view trimmed) {
    if (trimmed.empty()) {
        return true;
    }
    // Every marker begins with one of these, which most short values do not.
    const char first = trimmed.front();
    // The longest marker has four characters. One added to the list below that is longer, or
    // begins otherwise, would never match unless this test changes too.
    if (trimmed.size() > 4 ||
        (first != 'N' && first != 'n' && first != '-' && first != '?' && first != '#')) {
        return false;
    }
    // Views of fixed lengths, so that no call measures a marker each time.
    static constexpr std::string_view kMarkers[] = {
        "NA", "N/A", "n/a", "NaN", "nan", "null", "NULL", "None", "none", "-", "--", "?", "#N/A"};
    for (std::string_view marker : kMarkers) {
        if (trimmed == marker) {
            return true;
        }
    }
    return false;
}

void Column::Add(std::string_view value, std::uint64_t count) {
    AddTrimmed(TrimBlanks(value), count);
}

void Column::CheckRoom(std::uint64_t total, std::uint64_t more, const char* what) {
    // ~total is the room left below 2^64, so the test itself cannot overflow: at the largest total
    // it is 0 and any further count is refused. Callers check before they add.
    if (more > ~total) {
        throw KindsError(std::string("A column counts at most 18446744073709551615 ") + what);
    }
}

void Column::AddTrimmed(std::string_view value, std::uint64_t count) {
    if (count == 0) {
        return;
    }
    m_decided = false;
    if (IsEmpty(value)) {
        CheckRoom(m_empty, count, "empty values");
        m_empty += count;
        m_statistics.AddEmpty(value, count);
        return;
    }
    AddHashed(value, HashBytes(value), count);
}

void Column::AddPrepared(std::string_view value, std::uint64_t hash) {
    m_decided = false;
    // Trimming and the marker test are skipped here, and the hash must be the one HashBytes gives,
    // since AddTrimmed looks up the same values by it.
    AddHashed(value, hash, 1);
}

void Column::AddCounted(const DistinctValues& values, const DistinctValues& empty) {
    m_decided = false;
    for (const Entry& marker : empty.Entries()) {
        AddTrimmed(empty.ValueOf(marker), marker.count);
    }
    const std::vector<Entry>& entries = values.Entries();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // The slot of the value four places ahead is asked for now, so that it can arrive while
        // the ones between are added.
        if (i + 4 < entries.size()) {
            m_distinct.Prefetch(entries[i + 4].hash);
        }
        AddHashed(values.ValueOf(entries[i]), entries[i].hash, entries[i].count);
    }
}

void Column::AddHashed(std::string_view value, std::uint64_t hash, std::uint64_t count) {
    // Every other count of the column is at most this one.
    CheckRoom(m_values, count, "values");
    m_values += count;
    std::size_t slot = 0;
    // A kept value is counted even when the column is full, since the lookup comes before the
    // limits. The slot it fills in is what Keep takes below.
    if (Entry* entry = m_distinct.Find(value, hash, slot)) {
        entry->count += count;
        return;
    }
    const std::size_t kept = m_distinct.Bytes() + value.size();
    // A value that would pass a limit is turned away: with 16777210 bytes kept, one of 10 bytes
    // would make 16777220, above the 16777216 allowed. m_full then stays set, so a shorter value
    // that would still fit is not kept later.
    if (m_full || m_distinct.Size() == kMaximumDistinct || kept > kMaximumKeptBytes ||
        kept + (m_distinct.Size() + 1) * kEntryBytes > m_bound) {
        m_full = true;
        m_capped = true;
        m_overflowValues += count;
        // The statistics get each value beyond the kept ones, the classifier only the sampled
        // ones, as classifying is done per occurrence here and not once per distinct value.
        m_statistics.AddBeyond(m_distinct, value, hash, count);
        if (IsSampled(value)) {
            m_sampledValues += count;
            Classify(value, count, m_overflow, m_scratch);
        }
        return;
    }
    m_distinct.Keep(value, hash, count, slot);
}

void Column::Classify(std::string_view value, std::uint64_t count, Sums& sums,
                      Scratch& scratch) const {
    std::size_t likeliest = 0;
    const std::vector<double>& confidences = Confidences(value, likeliest, scratch);
    // The sums must come from NewSums or have its size; with empty ones this index would wrap
    // around.
    const std::size_t background = sums.top.size() - 1;
    const auto slot = [&](std::size_t state) {
        const int kind = m_model.KindOfState(state);
        return kind == KindModel::kNoKind ? background : static_cast<std::size_t>(kind);
    };
    // An occurrence counts whole for its likeliest kind here, while its confidences are spread
    // over the kinds below.
    sums.top[slot(likeliest)] += count;
    // The states a value's checks or lists rule out, most of them, add nothing.
    for (std::size_t h = 0; h < confidences.size(); ++h) {
        if (confidences[h] != 0) {
            // Several states may share a slot and add up in it. The count is widened before the
            // multiplication, which could pass 64 bits otherwise. A confidence of 0.75 met 3 times
            // adds 3 * 786432 = 2359296.
            sums.mass[slot(h)] +=
                static_cast<MassSum>(count) * Rounded(confidences[h] * kConfidenceUnit);
        }
    }
}

void Column::Resolve(std::string_view value, std::uint64_t hash, Scratch& scratch,
                     Resolved& into) const {
    ++into.values;
    const std::size_t kept = m_distinct.IndexOf(value, hash);
    if (kept != DistinctValues::kNone) {
        // The index stands for the value until AddResolved, so the kept values must not change in
        // between, which holds once the column is full. Repeats are listed again, each with a
        // count of 1.
        into.kept.emplace_back(kept, 1);
        return;
    }
    ++into.beyond;
    into.statistics.AddBeyond(m_distinct, value, hash, 1);
    if (IsSampled(value)) {
        ++into.sampled;
        // into.sums must have been set from NewSums before the first value is resolved.
        Classify(value, 1, into.sums, scratch);
    }
}

void Column::AddResolved(const Resolved& resolved, const DistinctValues& empty) {
    m_decided = false;
    for (const Entry& marker : empty.Entries()) {
        AddTrimmed(empty.ValueOf(marker), marker.count);
    }
    // resolved.values covers the kept and the beyond ones together, so this one check, made before
    // either is added, is enough for both.
    CheckRoom(m_values, resolved.values, "values");
    m_values += resolved.values;
    for (const auto& [kept, count] : resolved.kept) {
        m_distinct.AddCount(kept, count);
    }
    if (resolved.beyond != 0) {
        m_capped = true;
        m_overflowValues += resolved.beyond;
        m_sampledValues += resolved.sampled;
        m_overflow.Add(resolved.sums);
        m_statistics.Merge(resolved.statistics);
    }
}

void Column::Sums::Add(const Sums& other) {
    // Both sides must have the same number of kinds: the other's entries are read by this one's
    // size, unchecked.
    for (std::size_t k = 0; k < top.size(); ++k) {
        top[k] += other.top[k];
        mass[k] += other.mass[k];
    }
}

Column::Sums Column::NewSums() const {
    return Sums{std::vector<std::uint64_t>(m_overflow.top.size(), 0),
                std::vector<MassSum>(m_overflow.mass.size(), 0)};
}

void Column::SumKept(std::size_t begin, std::size_t end, Scratch& scratch, Sums& sums) const {
    // Ranges that do not overlap can be summed by several threads, each with its own scratch and
    // sums, and joined with Sums::Add.
    for (std::size_t i = begin; i < end; ++i) {
        const Entry& entry = m_distinct.At(i);
        Classify(ValueOf(entry), entry.count, sums, scratch);
    }
}

Column::Sums Column::SumsOf(const std::vector<std::string_view>& distinct, bool recased) {
    // The sums given to DecideWith hold for the texts as kept; recased texts may classify
    // differently and are always summed anew.
    if (m_keptSums != nullptr && !recased) {
        return *m_keptSums;
    }
    Sums sums = NewSums();
    for (std::size_t i = 0; i < distinct.size(); ++i) {
        // The counts are taken by position, so distinct must list the kept values in their own
        // order.
        Classify(distinct[i], m_distinct.At(i).count, sums, m_scratch);
    }
    return sums;
}

const Column::Figures& Column::DecideWith(const Sums& kept) {
    // When the figures still stand, the given sums are not looked at.
    if (!m_decided) {
        m_keptSums = &kept;
        // Whatever Judge throws, the sums are the caller's only during this call.
        struct Forget {
            // A reference to the member itself, so that the destructor clears it on a throw as
            // well. m_decided is then still false, and the next call judges again.
            const Sums*& sums;
            ~Forget() { sums = nullptr; }
        } forget{m_keptSums};
        m_figures = Judge();
        m_decided = true;
    }
    return m_figures;
}

void Column::Merge(const Column& other) {
    m_decided = false;
    // Fingerprints are compared only when the two columns do not share one model object.
    if (&other.m_model != &m_model && other.m_model.Fingerprint() != m_model.Fingerprint()) {
        throw KindsError("Columns of different kinds models cannot be merged");
    }
    // Both totals are checked in full before any count changes, so a refused merge leaves the
    // counts as they were.
    CheckRoom(m_values, other.m_values, "values");
    CheckRoom(m_empty, other.m_empty, "empty values");
    // A column without values takes the other's name, and an other without values may have any
    // name; two filled columns must agree.
    if (other.m_name != m_name && !other.IsFresh()) {
        if (!IsFresh()) {
            throw KindsError("Columns of different names cannot be merged");
        }
        Name(other.m_name);
    }
    for (std::size_t k = 0; k < m_overflow.top.size(); ++k) {
        m_overflow.top[k] += other.m_overflow.top[k];
        m_overflow.mass[k] += other.m_overflow.mass[k];
    }
    // The other's values beyond its kept ones were counted by it; its entries are added as
    // values.
    m_values += other.m_overflowValues;
    m_overflowValues += other.m_overflowValues;
    m_sampledValues += other.m_sampledValues;
    m_empty += other.m_empty;
    m_capped = m_capped || other.m_capped;
    m_statistics.Merge(other.m_statistics);
    for (const Entry& entry : other.m_distinct.Entries()) {
        // An entry that finds no room here joins this column's overflow with its whole count, and
        // is sampled by the same rule of bytes.
        AddTrimmed(other.ValueOf(entry), entry.count);
    }
}

std::string_view Column::Example(int i) const {
    // A negative i becomes a huge index, which at() refuses with std::out_of_range, as it does any
    // i past the last kept value.
    return ValueOf(m_distinct.Entries().at(static_cast<std::size_t>(static_cast<unsigned>(i))));
}

}  // namespace tarnwick::kinds
