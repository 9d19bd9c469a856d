// The shape of a value: its letters, digits and other characters as classes, cut short.
#include "kinds/base/Text.h"
#include "kinds/checks/ValueReadings.h"

namespace tarnwick::kinds {

std::size_t ShapeOf(std::string_view value, char* shape) {
    std::size_t length = 0;
    std::size_t characters = 0;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(value[i]);
        // UTF-8 continuation bytes are skipped, so a character of several bytes counts once, by
        // its lead byte: "é" (C3 A9) gives a single 'a'.
        if ((c & 0xC0) == 0x80) {
            continue;
        }
        // The test passes on the 41st character, so a value of exactly 40 gets no dots. Forty
        // classes and three dots make the 43 bytes of kShapeSize, the most ever written.
        if (characters++ == kShapeLength) {
            shape[length++] = '.';
            shape[length++] = '.';
            shape[length++] = '.';
            return length;
        }
        if (c >= 0x80 || IsLower(static_cast<char>(c))) {
            shape[length++] = 'a';
        } else if (IsUpper(static_cast<char>(c))) {
            shape[length++] = 'A';
        } else if (IsDigit(static_cast<char>(c))) {
            shape[length++] = '9';
        } else {
            shape[length++] = static_cast<char>(c);
        }
    }
    return length;
}

void ShapeOf(std::string_view value, std::string& shape) {
    char buffer[kShapeSize];
    // No terminating zero is written, so the returned length is what bounds the text.
    shape.assign(buffer, ShapeOf(value, buffer));
}

}  // namespace tarnwick::kinds
