#include "network/Inference.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <type_traits>

#include "network/EvenWidth.h"
#include "network/Keys.h"
#include "network/NaiveBayesNet.h"

namespace tarnwick {

namespace {

constexpr std::int32_t kWordBits = 64;

// The bits of word that fall into [from, to).
std::uint64_t RangeMask(std::int32_t word, std::int32_t from, std::int32_t to) {
    const std::int32_t low = std::max(from, word * kWordBits) - word * kWordBits;
    const std::int32_t high = std::min(to, (word + 1) * kWordBits) - word * kWordBits;
    const std::uint64_t below =
        high == kWordBits ? ~std::uint64_t{0} : (std::uint64_t{1} << high) - 1;
    return below & ~((std::uint64_t{1} << low) - 1);
}

std::int32_t CountClear(const std::vector<std::uint64_t>& bits, std::int32_t from,
                        std::int32_t to) {
    std::int32_t count = 0;
    for (std::int32_t word = from / kWordBits; word <= (to - 1) / kWordBits; ++word) {
        count += BitCount(~bits[word] & RangeMask(word, from, to));
    }
    return count;
}

void SetAll(std::vector<std::uint64_t>& bits, std::int32_t from, std::int32_t to) {
    for (std::int32_t word = from / kWordBits; word <= (to - 1) / kWordBits; ++word) {
        bits[word] |= RangeMask(word, from, to);
    }
}

// The position of the n-th set bit of bits, counting from 1; there must be one. Halves the
// word six times instead of clearing up to 63 bits one by one.
std::int32_t SelectBit(std::uint64_t bits, std::int32_t n) {
    std::int32_t position = 0;
    for (std::int32_t width = kWordBits / 2; width > 0; width /= 2) {
        const std::int32_t low = BitCount(bits & ((std::uint64_t{1} << width) - 1));
        if (n > low) {
            n -= low;
            bits >>= width;
            position += width;
        }
    }
    return position;
}

// The position of the n-th clear bit in [from, to), counting from 1; there must be one.
std::int32_t NthClear(const std::vector<std::uint64_t>& bits, std::int32_t from, std::int32_t to,
                      std::int32_t n) {
    for (std::int32_t word = from / kWordBits;; ++word) {
        const std::uint64_t clear = ~bits[word] & RangeMask(word, from, to);
        const std::int32_t count = BitCount(clear);
        if (n > count) {
            n -= count;
            continue;
        }
        return word * kWordBits + SelectBit(clear, n);
    }
}

// Row i of kOneButOne is 0.0 at i and 1.0 elsewhere; row kMostWidth is 1.0 throughout.
struct Weights {
    alignas(16) double rows[kMostWidth + 1][kMostWidth];
};
constexpr Weights MakeOneButOne() {
    Weights weights{};
    for (std::size_t row = 0; row <= kMostWidth; ++row) {
        for (std::size_t k = 0; k < kMostWidth; ++k) {
            weights.rows[row][k] = k == row ? 0.0 : 1.0;
        }
    }
    return weights;
}
constexpr Weights kOneButOne = MakeOneButOne();

// Columns start at whole blocks of an array of doubles, so at 16 bytes.
const double* AlignedColumn(const double* column) {
    return static_cast<const double*>(__builtin_assume_aligned(column, 16));
}

char SingleCharacter(const String& state) {
    if (state.Length() != 1) {
        TRAP("Test value must be 1 character only");
    }
    return state.Std()[0];
}

int LargestDifference(const std::vector<double>& values) {
    int largest = 0;
    for (std::size_t i = 0; i < values.size(); ++i) {
        for (std::size_t j = i + 1; j < values.size(); ++j) {
            const int difference = std::abs(static_cast<int>(values[i] - values[j]));
            if (difference > largest) {
                largest = difference;
            }
        }
    }
    return largest;
}

}  // namespace

void Inference::Forget() {
    m_state.checked = false;
    m_state.index.Invalidate();
    if (m_state.confidenceCache.Size() > 0) {
        m_state.confidenceCache.Clear();
    }
    if (m_state.productCache.Size() > 0) {
        m_state.productCache.Clear();
    }
}

const ProbabilityIndex& Inference::Index() {
    if (!m_state.index.IsBuilt()) {
        m_state.index.Build(*m_network.GetHypothesis().Get(), m_network.TestOrder());
    }
    return m_state.index;
}

std::int32_t Inference::ConditionIndex(const String& condition) {
    const std::int32_t index = Index().FindCondition(condition.Std());
    if (index < 0) {
        TRAP("Given hypothesis does not exist: ", condition);
    }
    return index;
}

void Inference::CheckResultsLength(std::string_view results) const {
    const std::int32_t length = static_cast<std::int32_t>(results.size());
    if (length != m_network.TestCount()) {
        TRAP("Expected ", m_network.TestCount(), " test results but got ", length,
             ". Test results:\n", std::string(results));
    }
}

double Inference::GetConfidenceLevel(const String& condition, const String& results) {
    CheckResultsLength(results.Std());
    if (!Keys::IsCondition(condition)) {
        TRAP("Hypothesis must start with H=");
    }
    const std::int32_t asked = ConditionIndex(condition);
    Query query = QueryOf(results.Std());
    return LevelOf(query, asked);
}

const std::vector<double>& Inference::GetConfidenceLevels(std::string_view results) {
    std::vector<double>& levels = m_state.levels;
    levels.clear();
    const std::int32_t count = Index().ConditionCount();
    if (count == 0) {
        return levels;
    }
    CheckResultsLength(results);
    Query query = QueryOf(results);
    if (!LevelsAtOnce(query)) {
        for (std::int32_t asked = 0; asked < count; ++asked) {
            levels.push_back(LevelOf(query, asked));
        }
    }
    return levels;
}

double Inference::GetProduct(const String& results, const String& condition) {
    CheckResultsLength(results.Std());
    if (Index().FindCondition(condition.Std()) < 0) {
        return KeyedProduct(results, condition);
    }
    const std::int32_t asked = ConditionIndex(condition);
    Query query = QueryOf(results.Std());
    return ProductOf(query, asked);
}

// A condition that names no hypothesis state has no place in the index: its product is
// looked up key by key, so that a missing prior or probability is reported by its key.
double Inference::KeyedProduct(const String& results, const String& condition) {
    double product = m_network.GetHypothesis()->GetProbability(condition);
    for (std::int32_t position = 0; position < m_network.TestCount(); ++position) {
        const char state = results.Std()[static_cast<std::size_t>(position)];
        if (state != '-') {
            product *= m_network.GetProbability(
                m_network.TestAt(position).MakeKey(condition, String(state)));
        }
    }
    return product;
}

Inference::Query Inference::QueryOf(std::string_view results) {
    // Room for whole blocks of products and sums; kept from one question to the next.
    const std::size_t room = m_state.index.ColumnStride() + ProbabilityIndex::kBlock;
    if (m_state.products.size() < room) {
        m_state.products.resize(room);
        m_state.others.resize(room);
    }
    const std::size_t hash = ResultCache::HashOf(results);
    return {results, hash, m_state.confidenceCache.FindRow(results, hash),
            m_state.productCache.FindRow(results, hash), false};
}

// One question at a time, in the order of the rules: the level of asked needs its own
// product and then every other state's, each from the product cache when it holds it.
double Inference::LevelOf(Query& query, std::int32_t asked) {
    if (query.confidence != nullptr) {
        if (const double* cached = query.confidence->Find(asked)) {
            return *cached;
        }
    }
    const double product = ProductOf(query, asked);
    double others = 0.0;
    for (std::int32_t other = 0; other < m_state.index.ConditionCount(); ++other) {
        if (other != asked) {
            others += ProductOf(query, other);
        }
    }
    const double level = product == 0.0 ? 0.0 : 1.0 / (1.0 + others / product);
    if (m_state.confidenceCache.Size() < kConfidenceCacheBound) {
        query.confidence = &m_state.confidenceCache.Store(query.confidence, query.results,
                                                          query.hash, asked, level);
    }
    return level;
}

double Inference::ProductOf(Query& query, std::int32_t condition) {
    if (query.product != nullptr) {
        if (const double* cached = query.product->Find(condition)) {
            return *cached;
        }
    }
    return StoreProduct(query, condition);
}

// A product the cache lacks: stored while the cache has room, otherwise the cache is emptied.
double Inference::StoreProduct(Query& query, std::int32_t condition) {
    const double product = ComputeProduct(query, condition);
    if (m_state.productCache.Size() < kProductCacheBound) {
        query.product = &m_state.productCache.Store(query.product, query.results, query.hash,
                                                    condition, product);
    } else {
        m_state.productCache.Clear();
        query.product = nullptr;
    }
    return product;
}

// Computes a product once per query, as the keyed lookups would: the prior, then every
// observed result's probability in test order.
double Inference::ComputeProduct(Query& query, std::int32_t condition) {
    if (!query.prepared) {
        PrepareObserved(query.results);
        m_state.productKnown.assign(static_cast<std::size_t>(m_state.index.ConditionCount()), 0);
        query.prepared = true;
    }
    const std::size_t at = static_cast<std::size_t>(condition);
    if (m_state.productKnown[at] != 0) {
        return m_state.products[at];
    }
    double product = m_state.index.Priors()[condition];
    if (product == ProbabilityIndex::kMissing) {
        product = m_network.GetHypothesis()->GetProbability(m_state.index.Condition(condition));
    }
    for (const Observed& observed : m_state.observed) {
        double factor =
            observed.column == nullptr ? ProbabilityIndex::kMissing : observed.column[condition];
        if (factor == ProbabilityIndex::kMissing) {
            factor = MissingConditional(observed.test, query.results[observed.test], condition);
        }
        product *= factor;
    }
    m_state.products[at] = product;
    m_state.productKnown[at] = 1;
    return product;
}

void Inference::PrepareObserved(std::string_view results) {
    m_state.observed.clear();
    for (std::size_t test = 0; test < results.size(); ++test) {
        const unsigned char result = static_cast<unsigned char>(results[test]);
        if (result != '-') {
            m_state.observed.push_back({test, m_state.index.Column(test, result)});
        }
    }
}

// The keyed lookup reports the missing probability with its key.
double Inference::MissingConditional(std::size_t test, char state, std::int32_t condition) {
    BayesTest& node = m_network.TestAt(static_cast<std::int32_t>(test));
    return m_network.GetProbability(
        node.MakeKey(m_state.index.Condition(condition), String(state)));
}

// Every level of the question at once, when no probability it needs is missing, so that
// nothing can fail half way: the products in one pass, the caches brought to the state the
// questions one by one would leave them in, then the sums and levels in the same order of
// operations. False, with nothing changed, when a probability is missing.
bool Inference::LevelsAtOnce(Query& query) {
    const std::int32_t count = m_state.index.ConditionCount();
    std::vector<double>& levels = m_state.levels;
    levels.assign(static_cast<std::size_t>(count), 0.0);
    bool answered = query.confidence != nullptr;
    for (std::int32_t asked = 0; answered && asked < count; ++asked) {
        answered = query.confidence->Find(asked) != nullptr;
    }
    if (!answered) {
        if (!MultiplyProducts(query.results)) {
            levels.clear();
            return false;
        }
        ReplayProductRequests(query);
        SumOthers();
        DivideLevels();
    }
    // A string the confidence cache knows nothing of, once it is full: nothing to read or store.
    if (query.confidence == nullptr && m_state.confidenceCache.Size() >= kConfidenceCacheBound) {
        return true;
    }
    for (std::int32_t asked = 0; asked < count; ++asked) {
        const double* cached =
            query.confidence == nullptr ? nullptr : query.confidence->Find(asked);
        if (cached != nullptr) {
            levels[asked] = *cached;
        } else if (m_state.confidenceCache.Size() < kConfidenceCacheBound) {
            query.confidence = &m_state.confidenceCache.Store(query.confidence, query.results,
                                                              query.hash, asked, levels[asked]);
        }
    }
    return true;
}

// The products of the conditions below count, a block of kBlock at a time held in registers
// across the tests, from the columns of the question's results.
template <std::size_t kBlock>
void Inference::MultiplyBlocks(std::size_t count, std::size_t tests) {
    const double* const* columns = m_state.columns.data();
    const double* priors = m_state.index.PaddedPriors();
    for (std::size_t block = 0; block < count; block += kBlock) {
        double products[kBlock];
        for (std::size_t k = 0; k < kBlock; ++k) {
            products[k] = priors[block + k];
        }
        for (std::size_t test = 0; test < tests; ++test) {
            const double* column = AlignedColumn(columns[test]) + block;
            for (std::size_t k = 0; k < kBlock; ++k) {
                products[k] *= column[k];
            }
        }
        for (std::size_t k = 0; k < kBlock; ++k) {
            m_state.products[block + k] = products[k];
        }
    }
}

// Each product is the prior times every observed result's probability in test order; an
// unobserved result multiplies by one. False when a probability is missing.
bool Inference::MultiplyProducts(std::string_view results) {
    const ProbabilityIndex& index = m_state.index;
    if (!index.HasEveryPrior()) {
        return false;
    }
    const std::size_t count = static_cast<std::size_t>(index.ConditionCount());
    bool complete = false;
    if (count <= kMostWidth) {
        WithEvenWidth(count, [&](auto width) { complete = MultiplyOneBlock<width()>(results); });
        return complete;
    }
    m_state.columns.resize(results.size());
    const double** const columns = m_state.columns.data();
    const double* const base = index.Columns();
    const std::int32_t* offsets = index.ColumnOffsets();
    for (std::size_t test = 0; test < results.size(); ++test, offsets += 256) {
        const std::int32_t offset = offsets[static_cast<unsigned char>(results[test])];
        if (offset < 0) {
            return false;
        }
        columns[test] = base + offset;
    }
    // The columns are padded to a whole block: the last block may read past the states.
    MultiplyBlocks<ProbabilityIndex::kBlock>(count, results.size());
    return true;
}

// The products of up to kWidth states, found and multiplied in one pass over the results.
template <std::size_t kWidth>
bool Inference::MultiplyOneBlock(std::string_view results) {
    const double* const base = m_state.index.Columns();
    const std::int32_t* offsets = m_state.index.ColumnOffsets();
    double products[kWidth];
    for (std::size_t k = 0; k < kWidth; ++k) {
        products[k] = m_state.index.PaddedPriors()[k];
    }
    for (std::size_t test = 0; test < results.size(); ++test, offsets += 256) {
        const std::int32_t offset = offsets[static_cast<unsigned char>(results[test])];
        if (offset < 0) {
            return false;
        }
        const double* column = AlignedColumn(base + offset);
        for (std::size_t k = 0; k < kWidth; ++k) {
            products[k] *= column[k];
        }
    }
    for (std::size_t k = 0; k < kWidth; ++k) {
        m_state.products[k] = products[k];
    }
    return true;
}

// For every state, the sum of every other state's product in state order, from 0.0. A state's
// own product is added times 0.0, which changes no sum (none is -0.0, and a product times 1.0
// is itself), so a block of sums is held in registers across the products without a branch.
template <std::size_t kWidth>
void Inference::SumBlocks(std::size_t count) {
    const double* products = m_state.products.data();
    for (std::size_t block = 0; block < count; block += kWidth) {
        double others[kWidth] = {};
        for (std::size_t other = 0; other < count; ++other) {
            const double product = products[other];
            const bool inBlock = other >= block && other < block + kWidth;
            const double* weights = kOneButOne.rows[inBlock ? other - block : kMostWidth];
            for (std::size_t k = 0; k < kWidth; ++k) {
                others[k] += product * weights[k];
            }
        }
        for (std::size_t k = 0; k < kWidth; ++k) {
            m_state.others[block + k] = others[k];
        }
    }
}

void Inference::SumOthers() {
    const std::size_t count = static_cast<std::size_t>(m_state.index.ConditionCount());
    WithEvenWidth(count, [&](auto width) { SumBlocks<width()>(count); });
}

// Every level from its product and the sum of the others, as 1.0 / (1.0 + others / product),
// and 0.0 for a product of 0.0.
void Inference::DivideLevels() {
    const std::size_t count = static_cast<std::size_t>(m_state.index.ConditionCount());
    const double* products = m_state.products.data();
    const double* others = m_state.others.data();
    double* __restrict levels = m_state.levels.data();
    for (std::size_t asked = 0; asked < count; ++asked) {
        levels[asked] = 1.0 / (1.0 + others[asked] / products[asked]);
    }
    for (std::size_t asked = 0; asked < count; ++asked) {
        if (products[asked] == 0.0) {
            levels[asked] = 0.0;
        }
    }
}

// The product requests of the levels the confidence cache lacks, in the order the rules make
// them (the asked state's product, then every other state's in state order), replayed on one
// bit per state with the cache's bound: what the cache holds afterwards is stored at the end.
void Inference::ReplayProductRequests(Query& query) {
    const std::int32_t count = m_state.index.ConditionCount();
    std::vector<std::uint64_t>& cached = m_state.cached;
    cached.assign(static_cast<std::size_t>((count + kWordBits - 1) / kWordBits), 0);
    Replay replay{m_state.productCache.Size(), 0, false};
    // A string the caches know nothing of, whose products all fit: the first question asks
    // for every product once, in state order, and each is stored.
    if (query.product == nullptr && query.confidence == nullptr &&
        replay.held + count <= kProductCacheBound) {
        SetAll(cached, 0, count);
        query.product = &m_state.productCache.StoreEach(nullptr, query.results, query.hash, count,
                                                        cached.data(), m_state.products.data());
        return;
    }
    if (query.product != nullptr) {
        const std::vector<std::uint64_t>& present = query.product->Present();
        for (std::size_t word = 0; word < cached.size() && word < present.size(); ++word) {
            cached[word] = present[word];
            replay.heldOfQuery += BitCount(present[word]);
        }
    }
    for (std::int32_t asked = 0; asked < count && replay.heldOfQuery < count; ++asked) {
        if (query.confidence != nullptr && query.confidence->Find(asked) != nullptr) {
            continue;
        }
        RequestProducts(replay, asked, asked + 1);
        RequestProducts(replay, 0, asked);
        RequestProducts(replay, asked + 1, count);
    }
    if (replay.emptied) {
        m_state.productCache.Clear();
        query.product = nullptr;
    }
    if (replay.heldOfQuery > 0) {
        query.product =
            &m_state.productCache.StoreEach(query.product, query.results, query.hash, count,
                                            cached.data(), m_state.products.data());
    }
}

// Requests the products of the states from..to-1 in order: one the cache lacks is stored
// while it holds fewer than its bound, and otherwise empties it without being stored.
void Inference::RequestProducts(Replay& replay, std::int32_t from, std::int32_t to) {
    std::vector<std::uint64_t>& cached = m_state.cached;
    if (from >= to) {
        return;
    }
    const std::int32_t missing = CountClear(cached, from, to);
    const std::int32_t room = kProductCacheBound - replay.held;
    if (missing <= room) {
        SetAll(cached, from, to);
        replay.held += missing;
        replay.heldOfQuery += missing;
        return;
    }
    if (room > 0) {
        const std::int32_t last = NthClear(cached, from, to, room);
        SetAll(cached, from, last + 1);
        from = last + 1;
    }
    // The next missing product empties the cache. Every later product of the range is then
    // missing too: each run of a full cache's worth is stored and the one after it empties
    // the cache again, so the range leaves only its last products stored.
    from = NthClear(cached, from, to, 1) + 1;
    const std::int32_t kept = (to - from) % (kProductCacheBound + 1);
    std::fill(cached.begin(), cached.end(), 0);
    SetAll(cached, to - kept, to);
    replay.held = kept;
    replay.heldOfQuery = kept;
    replay.emptied = true;
}

// DP and CP values ----------------------------------------------------------------------

AutoPtr<DubiousDataLists> Inference::GetDPValues() {
    return Figures(true);
}

AutoPtr<DubiousDataLists> Inference::GetCPValues() {
    return Figures(false);
}

// Per test, the largest difference of percentages within one group: a DP group holds one
// state's percentages under every result of the test, a CP group every state's percentage
// under one result.
AutoPtr<DubiousDataLists> Inference::Figures(bool perCondition) {
    CheckNetwork();
    AutoPtr<DubiousDataLists> figures(CheckedNew(new (std::nothrow) DubiousDataLists()));
    figures->m_deleteItems = true;
    AutoPtr<Vector<String>> conditions = m_network.GetHypothesisConditions();
    // Each condition is looked up once; every question of the figures names one of them.
    std::vector<std::int32_t> positions;
    for (std::int32_t c = 0; c < conditions->Size(); ++c) {
        if (!Keys::IsCondition(conditions->At(c))) {
            TRAP("Hypothesis must start with H=");
        }
        positions.push_back(ConditionIndex(conditions->At(c)));
    }
    std::vector<double> percentages;
    for (std::int32_t position = 0; position < m_network.TestCount(); ++position) {
        const BayesTest& test = m_network.TestAt(position);
        const Vector<String>& states = test.States();
        std::string results(static_cast<std::size_t>(m_network.TestCount()), '-');
        const std::int32_t groups = perCondition ? conditions->Size() : states.Size();
        const std::int32_t members = perCondition ? states.Size() : conditions->Size();
        double figure = 0.0;
        for (std::int32_t group = 0; group < groups; ++group) {
            if (!perCondition) {
                results[position] = SingleCharacter(states.At(group));
            }
            percentages.clear();
            for (std::int32_t member = 0; member < members; ++member) {
                if (perCondition) {
                    results[position] = SingleCharacter(states.At(member));
                }
                percentages.push_back(
                    Percentage(positions[perCondition ? group : member], results));
            }
            const int difference = LargestDifference(percentages);
            if (difference > figure) {
                figure = difference;
            }
        }
        AddDubiousData(*figures, test.Tag(), figure);
    }
    return figures;
}

// The whole check of the network, once after each change.
void Inference::CheckNetwork() {
    if (!m_state.checked) {
        m_network.Check();
        m_state.checked = true;
    }
}

// The question GetConfidenceLevel asks, of a condition already found and a string of the
// network's length.
double Inference::Percentage(std::int32_t condition, std::string_view results) {
    Query query = QueryOf(results);
    return 100.0 * LevelOf(query, condition);
}

int Inference::MaxDifference(HashTable<Double>& percentages) {
    Ptr<Vector<String>> keys = percentages.GetKeys();
    std::vector<double> values;
    for (std::int32_t i = 0; i < keys->Size(); ++i) {
        values.push_back(percentages.Get(keys->At(i)).m_value);
    }
    return LargestDifference(values);
}

}  // namespace tarnwick
