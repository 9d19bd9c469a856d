#include "engine/MinimumProbability.h"

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <utility>

#include "network/Keys.h"

namespace tarnwick {

namespace {

// The groups of the minimum probability: keys with the same tag and hypothesis state are in
// one group; each key gets its group's number.
struct GroupHash {
    std::size_t operator()(const std::pair<std::string_view, std::string_view>& group) const {
        const std::hash<std::string_view> hash;
        return hash(group.first) * 31 + hash(group.second);
    }
};

std::vector<std::int32_t> Groups(const std::vector<std::string_view>& keys) {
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

}  // namespace

// Entries are raised one after the other in order, so that an entry raised earlier is no
// longer below the minimum and a donor can give to several entries of its group; the donor is
// the first entry of the group with the greatest value.
void MinimumProbability::Raise(std::vector<double>& values,
                               const std::vector<std::string_view>& keys) {
    const std::vector<std::int32_t> groups = Groups(keys);
    std::vector<std::vector<std::size_t>> members;
    for (std::size_t k = 0; k < groups.size(); ++k) {
        if (static_cast<std::size_t>(groups[k]) >= members.size()) {
            members.resize(static_cast<std::size_t>(groups[k]) + 1);
        }
        members[groups[k]].push_back(k);
    }
    for (std::size_t i = 0; i < values.size(); ++i) {
        const double value = values[i];
        if (!(value < kValue)) {
            continue;
        }
        const std::vector<std::size_t>& group = members[groups[i]];
        std::size_t donor = group.front();
        for (const std::size_t member : group) {
            if (values[member] > values[donor]) {
                donor = member;
            }
        }
        const double delta = kValue - value;
        values[i] = kValue;
        values[donor] = values[donor] - delta;
    }
}

void MinimumProbability::Apply(HashTable<Double>& probabilities) {
    Ptr<Vector<String>> keys = probabilities.GetKeys();
    std::vector<std::string_view> texts;
    std::vector<double> values;
    for (std::int32_t k = 0; k < keys->Size(); ++k) {
        texts.push_back(keys->At(k).Std());
        values.push_back(probabilities.Get(keys->At(k)).m_value);
    }
    Raise(values, texts);
    for (std::int32_t k = 0; k < keys->Size(); ++k) {
        probabilities.Get(keys->At(k)).m_value = values[k];
    }
}

}  // namespace tarnwick
