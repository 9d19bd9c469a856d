// What tarnwick kinds build is given: the model folder to write, the user's kinds as ID=FILE
// pairs, the base's kinds dropped and named, the base, the format.
#ifndef TARNWICK_TOOLS_KINDSBUILDOPTIONS_H
#define TARNWICK_TOOLS_KINDSBUILDOPTIONS_H

#include <string>
#include <vector>

#include "Commands.h"

namespace tarnwick_tool {

struct KindsBuildOptions {
    // The options of every command, taken before "build" (by kinds) or after it.
    CommonOptions kindsCommon;
    CommonOptions buildCommon;
    std::string out;
    std::vector<std::string> lists;
    std::vector<std::string> values;
    std::vector<std::string> drops;
    std::vector<std::string> names;
    std::string base;
    std::string format = "text";
};

// The two sides of an ID=FILE or ID=TEXT pair.
inline std::string IdOf(const std::string& pair) {
    return pair.substr(0, pair.find('='));
}

inline std::string FileOf(const std::string& pair) {
    return pair.substr(pair.find('=') + 1);
}

}  // namespace tarnwick_tool

#endif
