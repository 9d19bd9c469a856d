#include "network/NaiveBayesNet.h"

#include <cstdlib>
#include <string>
#include <string_view>

#include "network/Keys.h"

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

// The next run of text from at on that holds no delimiter, empty when none is left; at moves
// past it. Splits as GetTokens does with empty pieces dropped, without copying.
template <class IsDelimiter>
std::string_view NextPiece(std::string_view text, std::size_t& at, IsDelimiter isDelimiter) {
    while (at < text.size() && isDelimiter(text[at])) {
        ++at;
    }
    const std::size_t begin = at;
    while (at < text.size() && !isDelimiter(text[at])) {
        ++at;
    }
    return text.substr(begin, at - begin);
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
    return Keys::TagOf(key);
}

// The test that a conditional key names by its tag.
BayesTest& NaiveBayesNet::TestOfKey(const String& key) const {
    const String tag = GetTestTag(key);
    const Ptr<BayesTest>* test = m_tests.Find(tag);
    if (test == nullptr) {
        TRAP("NaiveBayesNet does not contain test with tag: ", tag);
    }
    return **test;
}

double NaiveBayesNet::GetProbability(const String& key) const {
    if (!Keys::IsConditional(key)) {
        return m_hypothesis->GetProbability(key);
    }
    return TestOfKey(key).GetProbability(key);
}

void NaiveBayesNet::SetProbability(const String& key, double value) {
    if (!Keys::IsConditional(key)) {
        m_hypothesis->SetProbability(key, value);
    } else {
        TestOfKey(key).SetProbability(key, value);
    }
}

