/*
 * Loads a model folder (manifest, lists and trained network), refuses it with a KindsError where
 * the parts don't fit together, and then ranks the kinds a value may have. A value becomes a
 * test-result string, the string rules out states whose required test disagrees, the scorer gives
 * the confidences, and Rank orders them. Two numberings meet here: kinds count in the manifest's
 * order, states in the network's, and m_kindOfState and StateOf translate between them. The
 * results are references into the caller's ClassifyState, which the next call with the same state
 * overwrites.
 */
#include "kinds/model/KindModel.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Bulwark/Trap.h"
#include "kinds/base/KindsError.h"
#include "kinds/base/Text.h"
#include "kinds/model/ModelFiles.h"
#include "network/NaiveBayesNet.h"

namespace tarnwick::kinds {

namespace {

// Marks a letter that the manifest doesn't use; it must differ from kNoKind, which stands for the
// background, and from the kind indices, which start at 0.
constexpr int kUnknownState = -2;

// False for a folder as well as for a missing path, so both are reported as missing.
bool IsFile(const std::string& path) {
    struct stat status;
    return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// The closing 0xff, a byte that UTF-8 text never holds, marks where a text ends: without it "ab"
// then "c" would give the same digest as "a" then "bc".
std::uint64_t Mix(std::uint64_t digest, std::string_view text) {
    for (char c : text) {
        digest = (digest ^ static_cast<unsigned char>(c)) * 0x100000001b3ULL;
    }
    return (digest ^ 0xff) * 0x100000001b3ULL;
}

// The manifest's order of lists decides their indices and bits. The words' bytes are set aside
// until the loop is done, because their starts are looked up in all lists, also those that come
// after the words.
KindLists LoadLists(const std::string& folder, const Manifest& manifest) {
    KindLists lists;
    std::string words;
    for (const Manifest::List& list : manifest.lists) {
        const std::string path = folder + "/" + list.file;
        if (!IsFile(path)) {
            throw KindsError("Kinds model " + folder + " is incomplete: missing list " + list.file);
        }
        std::string bytes = ReadFile(path);
        lists.AddLines(list.name, bytes);
        if (list.name == KindLists::kEverydayWords) {
            words = std::move(bytes);
        }
    }
    // The everyday words, shortened, are what codes of a table's own are often made of.
    if (!words.empty()) {
        lists.CountAbbreviations(words);
    }
    return lists;
}

}  // namespace

// Members are initialised in the order the class declares them, so m_manifest, m_lists and
// m_extractor have to be declared in this order: the lists are read by the manifest, and the
// extractor keeps a reference to them. In the body LoadNetwork comes before MapRequirements, which
// needs the state numbers that it sets.
KindModel::KindModel(const std::string& folder)
    : m_folder(folder),
      m_manifest(Manifest::Read(folder)),
      m_lists(LoadLists(folder, m_manifest)),
      m_extractor(m_lists) {
    const std::vector<Extractor::Test>& tests = m_extractor.Tests();
    // Sizes first, then labels in order, since the character at place t of a result string is
    // scored as test t. Two swapped tests are refused although the set of labels is the same.
    bool same = tests.size() == m_manifest.tests.size();
    for (std::size_t t = 0; same && t < tests.size(); ++t) {
        same = tests[t].label == m_manifest.tests[t];
    }
    if (!same) {
        throw KindsError("Kinds model " + folder +
                         " was built for other tests than this library's: rebuild it");
    }
    LoadNetwork(folder + "/" + m_manifest.network);
    MapRequirements();
    // Only the letters and ids of the kinds and the labels of the tests go in, in the manifest's
    // order; other list entries or newly trained numbers give the same fingerprint.
    m_fingerprint = 0xcbf29ce484222325ULL;
    for (const Manifest::Kind& kind : m_manifest.kinds) {
        m_fingerprint = Mix(Mix(m_fingerprint, std::string_view(&kind.letter, 1)), kind.id);
    }
    for (const std::string& test : m_manifest.tests) {
        m_fingerprint = Mix(m_fingerprint, test);
    }
}

// Defined here, where Scorer is a complete type, as deleting the one that m_scorer owns requires.
KindModel::~KindModel() = default;

// Reads the network, gives each of its states a kind by letter, and builds the scorer from it. The
// network itself lives only until this method returns.
void KindModel::LoadNetwork(const std::string& path) {
    const auto incomplete = [&](const std::string& what) {
        return KindsError("Kinds model " + m_folder + " is incomplete: " + what);
    };
    if (!IsFile(path)) {
        throw incomplete("missing " + m_manifest.network);
    }
    // The library's own reading of a trained file: its loader's checks and messages.
    NaiveBayesNet network;
    try {
        network.Load(String(ReadTrained(path)));
        network.Check();
    } catch (const TrapException& trap) {
        throw KindsError("Kinds model " + m_folder + " is damaged: " + m_manifest.network + ": " +
                         trap.GetMessage());
    }
    // One entry for each byte value. The casts to unsigned char keep a letter above 127 from
    // becoming a negative index where char is signed.
    std::array<int, 256> kindOfLetter;
    kindOfLetter.fill(kUnknownState);
    kindOfLetter[static_cast<unsigned char>(m_manifest.background)] = kNoKind;
    for (std::size_t k = 0; k < m_manifest.kinds.size(); ++k) {
        kindOfLetter[static_cast<unsigned char>(m_manifest.kinds[k].letter)] = static_cast<int>(k);
    }
    const Vector<String>& states = network.GetHypothesis()->States();
    for (std::int32_t h = 0; h < states.Size(); ++h) {
        // A state is named by its letter, as an analysis ranks it.
        const char state = states.At(h).Std().front();
        if (state == m_manifest.background) {
            // Taken before the push_back below, when the size is still this state's own index.
            m_backgroundState = m_kindOfState.size();
        }
        m_kindOfState.push_back(kindOfLetter[static_cast<unsigned char>(state)]);
        if (m_kindOfState.back() == kUnknownState) {
            throw incomplete("state " + std::string(1, state) + " is no kind of its manifest");
        }
    }
    // One state for each kind and one for the background: 30 kinds need 31 states.
    if (m_kindOfState.size() != m_manifest.kinds.size() + 1) {
        throw incomplete("its network has " + std::to_string(m_kindOfState.size()) +
                         " states for " + std::to_string(m_manifest.kinds.size() + 1) + " kinds");
    }
    try {
        m_scorer = std::make_unique<Scorer>(network, m_extractor.Tests());
    } catch (const KindsError& error) {
        throw incomplete(error.what());
    }
}

// The trained file's bytes within the caps of every model file, for the library's loader: a
// file that ends inside a line was cut short, as an interrupted copy is, and may still load
// with its last number cut.
std::string KindModel::ReadTrained(const std::string& path) const {
    std::string text = ReadFile(path);
    // An empty text passes this test and is left to the loader.
    if (!text.empty() && text.back() != '\n') {
        throw KindsError("Kinds model " + m_folder + " is incomplete: " + m_manifest.network +
                         " is cut short inside its last line");
    }
    // As the library's own reading of a file drops it.
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    // On a text shorter than the mark, substr gives what there is and the comparison fails, so no
    // length test is needed.
    if (std::string_view(text).substr(0, kByteOrderMark.size()) == kByteOrderMark) {
        text.erase(0, kByteOrderMark.size());
    }
    return text;
}

// Turns each requirement, which names a kind and a test, into an entry of the kind's state with
// the test's index and a table of the results that allow it. A state that no requirement reaches
// keeps its initial entry and is not ruled out by AllowStates.
void KindModel::MapRequirements() {
    m_stateRequirements.assign(m_kindOfState.size(), StateRequirement());
    const std::vector<Extractor::Test>& tests = m_extractor.Tests();
    // A copy, because the rows for the model's own lists are added to it.
    std::vector<Extractor::Requirement> requirements = Extractor::Requirements();
    // A user's closed set: a value in none of its list is never of its kind.
    const std::vector<std::string>& builtIn = Extractor::BuiltInLists();
    for (const Manifest::List& list : m_manifest.lists) {
        // The list's name serves as the id of its kind, so a list without a kind of that id adds a
        // row that the loop below skips.
        if (std::find(builtIn.begin(), builtIn.end(), list.name) == builtIn.end()) {
            requirements.push_back({list.name, Extractor::ListTestLabel(list.name), "yf"});
        }
    }
    for (const Extractor::Requirement& requirement : requirements) {
        const int kind = FindKind(requirement.kind);
        if (kind == kNoKind) {
            continue;  // a model without that kind (one left out of a user's build)
        }
        const auto test = std::find_if(
            tests.begin(), tests.end(),
            [&](const Extractor::Test& each) { return each.label == requirement.test; });
        if (test == tests.end()) {
            throw KindsError("No test \"" + requirement.test + "\" for the kind " +
                             requirement.kind);
        }
        StateRequirement& state = m_stateRequirements[StateOf(kind)];
        if (state.test < 0) {
            state.allows.fill(0);  // its first requirement: nothing but what they allow
        }
        state.test = static_cast<int>(test - tests.begin());
        state.result = static_cast<std::size_t>(state.test);
        // For "hash" this sets 'm', 's' and 'x'; 'o' and 'n' stay 0 and rule the kind out.
        for (char allowed : requirement.states) {
            state.allows[static_cast<unsigned char>(allowed)] = 1;
        }
    }
    MapRuledOut();
}

// Turns the requirements round, from a test for each state to a set of states for each test and
// result, so that AllowStates handles 64 states with one operation. m_ruledOut is a flat table
// read at (index * 256 + result) * m_stateWords + word: with one word, test index 2 and result 'y'
// (121) it is entry 633.
void KindModel::MapRuledOut() {
    // Rounded up: 31 states take one word, 65 take two.
    m_stateWords = (m_stateRequirements.size() + 63) / 64;
    if (m_stateWords > kStateWords) {
        throw KindsError("Kinds model " + m_folder + " has more states than kinds have letters");
    }
    for (const StateRequirement& requirement : m_stateRequirements) {
        const std::size_t test = static_cast<std::size_t>(requirement.test);
        if (requirement.test >= 0 && std::find(m_requiredTests.begin(), m_requiredTests.end(),
                                               test) == m_requiredTests.end()) {
            m_requiredTests.push_back(test);
        }
    }
    m_requiring.assign(m_requiredTests.size(), StateSet{});
    m_ruledOut.assign(m_requiredTests.size() * 256 * m_stateWords, 0);
    for (std::size_t h = 0; h < m_stateRequirements.size(); ++h) {
        const StateRequirement& requirement = m_stateRequirements[h];
        if (requirement.test < 0) {
            continue;
        }
        // The search can't fail, as the loop above has put every required test in the list.
        const std::size_t index = static_cast<std::size_t>(
            std::find(m_requiredTests.begin(), m_requiredTests.end(), requirement.result) -
            m_requiredTests.begin());
        const std::uint64_t bit = std::uint64_t{1} << (h % 64);
        m_requiring[index][h / 64] |= bit;
        // All 256 byte values get an entry, so AllowStates can use any result character as an
        // index without a range check.
        for (std::size_t result = 0; result < 256; ++result) {
            if (!requirement.allows[result]) {
                m_ruledOut[(index * 256 + result) * m_stateWords + h / 64] |= bit;
            }
        }
    }
    const std::size_t tests = m_extractor.Tests().size();
    m_requiredIndex.assign(tests, -1);
    std::vector<unsigned char> required(tests, 0);
    for (std::size_t i = 0; i < m_requiredTests.size(); ++i) {
        for (std::size_t w = 0; w < m_stateWords; ++w) {
            // The states that are out when every required test answers "n", which is where
            // AllowStates starts.
            m_ruledOutByNo[w] |= m_ruledOut[(i * 256 + 'n') * m_stateWords + w];
        }
        m_requiredIndex[m_requiredTests[i]] = static_cast<int>(i);
        required[m_requiredTests[i]] = 0xff;
    }
    // Every eight lies inside the string (the built-in tests alone are more than eight): the
    // last begins eight before its end.
    for (std::size_t t = 0; t < tests; ++t) {
        if (required[t] == 0) {
            continue;
        }
        const std::size_t begin = std::min(t, tests - 8);
        unsigned char bytes[8] = {};
        // The member bytes marks only tests from t on, as earlier windows have dealt with those
        // before it, while the member every marks all required tests in the window. Applying a
        // test twice does no harm, since it sets the same bits again.
        for (std::size_t b = t - begin; b < 8; ++b) {
            bytes[b] = required[begin + b];
        }
        RequiredEight eight{begin, 0, 0};
        // Copied as bytes, like the results in AllowStates, so that mask and results line up in
        // either byte order.
        std::memcpy(&eight.bytes, bytes, 8);
        std::memcpy(&eight.every, required.data() + begin, 8);
        m_requiredEights.push_back(eight);
        // The loop's own ++t then goes on at begin + 8, the first test after this window.
        t = begin + 7;
    }
}

// Needs state.results from Extract, with a character for every test, as the windows are read
// without a length check. It starts from the states that are out when all required tests say "n"
// and corrects them only for tests that say something else.
void KindModel::AllowStates(ClassifyState& state) const {
    // The states none of the value's required tests rules out, in the network's order.
    StateSet ruled = m_ruledOutByNo;
    const std::string_view results = state.results;
    // The letter 'n' in each of eight bytes; the exclusive or with the results leaves 0 where a
    // result is "n".
    constexpr std::uint64_t kNo = 0x0101010101010101ULL * 'n';
    for (const RequiredEight& required : m_requiredEights) {
        std::uint64_t eight;
        std::memcpy(&eight, results.data() + required.begin, 8);
        if (((eight ^ kNo) & required.bytes) == 0) {
            continue;  // "n" in every required test of the eight, as most results are
        }
        // The required tests of the eight whose result is not "n", in the tests' order (in
        // which they are applied): on a little-endian machine the lowest byte first.
        std::uint64_t applied = (eight ^ kNo) & required.every;
        for (std::size_t next = 0; applied != 0;) {
            std::size_t byte = next++;
            if (__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__) {
                // The count of trailing zero bits, divided by 8, is the first byte with a bit set.
                // The whole byte is then cleared, so each test comes up once.
                byte = static_cast<std::size_t>(__builtin_ctzll(applied)) / 8;
                applied &= ~(std::uint64_t{0xff} << (byte * 8));
            } else if (byte == 7) {
                applied = 0;
            }
            const std::size_t t = required.begin + byte;
            const unsigned char result = static_cast<unsigned char>(results[t]);
            // On a big-endian machine the loop steps through all eight bytes, so those that aren't
            // required or say "n" are dropped here.
            if (m_requiredIndex[t] < 0 || result == 'n') {
                continue;
            }
            const std::size_t i = static_cast<std::size_t>(m_requiredIndex[t]);
            const std::uint64_t* ruledOut = &m_ruledOut[(i * 256 + result) * m_stateWords];
            for (std::size_t w = 0; w < m_stateWords; ++w) {
                // Clears what "n" had decided for the states that require this test and puts in
                // what the actual result decides. With 'm' from the hex digest test the state of
                // "hash" becomes free, while that of "email" stays out.
                ruled[w] = (ruled[w] & ~m_requiring[i][w]) | ruledOut[w];
            }
        }
    }
    std::vector<std::size_t>& allowedStates = state.allowedStates;
    allowedStates.clear();
    for (std::size_t w = 0; w < m_stateWords; ++w) {
        const std::size_t states = std::min<std::size_t>(64, m_stateRequirements.size() - w * 64);
        // Keeps bits beyond the last state from passing as allowed. A full word is a case of its
        // own because shifting a 64-bit number by 64 is undefined.
        std::uint64_t allowed =
            ~ruled[w] & (states == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << states) - 1);
        while (allowed != 0) {
            allowedStates.push_back(w * 64 + static_cast<std::size_t>(__builtin_ctzll(allowed)));
            // Clears the lowest bit set, so the states come out in ascending order.
            allowed &= allowed - 1;
        }
    }
}

int KindModel::FindKind(std::string_view id) const {
    for (std::size_t k = 0; k < m_manifest.kinds.size(); ++k) {
        if (m_manifest.kinds[k].id == id) {
            return static_cast<int>(k);
        }
    }
    return kNoKind;
}

const std::string& KindModel::Extract(std::string_view value, ClassifyState& state) const {
    m_extractor.Extract(value, state.results, state.scratch);
    return state.results;
}

// The steps depend on each other through state: Extract fills results, AllowStates reads them to
// fill allowedStates, and the scorer works from both. A blank value runs no test and is background
// with confidence 1; its allowedStates are set too, because Rank reads them.
const std::vector<double>& KindModel::Score(std::string_view value, ClassifyState& state) const {
    value = TrimBlanks(value);
    if (value.empty()) {
        state.results.clear();
        state.allowedStates.assign(1, m_backgroundState);
        state.confidences.assign(m_kindOfState.size(), 0.0);
        state.confidences[m_backgroundState] = 1.0;
        return state.confidences;
    }
    Extract(value, state);
    AllowStates(state);
    m_scorer->Confidences(state);
    return state.confidences;
}

// Gives a state's index, not a kind's. Only a greater confidence replaces the best so far, so the
// first of equals wins; an empty vector gives 0.
std::size_t KindModel::Likeliest(const std::vector<double>& confidences) {
    std::size_t best = 0;
    for (std::size_t h = 1; h < confidences.size(); ++h) {
        best = confidences[h] > confidences[best] ? h : best;
    }
    return best;
}

const std::vector<KindModel::Ranked>& KindModel::Classify(std::string_view value,
                                                          ClassifyState& state,
                                                          std::size_t top) const {
    return Rank(Score(value, state), state, top);
}

// The allowedStates in state must come from the Score call that gave these confidences. With
// confidences 0, 0.7, 0, 0.3, states 1 and 3 allowed and a top of 3, the order is 1, 3 and then 0.
const std::vector<KindModel::Ranked>& KindModel::Rank(const std::vector<double>& confidences,
                                                      ClassifyState& state, std::size_t top) const {
    // Equal confidences keep the network's order of states, as the library's ranking does. Most
    // states have a confidence of 0 (ruled out or negligible): they rank last in the network's
    // order as they are, and only the others, all of them allowed states, are sorted.
    std::vector<std::size_t>& order = state.order;
    order.clear();
    for (std::size_t h : state.allowedStates) {
        if (confidences[h] > 0) {
            order.push_back(h);
        }
    }
    const std::size_t likely = order.size();
    top = std::min(top, confidences.size());
    const std::size_t sorted = std::min(top, likely);
    std::partial_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(sorted),
                      order.end(), [&](std::size_t a, std::size_t b) {
                          return confidences[a] > confidences[b] ||
                                 (confidences[a] == confidences[b] && a < b);
                      });
    order.resize(sorted);
    // Runs only when all likely states are already in the order. As top is at most the number of
    // states, enough others remain to fill it before h passes the end.
    for (std::size_t h = 0; order.size() < top; ++h) {
        if (!(confidences[h] > 0)) {
            order.push_back(h);
        }
    }
    state.ranking.clear();
    for (std::size_t h : order) {
        state.ranking.push_back({m_kindOfState[h], confidences[h]});
    }
    return state.ranking;
}

