// String, the system's text type, and the number boxes Double and Long used as table values.
#ifndef TARNWICK_BULWARK_SMARTSTRING_H
#define TARNWICK_BULWARK_SMARTSTRING_H

#include <cstdint>
#include <string>
#include <string_view>

#include "Bulwark/SmartPointers.h"

namespace tarnwick {

template <class T>
class Vector;

class String : public SmartObject {
  public:
    String() = default;
    String(const char* text) : m_text(text == nullptr ? "" : text) {}  // NOLINT
    explicit String(char character) : m_text(1, character) {}
    String(std::string text) : m_text(std::move(text)) {}  // NOLINT
    String(std::string_view text) : m_text(text) {}        // NOLINT
    String(const String& other) : SmartObject(), m_text(other.m_text) {}
    String& operator=(const String& other) {
        m_text = other.m_text;
        return *this;
    }

    String GetTypeName() const override;

    // Replaces the text, reusing the memory the string already holds.
    void Assign(std::string_view text) { m_text.assign(text.data(), text.size()); }

    std::int32_t Length() const { return static_cast<std::int32_t>(m_text.size()); }
    const char* CStr() const { return m_text.c_str(); }
    const std::string& Std() const { return m_text; }
    char& operator[](std::int32_t index);

    std::int32_t Find(const String& sub) const;
    bool Contains(const String& sub) const { return Find(sub) >= 0; }
    // The same answer as Find(sub) == 0, without searching the rest of the text.
    bool StartsWith(const String& sub) const {
        return m_text.compare(0, sub.m_text.size(), sub.m_text) == 0;
    }
    String Left(std::int32_t count) const;
    String Right(std::int32_t count) const;
    String Mid(std::int32_t position, std::int32_t count) const;
    String LeftOf(const String& separator) const;
    String RightOf(const String& separator) const;
    String Replace(const String& what, const String& with) const;
    String RemoveChar(char character) const;
    String Trim() const;
    Ptr<Vector<String>> GetTokens(const String& delimiters, bool skipEmpty) const;
    std::int32_t ToInteger() const;

    String operator+(const String& other) const { return String(m_text + other.m_text); }
    String operator+(const char* other) const {
        return String(m_text + (other == nullptr ? "" : other));
    }

    bool operator==(const String& other) const { return m_text == other.m_text; }
    bool operator!=(const String& other) const { return m_text != other.m_text; }
    // Byte-wise as unsigned values; a prefix sorts first.
    bool operator<(const String& other) const { return m_text < other.m_text; }

  private:
    std::string m_text;
};

inline String operator+(const char* left, const String& right) {
    return String(std::string(left == nullptr ? "" : left) + right.Std());
}

// White space as the C library classifies it in its default locale.
inline bool IsWhiteSpace(char character) {
    return character == ' ' || (character >= '\t' && character <= '\r');
}

// The text without white space at either end.
std::string_view TrimView(std::string_view text);

class Double : public SmartObject {
  public:
    Double() = default;
    Double(double value) : m_value(value) {}  // NOLINT
    Double(const Double& other) : SmartObject(), m_value(other.m_value) {}
    Double& operator=(const Double& other) {
        m_value = other.m_value;
        return *this;
    }
    String GetTypeName() const override;

    double m_value = 0.0;
};

class Long : public SmartObject {
  public:
    Long() = default;
    Long(std::int32_t value) : m_value(value) {}  // NOLINT
    Long(const Long& other) : SmartObject(), m_value(other.m_value) {}
    Long& operator=(const Long& other) {
        m_value = other.m_value;
        return *this;
    }
    String GetTypeName() const override;

    std::int32_t m_value = 0;
};

}  // namespace tarnwick

#endif
