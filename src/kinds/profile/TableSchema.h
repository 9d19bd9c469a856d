// A profile as a Table Schema (the Frictionless one: fields with a name, type, format and
// constraints, the kind id kept in "tarnwick:kind" and its share in "tarnwick:share"), and the
// check of a profile against such a schema, so that a CI job can see a column change.
#ifndef TARNWICK_KINDS_TABLESCHEMA_H
#define TARNWICK_KINDS_TABLESCHEMA_H

#include <string>
#include <string_view>
#include <vector>

#include "kinds/profile/Profile.h"

namespace tarnwick::kinds {

class TableSchema {
  public:
    // A column of no more distinct values than this, each met twice on average, is an enum.
    static constexpr std::uint64_t kEnumDistinct = 10;

    // The schema of the profile's columns, as JSON text: one field a line.
    static std::string Write(Profile& profile);
    // What of the schema no longer holds for the profile, one sentence each naming its column
    // (a missing or new column, a kind that changed, a share that fell below the schema's, a
    // constraint broken); none when all holds. Throws KindsError when the schema is not JSON
    // or has no list of named fields.
    static std::vector<std::string> Check(Profile& profile, std::string_view schema);
};

}  // namespace tarnwick::kinds

#endif
