// A date or time value cut into tokens (runs of digits, runs of ASCII letters, single other
// bytes), which the readings of its date and its clock take apart.
#ifndef TARNWICK_KINDS_TIMETOKENS_H
#define TARNWICK_KINDS_TIMETOKENS_H

#include <array>
#include <cstddef>
#include <string_view>

#include "kinds/base/Text.h"

namespace tarnwick::kinds::timereading {

// A run of digits, of ASCII letters, or one other byte.
struct Token {
    char type;  // 'd', 'l' or 'o'
    std::string_view text;
};

// The most tokens and runs of letters a date and time has ("Tue, 05 March 2024 10:00:00.250
// +02:00" has 21 and 2): a value with more is none, found before it is all read.
constexpr std::size_t kMostTokens = 24;
constexpr std::size_t kMostWords = 4;

// At most kMostTokens tokens, kept where they are read: no allocation per value.
class Tokens {
  public:
    std::size_t size() const { return m_size; }
    const Token& operator[](std::size_t i) const { return m_tokens[i]; }
    void clear() { m_size = 0; }
    void push_back(const Token& token) { m_tokens[m_size++] = token; }

  private:
    std::array<Token, kMostTokens> m_tokens;
    std::size_t m_size = 0;
};

// The value's tokens; false when it has more tokens or runs of letters than a date and time.
bool Tokenize(std::string_view value, Tokens& tokens);

inline int NumberOf(std::string_view digits) {
    int number = 0;
    ReadNumber(digits, number);
    return number;
}

inline bool IsTwoDigits(const Token& token) {
    return token.type == 'd' && token.text.size() == 2;
}

inline bool IsOther(const Tokens& tokens, std::size_t i, char c) {
    return i < tokens.size() && tokens[i].type == 'o' && tokens[i].text[0] == c;
}

}  // namespace tarnwick::kinds::timereading

#endif
