#include "network/Inference.h"

#include <string>

#include "network/Keys.h"
#include "network/LevelKernels.h"
#include "network/NaiveBayesNet.h"

namespace tarnwick {

void Inference::Forget() {
    m_state.index.Invalidate();
    if (m_state.levelCache.Size() > 0) {
        m_state.levelCache.Clear();
    }
    if (m_state.productCache.Size() > 0) {
        m_state.productCache.Clear();
    }
}

void Inference::BuildIndex() {
    m_state.index.Build(*m_network.GetHypothesis().Get(), m_network.TestOrder());
}

std::int32_t Inference::ConditionIndex(const String& condition) {
    const std::int32_t index = Index().FindCondition(condition.Std());
    if (index < 0) {
        TRAP("Given hypothesis does not exist: ", condition);
    }
    return index;
}

// Every question checks the length; only a wrong one builds the message, out of line.
void Inference::CheckResultsLength(std::string_view results) const {
    if (static_cast<std::int32_t>(results.size()) != m_network.TestCount()) {
        TrapResultsLength(results);
    }
}

void Inference::TrapResultsLength(std::string_view results) const {
    TRAP("Expected ", m_network.TestCount(), " test results but got ",
         static_cast<std::int32_t>(results.size()), ". Test results:\n", std::string(results));
}

double Inference::GetConfidenceLevel(const String& condition, const String& results) {
    CheckResultsLength(results.Std());
    if (!Keys::IsCondition(condition)) {
        TRAP("Hypothesis must start with H=");
    }
    return LevelOf(ConditionIndex(condition), results.Std());
}

double Inference::LevelOf(std::int32_t position, std::string_view results) {
    Query query = QueryOf(results);
    return LevelOf(query, position);
}

const std::vector<double>& Inference::GetConfidenceLevels(std::string_view results) {
    std::vector<double>& levels = m_state.levels;
    const std::int32_t count = Index().ConditionCount();
    if (count == 0) {
        levels.clear();
        return levels;
    }
    CheckResultsLength(results);
    Query query = QueryOf(results);
    if (!LevelsAtOnce(query)) {
        levels.clear();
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
double Inference::KeyedProduct(const String& results, const String& condition) const {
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
    return {results, hash, m_state.levelCache.FindRow(results, hash),
            m_state.productCache.FindRow(results, hash), false};
}

// One question at a time, in the order of the rules: the level of asked needs its own
// product and then every other state's, each from the product cache when it holds it.
double Inference::LevelOf(Query& query, std::int32_t asked) {
    if (query.level != nullptr) {
        if (const double* cached = query.level->Find(asked)) {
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
    query.level = m_state.levelCache.Store(query.level, query.results, query.hash, asked, level);
    return level;
}

double Inference::ProductOf(Query& query, std::int32_t condition) {
    if (query.product != nullptr) {
        if (const double* cached = query.product->Find(condition)) {
            return *cached;
        }
    }
    const double product = ComputeProduct(query, condition);
    query.product =
        m_state.productCache.Store(query.product, query.results, query.hash, condition, product);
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
double Inference::MissingConditional(std::size_t test, char state, std::int32_t condition) const {
    const BayesTest& node = m_network.TestAt(static_cast<std::int32_t>(test));
    return m_network.GetProbability(
        node.MakeKey(m_state.index.Condition(condition), String(state)));
}

// Every level of the question at once, when no probability it needs is missing, so that
// nothing can fail half way: the products in one pass, the caches brought to the state the
// questions one by one would leave them in, then the sums and levels in the same order of
// operations. False, with nothing changed, when a probability is missing.
bool Inference::LevelsAtOnce(Query& query) {
    const std::int32_t count = m_state.index.ConditionCount();
    const std::size_t size = static_cast<std::size_t>(count);
    std::vector<double>& levels = m_state.levels;
    // Every level is written below: from the cache when it answers them all, else computed.
    levels.resize(size);
    if (!LevelCache::Answers(query.level, count)) {
        double* const products = m_state.products.data();
        if (!LevelKernels::MultiplyProducts(m_state.index, query.results, m_state.columns,
                                            products)) {
            return false;
        }
        query.product = m_state.productCache.StoreRanking(query.product, query.results, query.hash,
                                                          count, query.level, products);
        LevelKernels::Levels(products, size, m_state.others.data(), levels.data());
    }
    // A string the level cache knows nothing of, once it is full: nothing to read or store.
    if (query.level == nullptr && !m_state.levelCache.HasRoom()) {
        return true;
    }
    for (std::int32_t asked = 0; asked < count; ++asked) {
        const double* cached = query.level == nullptr ? nullptr : query.level->Find(asked);
        if (cached != nullptr) {
            levels[asked] = *cached;
        } else {
            query.level = m_state.levelCache.Store(query.level, query.results, query.hash, asked,
                                                   levels[asked]);
        }
    }
    return true;
}

}  // namespace tarnwick
