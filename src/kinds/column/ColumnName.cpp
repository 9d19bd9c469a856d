// A column's name, its header, as evidence for the kinds it names (see HeaderHints.h): every
// value's confidences weighed by it, for the column's sums and for a ranking of one value.
#include <algorithm>

#include "kinds/base/KindsError.h"
#include "kinds/column/Column.h"
#include "kinds/column/HeaderHints.h"

namespace tarnwick::kinds {

void Column::Name(std::string_view name) {
    if (!IsFresh()) {
        throw KindsError("A column is named before its first value");
    }
    m_name.assign(name);
    m_decided = false;
    m_namedKinds.clear();
    m_stateWeights.clear();
    for (std::string_view id : KindsNamedBy(name)) {
        const int kind = m_model.FindKind(id);
        if (kind >= 0) {
            m_namedKinds.push_back(kind);
        }
    }
    // A user's closed set is named by its id, as a shipped kind by its words.
    const std::vector<std::string>& builtIn = Extractor::BuiltInLists();
    for (const Manifest::List& list : m_model.GetManifest().lists) {
        const int kind = m_model.FindKind(list.name);
        if (kind >= 0 && std::find(builtIn.begin(), builtIn.end(), list.name) == builtIn.end() &&
            std::find(m_namedKinds.begin(), m_namedKinds.end(), kind) == m_namedKinds.end() &&
            NamesId(name, list.name)) {
            m_namedKinds.push_back(kind);
        }
    }
    if (m_namedKinds.empty()) {
        return;
    }
    // One state a kind and the background: as many as the sums have entries.
    const std::size_t states = m_overflow.top.size();
    m_stateWeights.assign(states, 1.0);
    for (std::size_t h = 0; h < states; ++h) {
        const int kind = m_model.KindOfState(h);
        if (std::find(m_namedKinds.begin(), m_namedKinds.end(), kind) != m_namedKinds.end()) {
            m_stateWeights[h] = kHeaderWeight;
        }
    }
}

const std::vector<double>& Column::Confidences(std::string_view value, std::size_t& likeliest,
                                               Scratch& scratch) const {
    const std::vector<double>& confidences = m_model.Score(value, scratch.state);
    likeliest = KindModel::Likeliest(confidences);
    if (m_stateWeights.empty()) {
        return confidences;
    }
    // Bayes' rule with the name as one more piece of evidence: a kind's odds grow by its
    // weight. A kind the value's checks or lists rule out stays at 0.
    std::vector<double>& weighed = scratch.weighed;
    weighed.resize(confidences.size());
    double total = 0;
    for (std::size_t h = 0; h < confidences.size(); ++h) {
        weighed[h] = confidences[h] * m_stateWeights[h];
        total += weighed[h];
    }
    likeliest = 0;
    for (std::size_t h = 0; h < weighed.size(); ++h) {
        weighed[h] /= total;
        likeliest = weighed[h] > weighed[likeliest] ? h : likeliest;
    }
    return weighed;
}

const std::vector<KindModel::Ranked>& Column::Rank(std::string_view value, std::size_t top) {
    std::size_t likeliest = 0;
    return m_model.Rank(Confidences(value, likeliest, m_scratch), m_scratch.state, top);
}

}  // namespace tarnwick::kinds
