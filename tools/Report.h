// The summary of an evaluation, as a table for people or as JSON.
#ifndef TARNWICK_TOOLS_REPORT_H
#define TARNWICK_TOOLS_REPORT_H

#include <iosfwd>
#include <string>

#include "ConfusionMatrix.h"

namespace tarnwick_tool {

// Correctly and incorrectly classified cases with their shares, Cohen's kappa, each state's
// precision, recall, F1 and support, the macro and weighted averages, and the confusion
// matrix; "No test cases." when there are none.
void PrintSummary(const ConfusionMatrix& matrix, std::ostream& out);

// The same figures as the members of a JSON object, without its braces.
std::string SummaryJsonMembers(const ConfusionMatrix& matrix);

// The summary as PrintSummary writes it, or with json as one JSON object on a line: the
// members given before it (each with its comma), then the summary's own.
void WriteSummary(const ConfusionMatrix& matrix, bool json, const std::string& membersBefore,
                  std::ostream& out);

// text with blanks before it (PadLeft) or after it (PadRight) up to width characters.
std::string PadLeft(const std::string& text, std::size_t width);
std::string PadRight(const std::string& text, std::size_t width);

// A share in percent with two decimals, as the library writes its accuracy; "-" when there
// is nothing to divide by.
std::string Percent(long part, long whole);

}  // namespace tarnwick_tool

#endif