// Given kNoKind it finds the background state, so Explain can also compare a kind with the
// background.
std::size_t KindModel::StateOf(int kind) const {
    for (std::size_t h = 0; h < m_kindOfState.size(); ++h) {
        if (m_kindOfState[h] == kind) {
            return h;
        }
    }
    throw KindsError("No kind of index " + std::to_string(kind));
}

// A weight is the difference of two log probabilities of the same result, so a positive one speaks
// for kind and a negative one for against: -1 and -3 give 2. A blank value returns no weights,
// before the kinds are looked up.
const std::vector<KindModel::Weight>& KindModel::Explain(std::string_view value, int kind,
                                                         int against, ClassifyState& state) const {
    std::vector<Weight>& weights = state.weights;
    weights.clear();
    value = TrimBlanks(value);
    if (value.empty()) {
        return weights;
    }
    const std::size_t first = StateOf(kind);
    const std::size_t second = StateOf(against);
    const std::string& results = Extract(value, state);
    for (std::size_t t = 0; t < results.size(); ++t) {
        const char result = results[t];
        int rules = 0;
        // Bit 1 says that the result rules out kind, bit 2 that it rules out against. Comparing
        // "hash" with "email" for an MD5 digest, the e-mail test says "n" and gets 2.
        for (const auto& [h, bit] : {std::pair<std::size_t, int>{first, 1}, {second, 2}}) {
            const StateRequirement& requirement = m_stateRequirements[h];
            if (requirement.test == static_cast<int>(t) &&
                !requirement.allows[static_cast<unsigned char>(result)]) {
                rules |= bit;
            }
        }
        weights.push_back({static_cast<int>(t), result,
                           m_scorer->LogProbability(t, result, first) -
                               m_scorer->LogProbability(t, result, second),
                           rules});
    }
    // Strongest first, whichever side they favour; the stable sort leaves equal ones in the order
    // of the tests.
    std::stable_sort(weights.begin(), weights.end(), [](const Weight& a, const Weight& b) {
        return std::fabs(a.weight) > std::fabs(b.weight);
    });
    return weights;
}

}  // namespace tarnwick::kinds