void NaiveBayesNet::AddParameter(const String& name, double value) {
    if (name.Trim().Length() == 0) {
        TRAP("Cannot add blank parameter");
    }
    StoreNumber(m_parameters, name, value);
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

void NaiveBayesNet::Check() const {
    if (m_checked) {
        return;
    }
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
    m_checked = true;
}

void NaiveBayesNet::Forget() {
    m_checked = false;
    if (m_mirror != nullptr) {
        m_mirror->Forget();
    }
}

// Loading -------------------------------------------------------------------------------

void NaiveBayesNet::Load(const String& definition) {
    Reset();
    m_probabilitiesGiven = false;
    LoadLines(definition.Std());
}

// Loading the definition last loaded joined with more is that definition's lines and then
// these, on a network that the first lines left as it is: the work of the first is not done
// again.
void NaiveBayesNet::LoadMore(std::string_view more) {
    // As a load from the start tells whatever watches the network.
    Forget();
    LoadLines(more);
}

void NaiveBayesNet::LoadLines(std::string_view text) {
    // Line by line, as the text splits at carriage returns and line feeds with the empty
    // pieces dropped: each line is taken as it is found, without copying the text into lines.
    const auto isBreak = [](char character) { return character == '\r' || character == '\n'; };
    m_lastTest = nullptr;
    std::size_t at = 0;
    for (std::string_view line = NextPiece(text, at, isBreak); !line.empty();
         line = NextPiece(text, at, isBreak)) {
        LoadLine(line, m_probabilitiesGiven);
    }
    if (!m_hypothesis.IsAlive()) {
        TRAP("Network must contain a hypothesis (H)");
    }
    if (m_probabilitiesGiven) {
        m_hypothesis->Check();
        for (BayesTest* test : m_testOrder) {
            test->Check();
        }
        // What the whole check adds to these is that there is a test.
        if (!m_testOrder.empty()) {
            m_checked = true;
        }
    }
}

// Discards the previous definition; nothing derived from it may answer for the next.
void NaiveBayesNet::Reset() {
    Forget();
    m_lastTest = nullptr;
    m_hypothesis.DeleteObject();
    m_replacedHypotheses.DeleteAll();
    m_testOrder.clear();
    m_tests.DeleteAll();
}

void NaiveBayesNet::LoadLine(std::string_view text, bool& probabilitiesGiven) {
    const std::string_view line = TrimView(text);
    if (line.empty() || line.front() == '#') {
        return;
    }
    if (line.substr(0, 9) == "PARAMETER") {
        LoadParameterLine(String(line));
    } else if (line.front() == 'P') {
        probabilitiesGiven = true;
        LoadProbabilityLine(line);
    } else if (line.front() == 'H') {
        LoadHypothesisLine(String(line));
    } else {
        LoadTestLine(String(line));
    }
}

void NaiveBayesNet::LoadParameterLine(const String& line) {
    AutoPtr<Vector<String>> tokens(line.GetTokens("\t =", true));
    const String& name = tokens->At(1);
    AddParameter(name, std::atof(tokens->At(2).CStr()));
}

// P(key) = value: the second piece between parentheses is the key, the third holds the value
// after its "=". A line of that form is cut in place; any other goes the general way, which
// reports what it lacks.
void NaiveBayesNet::LoadProbabilityLine(std::string_view line) {
    const auto isParenthesis = [](char character) { return character == '(' || character == ')'; };
    std::string_view pieces[3];
    std::size_t found = 0;
    std::size_t at = 0;
    while (found < 3) {
        pieces[found] = NextPiece(line, at, isParenthesis);
        if (pieces[found].empty()) {
            break;
        }
        ++found;
    }
    const std::size_t equals = found == 3 ? pieces[2].find('=') : std::string_view::npos;
    if (equals == std::string_view::npos) {
        LoadProbabilityLine(String(line));
        return;
    }
    const double value = NumberOf(pieces[2].substr(equals + 1));
    const String key(pieces[1]);
    if (!Keys::IsConditional(key)) {
        m_hypothesis->SetProbability(key, value);
        return;
    }
    // The lines of one test come one after another: its tag is looked up once for them all.
    const std::size_t tagEnd = pieces[1].find('=');
    if (tagEnd == std::string_view::npos || m_lastTest == nullptr ||
        pieces[1].substr(0, tagEnd) != m_lastTag) {
        m_lastTest = &TestOfKey(key);
        m_lastTag.assign(pieces[1].substr(0, tagEnd));
    }
    m_lastTest->SetProbability(key, value);
}

// atof of the text. Blanks and then a plain decimal of at most 15 digits, such as the trained
// file's "0.123456", are n / 10^k of its digits n and k decimals: both exact doubles, so the
// division rounds the exact value as atof does, in every rounding mode. Anything else is read
// by atof, from a copy on the stack when it is short.
double NaiveBayesNet::NumberOf(std::string_view text) {
    static constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                              1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    std::size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) {
        ++at;
    }
    std::uint64_t digits = 0;
    int digitCount = 0;
    int decimals = -1;
    for (; at < text.size(); ++at) {
        const char character = text[at];
        if (character >= '0' && character <= '9') {
            digits = digits * 10 + static_cast<std::uint64_t>(character - '0');
            ++digitCount;
            decimals += decimals >= 0 ? 1 : 0;
        } else if (character == '.' && decimals < 0) {
            decimals = 0;
        } else {
            break;
        }
    }
    if (at == text.size() && digitCount > 0 && digitCount <= 15) {
        return static_cast<double>(digits) / kPowersOfTen[decimals < 0 ? 0 : decimals];
    }
    char copy[64];
    if (text.size() < sizeof copy) {
        text.copy(copy, text.size());
        copy[text.size()] = '\0';
        return std::atof(copy);
    }
    return std::atof(std::string(text).c_str());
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
    Forget();
    m_hypothesis = CheckedNew(new (std::nothrow) Hypothesis(parts->At(0)));
    m_hypothesis->WatchedBy(this);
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
        test->WatchedBy(this);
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
    Forget();
    m_testOrder.push_back(test.GetLive());
}

}  // namespace tarnwick
