// What a Table Schema says of a column, read from the profile once, for both the writing of
// the schema and its check.
#ifndef TARNWICK_KINDS_SCHEMAFACTS_H
#define TARNWICK_KINDS_SCHEMAFACTS_H

#include <cstddef>
#include <string>
#include <vector>

#include "kinds/profile/Profile.h"

namespace tarnwick::kinds::schema {

// What the schema says of a column, read once.
struct Facts {
    std::string name;
    Column* column;
    Column::Figures figures;
    std::string kind;  // "" for no kind
    ColumnStatistics::Figures stats;
};

// The facts of the profile's column i.
Facts FactsOf(Profile& profile, std::size_t i);

// The kept distinct values, sorted by their bytes.
std::vector<std::string> SortedDistinctValues(const Column& column);

}  // namespace tarnwick::kinds::schema

#endif
