// String's split into tokens, apart from the rest of String: it builds a Vector of Strings,
// and the text type should not depend on the container made of it.
#include <new>
#include <string>

#include "Bulwark/SmartString.h"
#include "Bulwark/Vector.h"

namespace tarnwick {

Ptr<Vector<String>> String::GetTokens(const String& delimiters, bool skipEmpty) const {
    // Checked before the vector exists, so that refusing the call leaves nothing behind.
    if (!skipEmpty && delimiters.Length() != 1) {
        TRAP("Cannot return tokens that include empty for more than one delimiters");
    }
    Ptr<Vector<String>> tokens = CheckedNew(new (std::nothrow) Vector<String>());
    // The caller owns the vector only once it is returned; a failure while filling frees it.
    try {
        if (skipEmpty) {
            const std::string& separators = delimiters.m_text;
            std::string::size_type begin = m_text.find_first_not_of(separators);
            while (begin != std::string::npos) {
                const std::string::size_type end = m_text.find_first_of(separators, begin);
                tokens->Add(String(m_text.substr(begin, end - begin)));
                begin = end == std::string::npos ? end : m_text.find_first_not_of(separators, end);
            }
        } else {
            const char delimiter = delimiters.m_text[0];
            std::string::size_type begin = 0;
            std::string::size_type end = m_text.find(delimiter);
            while (end != std::string::npos) {
                tokens->Add(String(m_text.substr(begin, end - begin)));
                begin = end + 1;
                end = m_text.find(delimiter, begin);
            }
            tokens->Add(String(m_text.substr(begin)));
        }
    } catch (...) {
        tokens.DeleteObject();
        throw;
    }
    return tokens;
}

}  // namespace tarnwick
