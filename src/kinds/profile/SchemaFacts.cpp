// The facts of a column that its Table Schema field is made of and checked against.
#include "kinds/profile/SchemaFacts.h"

#include <algorithm>

namespace tarnwick::kinds::schema {

Facts FactsOf(Profile& profile, std::size_t i) {
    Facts facts{profile.HeaderOf(i), &profile.ColumnAt(i), profile.ColumnAt(i).Decide(), {}, {}};
    if (facts.figures.kind != KindModel::kNoKind) {
        facts.kind = facts.column->Model().Kinds()[static_cast<std::size_t>(facts.figures.kind)].id;
    }
    facts.stats = facts.column->Statistics(facts.kind);
    return facts;
}

std::vector<std::string> SortedDistinctValues(const Column& column) {
    std::vector<std::string> values;
    for (std::size_t i = 0; i < column.Distinct(); ++i) {
        values.emplace_back(column.Example(static_cast<int>(i)));
    }
    std::sort(values.begin(), values.end());
    return values;
}

}  // namespace tarnwick::kinds::schema
