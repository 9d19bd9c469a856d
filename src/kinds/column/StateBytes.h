// The numbers and texts of a saved state, little-endian and length-prefixed, read back with a
// check of every length, for the parts of a column's state kept beside its values.
#ifndef TARNWICK_KINDS_STATEBYTES_H
#define TARNWICK_KINDS_STATEBYTES_H

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "kinds/base/KindsError.h"

namespace tarnwick::kinds::state {

inline void Put(std::string& bytes, std::uint64_t number) {
    for (int i = 0; i < 8; ++i) {
        bytes.push_back(static_cast<char>((number >> (8 * i)) & 0xff));
    }
}

inline void PutDouble(std::string& bytes, double number) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &number, sizeof bits);
    Put(bytes, bits);
}

inline void PutText(std::string& bytes, std::string_view text) {
    Put(bytes, text.size());
    bytes.append(text);
}

inline std::uint64_t Take(std::string_view& bytes) {
    if (bytes.size() < 8) {
        throw KindsError("Column state is cut short or malformed");
    }
    std::uint64_t number = 0;
    for (int i = 0; i < 8; ++i) {
        number |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[i])) << (8 * i);
    }
    bytes.remove_prefix(8);
    return number;
}

// The number at the front of bytes, left there.
inline std::uint64_t Peek(std::string_view bytes) {
    return Take(bytes);
}

inline double TakeDouble(std::string_view& bytes) {
    const std::uint64_t bits = Take(bytes);
    double number = 0;
    std::memcpy(&number, &bits, sizeof number);
    return number;
}

inline std::string_view TakeText(std::string_view& bytes) {
    const std::uint64_t size = Take(bytes);
    if (size > bytes.size()) {
        throw KindsError("Column state is cut short or malformed");
    }
    const std::string_view text = bytes.substr(0, size);
    bytes.remove_prefix(size);
    return text;
}

}  // namespace tarnwick::kinds::state

#endif
