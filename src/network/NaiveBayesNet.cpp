#include "network/NaiveBayesNet.h"

#include <cstdlib>
#include <string>

namespace tarnwick {

namespace {

// Runs fill on a new vector that the caller will own; a failure on the way frees it.
template <class Fill>
Ptr<Vector<String>> NewTextList(Fill fill) {
    Ptr<Vector<String>> list = CheckedNew(new (std::nothrow) Vector<String>());
    try {
        fill(*list);
    } catch (...) {
        list.DeleteObject();
        throw;
    }
    return list;
}

}  // namespace

NaiveBayesNet::NaiveBayesNet() {
    m_tests.m_deleteItems = true;
    m_replacedHypotheses.m_deleteItems = true;
}

NaiveBayesNet::~NaiveBayesNet() {
    m_hypothesis.DeleteObject();
}

String NaiveBayesNet::GetTypeName() const {
    return "NaiveBayesNet";
}

String NaiveBayesNet::GetTestTag(const String& key) const {
    return key.LeftOf("=");
}

double NaiveBayesNet::GetProbability(const String& key) {
    if (!key.Contains("|")) {
        return m_hypothesis->GetProbability(key);
    }
    const String tag = GetTestTag(key);
    Ptr<BayesTest>* test = m_tests.Find(tag);
    if (test == nullptr) {
        TRAP("NaiveBayesNet does not contain test with tag: ", tag);
    }
    return (*test)->GetProbability(key);
}

void NaiveBayesNet::SetProbability(const String& key, double value) {
    ForgetResults();
    if (!key.Contains("|")) {
        m_hypothesis->SetProbability(key, value);
        return;
    }
    const String tag = GetTestTag(key);
    Ptr<BayesTest>* test = m_tests.Find(tag);
    if (test == nullptr) {
        TRAP("NaiveBayesNet does not contain test with tag: ", tag);
    }
    (*test)->SetProbability(key, value);
}

void NaiveBayesNet::AddParameter(const String& name, double value) {
    if (name.Trim().Length() == 0) {
        TRAP("Cannot add blank parameter");
    }
    if (Double* stored = m_parameters.Find(name)) {
        stored->m_value = value;
    } else {
        m_parameters.Add(name, value);
    }
}

AutoPtr<Vector<String>> NaiveBayesNet::GetHypothesisConditions() const {
    Hypothesis* hypothesis = m_hypothesis.Get();
    AutoPtr<Vector<String>> conditions(CheckedNew(new (std::nothrow) Vector<String>()));
    hypothesis->GetConditions(conditions);
    return conditions;
}

Ptr<Vector<String>> NaiveBayesNet::GetTestTags() const {
    return NewTextList([this](Vector<String>& tags) {
        for (const BayesTest* test : m_testOrder) {
            tags.Add(test->GetTag());
        }
    });
}

Ptr<Vector<String>> NaiveBayesNet::GetTestKeys() const {
    return NewTextList([this](Vector<String>& keys) {
        for (BayesTest* test : m_testOrder) {
            test->CollectKeys(&keys);
        }
    });
}

void NaiveBayesNet::Check() {
    try {
        if (m_tests.Size() == 0) {
            TRAP("Network has not been initialized yet");
        }
        if (!m_hypothesis.IsAlive()) {
            TRAP("Network must contain a hypothesis (H)");
        }
        m_hypothesis->Check();
        for (BayesTest* test : m_testOrder) {
            test->Check();
        }
    } catch (const TrapException& trap) {
        TRAP("NaiveBayesNet check failed:\n", trap.GetMessage());
    }
}

// Loading -------------------------------------------------------------------------------

void NaiveBayesNet::Load(const String& definition) {
    Reset();
    AutoPtr<Vector<String>> lines(definition.GetTokens("\r\n", true));
    bool probabilitiesGiven = false;
    for (std::int32_t i = 0; i < lines->Size(); ++i) {
        LoadLine(lines->At(i), probabilitiesGiven);
    }
    if (!m_hypothesis.IsAlive()) {
        TRAP("Network must contain a hypothesis (H)");
    }
    if (probabilitiesGiven) {
        m_hypothesis->Check();
        for (BayesTest* test : m_testOrder) {
            test->Check();
        }
    }
}

// Discards the previous definition; results computed from it must not answer for the next.
void NaiveBayesNet::Reset() {
    ++m_generation;
    ForgetResults();
    m_hypothesis.DeleteObject();
    m_replacedHypotheses.DeleteAll();
    m_testOrder.clear();
    m_tests.DeleteAll();
}

void NaiveBayesNet::LoadLine(const String& text, bool& probabilitiesGiven) {
    const String line = text.Trim();
    if (line.Length() == 0 || line.StartsWith("#")) {
        return;
    }
    if (line.StartsWith("PARAMETER")) {
        LoadParameterLine(line);
    } else if (line.StartsWith("P")) {
        probabilitiesGiven = true;
        LoadProbabilityLine(line);
    } else if (line.StartsWith("H")) {
        LoadHypothesisLine(line);
    } else {
        LoadTestLine(line);
    }
}

void NaiveBayesNet::LoadParameterLine(const String& line) {
    AutoPtr<Vector<String>> tokens(line.GetTokens("\t =", true));
    const String& name = tokens->At(1);
    AddParameter(name, std::atof(tokens->At(2).CStr()));
}

void NaiveBayesNet::LoadProbabilityLine(const String& line) {
    AutoPtr<Vector<String>> tokens(line.GetTokens("()", true));
    const String& key = tokens->At(1);
    const double value = std::atof(tokens->At(2).RightOf("=").CStr());
    SetProbability(key, value);
}

void NaiveBayesNet::LoadHypothesisLine(const String& line) {
    const String rest = line.RightOf("=").Trim();
    AutoPtr<Vector<String>> parts(rest.GetTokens("\"", true));
    if (parts->Size() != 2) {
        TRAP("Wrong format in line:\n", rest);
    }
    if (m_hypothesis.IsAlive()) {
        m_replacedHypotheses.Add(m_hypothesis);
    }
    m_hypothesis = CheckedNew(new (std::nothrow) Hypothesis(parts->At(0)));
    AutoPtr<Vector<String>> states(parts->At(1).GetTokens(",", true));
    for (std::int32_t i = 0; i < states->Size(); ++i) {
        m_hypothesis->AddState(states->At(i).Trim());
    }
}

void NaiveBayesNet::LoadTestLine(const String& line) {
    const String tag = line.LeftOf("=").Trim();
    const String rest = line.RightOf("=").Trim();
    AutoPtr<Vector<String>> parts(rest.GetTokens("\"", true));
    if (parts->Size() != 2) {
        TRAP("Wrong format in line:\n", rest);
    }
    Ptr<BayesTest> test = CheckedNew(new (std::nothrow) BayesTest(tag, parts->At(0), m_hypothesis));
    try {
        AutoPtr<Vector<String>> states(parts->At(1).GetTokens(",", true));
        for (std::int32_t i = 0; i < states->Size(); ++i) {
            test->AddState(states->At(i).Trim());
        }
        m_testOrder.reserve(m_testOrder.size() + 1);
        m_tests.Add(tag, test);
    } catch (...) {
        // Not yet in the table that owns tests: nobody else would free it.
        test.DeleteObject();
        throw;
    }
    m_testOrder.push_back(test.GetLive());
}

// Inference -----------------------------------------------------------------------------

void NaiveBayesNet::ForgetResults() {
    m_index.Invalidate();
    if (m_confidenceCache.Size() > 0) {
        m_confidenceCache.Clear();
    }
    if (m_productCache.Size() > 0) {
        m_productCache.Clear();
    }
}

const ProbabilityIndex& NaiveBayesNet::Index() {
    if (!m_index.IsValid()) {
        m_index.Build(*m_hypothesis.Get(), m_testOrder);
    }
    return m_index;
}

std::int32_t NaiveBayesNet::ConditionIndex(const String& condition) {
    const std::int32_t index = Index().FindCondition(condition.Std());
    if (index < 0) {
        TRAP("Given hypothesis does not exist: ", condition);
    }
    return index;
}

void NaiveBayesNet::CheckResultsLength(const String& results) const {
    if (results.Length() != TestCount()) {
        TRAP("Expected ", TestCount(), " test results but got ", results.Length(),
             ". Test results:\n", results);
    }
}

double NaiveBayesNet::GetConfidenceLevel(const String& condition, const String& results) {
    CheckResultsLength(results);
    if (!condition.StartsWith("H=")) {
        TRAP("Hypothesis must start with H=");
    }
    const std::int32_t asked = ConditionIndex(condition);
    Query query = QueryOf(results.Std());
    return LevelOf(query, asked);
}

void NaiveBayesNet::GetConfidenceLevels(const std::string& results, std::vector<double>& levels) {
    levels.clear();
    const std::int32_t count = Index().ConditionCount();
    if (count == 0) {
        return;
    }
    CheckResultsLength(results);
    Query query = QueryOf(results);
    for (std::int32_t asked = 0; asked < count; ++asked) {
        levels.push_back(LevelOf(query, asked));
    }
}

double NaiveBayesNet::GetProduct(const String& results, const String& condition) {
    CheckResultsLength(results);
    if (Index().FindCondition(condition.Std()) < 0) {
        return KeyedProduct(results, condition);
    }
    const std::int32_t asked = ConditionIndex(condition);
    Query query = QueryOf(results.Std());
    return ProductOf(query, asked);
}

// A condition that names no hypothesis state has no place in the index: its product is
// looked up key by key, so that a missing prior or probability is reported by its key.
double NaiveBayesNet::KeyedProduct(const String& results, const String& condition) {
    double product = m_hypothesis->GetProbability(condition);
    for (std::int32_t position = 0; position < TestCount(); ++position) {
        const char state = results.Std()[static_cast<std::size_t>(position)];
        if (state != '-') {
            product *= GetProbability(TestAt(position).MakeKey(condition, String(state)));
        }
    }
    return product;
}

NaiveBayesNet::Query NaiveBayesNet::QueryOf(const std::string& results) {
    m_productKnown.assign(static_cast<std::size_t>(m_index.ConditionCount()), 0);
    m_products.resize(m_productKnown.size());
    return {results, m_confidenceCache.FindRow(results), m_productCache.FindRow(results), false};
}

double NaiveBayesNet::LevelOf(Query& query, std::int32_t asked) {
    if (query.confidence != nullptr) {
        if (const double* cached = query.confidence->Find(asked)) {
            return *cached;
        }
    }
    const double product = ProductOf(query, asked);
    double others = 0.0;
    for (std::int32_t other = 0; other < m_index.ConditionCount(); ++other) {
        if (other != asked) {
            others += ProductOf(query, other);
        }
    }
    const double level = product == 0.0 ? 0.0 : 1.0 / (1.0 + others / product);
    if (m_confidenceCache.Size() < kConfidenceCacheBound) {
        query.confidence = &m_confidenceCache.Store(query.confidence, query.results, asked, level);
    }
    return level;
}

double NaiveBayesNet::ProductOf(Query& query, std::int32_t condition) {
    if (query.product != nullptr) {
        if (const double* cached = query.product->Find(condition)) {
            return *cached;
        }
    }
    return StoreProduct(query, condition);
}

// A product the cache lacks: stored while the cache has room, otherwise the cache is emptied.
double NaiveBayesNet::StoreProduct(Query& query, std::int32_t condition) {
    const double product = ComputeProduct(query, condition);
    if (m_productCache.Size() < kProductCacheBound) {
        query.product = &m_productCache.Store(query.product, query.results, condition, product);
    } else {
        m_productCache.Clear();
        query.product = nullptr;
    }
    return product;
}

// Computes a product once per query, as the keyed lookups would: the prior, then every
// observed result's probability in test order.
double NaiveBayesNet::ComputeProduct(Query& query, std::int32_t condition) {
    const std::size_t at = static_cast<std::size_t>(condition);
    if (m_productKnown[at] != 0) {
        return m_products[at];
    }
    if (!query.observedReady) {
        PrepareObserved(query.results);
        query.observedReady = true;
    }
    double product = m_index.Prior(condition);
    if (product == ProbabilityIndex::kMissing) {
        product = m_hypothesis->GetProbability(m_index.Condition(condition));
    }
    for (const Observed& observed : m_observed) {
        double factor =
            observed.column == nullptr ? ProbabilityIndex::kMissing : observed.column[condition];
        if (factor == ProbabilityIndex::kMissing) {
            factor = MissingConditional(observed.test, query.results[observed.test], condition);
        }
        product *= factor;
    }
    m_products[at] = product;
    m_productKnown[at] = 1;
    return product;
}

void NaiveBayesNet::PrepareObserved(const std::string& results) {
    m_observed.clear();
    for (std::size_t test = 0; test < results.size(); ++test) {
        const unsigned char result = static_cast<unsigned char>(results[test]);
        if (result != '-') {
            m_observed.push_back({test, m_index.Column(test, result)});
        }
    }
}

// The keyed lookup reports the missing probability with its key.
double NaiveBayesNet::MissingConditional(std::size_t test, char state, std::int32_t condition) {
    BayesTest& node = TestAt(static_cast<std::int32_t>(test));
    return GetProbability(node.MakeKey(m_index.Condition(condition), String(state)));
}

// DP and CP values ----------------------------------------------------------------------

AutoPtr<DubiousDataLists> NaiveBayesNet::NewFigureTable() const {
    AutoPtr<DubiousDataLists> figures(CheckedNew(new (std::nothrow) DubiousDataLists()));
    figures->m_deleteItems = true;
    return figures;
}

double NaiveBayesNet::Percentage(const String& condition, const String& results) {
    return 100.0 * GetConfidenceLevel(condition, results);
}

namespace {

char SingleCharacter(const String& state) {
    if (state.Length() != 1) {
        TRAP("Test value must be 1 character only");
    }
    return state.Std()[0];
}

// The greatest difference within any of `groups` groups of percentages; fill adds one
// group's percentages, in order.
template <class Fill>
double GreatestDifference(std::int32_t groups, Fill fill) {
    double figure = 0.0;
    for (std::int32_t group = 0; group < groups; ++group) {
        HashTable<Double> percentages;
        fill(group, percentages);
        const int difference = NaiveBayesNet::MaxDifference(percentages);
        if (difference > figure) {
            figure = difference;
        }
    }
    return figure;
}

}  // namespace

// How far one test's result moves each hypothesis state's confidence.
AutoPtr<DubiousDataLists> NaiveBayesNet::GetDPValues() {
    Check();
    AutoPtr<DubiousDataLists> figures = NewFigureTable();
    AutoPtr<Vector<String>> conditions = GetHypothesisConditions();
    for (std::int32_t position = 0; position < TestCount(); ++position) {
        const BayesTest& test = TestAt(position);
        std::string results(TestCount(), '-');
        const double figure =
            GreatestDifference(conditions->Size(), [&](std::int32_t c, HashTable<Double>& group) {
                const String& condition = conditions->At(c);
                for (std::int32_t s = 0; s < test.States().Size(); ++s) {
                    results[position] = SingleCharacter(test.States().At(s));
                    group.Add(condition + "|" + results, Percentage(condition, results));
                }
            });
        AddDubiousData(*figures, test.Tag(), figure);
    }
    return figures;
}

// How far apart one result of a test sets the hypothesis states' confidences.
AutoPtr<DubiousDataLists> NaiveBayesNet::GetCPValues() {
    Check();
    AutoPtr<DubiousDataLists> figures = NewFigureTable();
    AutoPtr<Vector<String>> conditions = GetHypothesisConditions();
    for (std::int32_t position = 0; position < TestCount(); ++position) {
        const BayesTest& test = TestAt(position);
        std::string results(TestCount(), '-');
        const double figure =
            GreatestDifference(test.States().Size(), [&](std::int32_t s, HashTable<Double>& group) {
                results[position] = SingleCharacter(test.States().At(s));
                for (std::int32_t c = 0; c < conditions->Size(); ++c) {
                    const String& condition = conditions->At(c);
                    group.Add(condition + "|" + results, Percentage(condition, results));
                }
            });
        AddDubiousData(*figures, test.Tag(), figure);
    }
    return figures;
}

int NaiveBayesNet::MaxDifference(HashTable<Double>& percentages) {
    Ptr<Vector<String>> keys = percentages.GetKeys();
    std::vector<double> values;
    for (std::int32_t i = 0; i < keys->Size(); ++i) {
        values.push_back(percentages.Get(keys->At(i)).m_value);
    }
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

}  // namespace tarnwick
