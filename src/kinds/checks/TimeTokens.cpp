// The cutting of a date or time value into its tokens.
#include "kinds/checks/TimeTokens.h"

namespace tarnwick::kinds::timereading {

bool Tokenize(std::string_view value, Tokens& tokens) {
    tokens.clear();
    std::size_t words = 0;
    std::size_t i = 0;
    while (i < value.size()) {
        // Tokens has room for kMostTokens and push_back does not check, so this test must come
        // before each push. A value of exactly that many tokens still passes.
        if (tokens.size() == kMostTokens) {
            return false;
        }
        const std::size_t begin = i;
        const char type = IsDigit(value[i]) ? 'd' : IsAsciiLetter(value[i]) ? 'l' : 'o';
        ++i;
        while (type != 'o' && i < value.size() &&
               (type == 'd' ? IsDigit(value[i]) : IsAsciiLetter(value[i]))) {
            ++i;
        }
        // The text is a view into value, which must therefore outlive the tokens.
        tokens.push_back({type, value.substr(begin, i - begin)});
        if (type == 'l' && ++words > kMostWords) {
            return false;
        }
    }
    return true;
}

}  // namespace tarnwick::kinds::timereading
