// The JSON of table schemas: a small reader of our own (objects, arrays, strings, numbers,
// true, false, null, nested at most 64 deep) and the two writers the schema needs.
#ifndef TARNWICK_KINDS_JSONVALUE_H
#define TARNWICK_KINDS_JSONVALUE_H

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tarnwick::kinds {

class JsonValue {
  public:
    enum class Type { kNull, kBoolean, kNumber, kString, kArray, kObject };

    // The value of a whole text; throws KindsError naming what is wrong and at which byte.
    static JsonValue Parse(std::string_view text);

    Type type = Type::kNull;
    bool boolean = false;
    double number = 0;
    std::string text;
    std::vector<JsonValue> items;
    std::vector<std::pair<std::string, JsonValue>> members;

    bool Is(Type t) const { return type == t; }
    // The member of that key of an object, or null when there is none.
    const JsonValue* Find(std::string_view key) const;
};

// A JSON string of bytes: valid UTF-8 as it is, any other byte as the Latin-1 character.
std::string JsonQuoted(std::string_view text);
// The shortest text that reads back as the same double.
std::string JsonNumberText(double number);

}  // namespace tarnwick::kinds

#endif
