// The check tests of the format kinds: each looks at a trimmed value and says whether it is
// spelt as that kind is, and where a kind has a check (an IBAN's mod 97, an address's ranges)
// whether the check holds.
#ifndef TARNWICK_KINDS_CHECKS_H
#define TARNWICK_KINDS_CHECKS_H

#include <string_view>

namespace tarnwick::kinds {

bool IsEmail(std::string_view value);
bool IsUrl(std::string_view value);
// 'y' a valid address, 's' four dotted numbers out of range, 'n' neither.
char Ipv4State(std::string_view value);
bool IsIpv6(std::string_view value);
// The 12 hex digits of a MAC address in its common spellings (6 pairs with ':' or '-', 3
// quads with '.', 12 bare), or an empty view.
std::string_view MacDigits(std::string_view value, char* digits);
bool IsUuid(std::string_view value);
// 'm' 32, 's' 40, 'x' 64 or 128 hex digits, 'o' other hex of at least 8 with a digit and a
// letter, 'n' not hex.
char HexDigestState(std::string_view value);
bool IsHexColor(std::string_view value);
// 'y' a valid IBAN, 's' spelt like one but its check fails, 'n' neither.
char IbanState(std::string_view value);
bool IsInteger(std::string_view value);
bool IsDecimal(std::string_view value);
bool IsVersion(std::string_view value);
bool IsPortProtocol(std::string_view value);
// 'y' a phone number with its punctuation or a leading '+', 'd' 7 to 15 bare digits, 'n'.
char PhoneState(std::string_view value);
bool IsBooleanWord(std::string_view value);
// "Monday", "Thu", "Thur", "March", "Sept." in any case.
bool IsDayOrMonthName(std::string_view value);
// Dates, times of day and both together in their common spellings.
bool IsDate(std::string_view value);
bool IsTime(std::string_view value);
bool IsDateTime(std::string_view value);
// A host name: labels of letters, digits and hyphens (and UTF-8) joined by dots, at least two.
bool IsHostName(std::string_view value);

}  // namespace tarnwick::kinds

#endif
