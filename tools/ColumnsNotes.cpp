// The notes of the columns command: what the reading met, and a delimiter that leaves one
// column.
#include "ColumnsNotes.h"

#include <iostream>

namespace tarnwick_tool {

namespace {

// Column indices as a reader takes them in: runs of three or more as "4-9", and past a dozen
// items the rest counted ("... and 988 more"), so that a wide table's note stays a line.
std::string IndexList(const std::vector<int>& indices) {
    // The limit counts printed items, not columns: a run such as "4-9" is one item, so twelve
    // items can cover far more than twelve columns.
    constexpr std::size_t kMostItems = 12;
    std::string list;
    std::size_t items = 0;
    std::size_t i = 0;
    while (i < indices.size() && items < kMostItems) {
        std::size_t end = i;
        // Runs are found by looking for a next index exactly one higher, so the list has to be
        // ascending and without duplicates. Profile::EachRow builds m_capped that way.
        while (end + 1 < indices.size() && indices[end + 1] == indices[end] + 1) {
            ++end;
        }
        list += list.empty() ? "" : ", ";
        // A run of two is not joined: its first index is written alone and the next pass takes the
        // second. {4, 5, 6, 9, 10} gives "4-6, 9, 10", which is three items.
        if (end >= i + 2) {
            list += std::to_string(indices[i]) + "-" + std::to_string(indices[end]);
            i = end + 1;
        } else {
            list += std::to_string(indices[i]);
            ++i;
        }
        ++items;
    }
    // Here i is the first index not written, so the rest is counted in columns, not in runs. It
    // stays at the end of the list when everything fitted.
    if (i < indices.size()) {
        list += " and " + std::to_string(indices.size() - i) + " more";
    }
    return list;
}

// Only a count of exactly 1 takes the singular; 0 reads as "0 rows".
std::string Counted(std::uint64_t count, const std::string& one, const std::string& many) {
    return std::to_string(count) + ' ' + (count == 1 ? one : many);
}

// How a delimiter is given on the command line.
std::string DelimiterWord(char delimiter) {
    // A tab is written as the word ParseDelimiter accepts, so the note can be typed back as an
    // option.
    return delimiter == '\t' ? std::string("tab") : "'" + std::string(1, delimiter) + "'";
}

}  // namespace

// Gathers one phrase for each kind of finding, then joins them with "; ". The sentence has no
// final period, because the writers of notes add their own.
std::string ReadingNote(const TarnwickCsvFigures& figures, const TarnwickCsvInput& input,
                        std::uint64_t cutRecords, const std::vector<int>& capped) {
    std::vector<std::string> met;
    if (input.commentLines > 0) {
        met.push_back(Counted(input.commentLines, "comment line", "comment lines") +
                      " (#) before the header (skipped)");
    }
    // The line number is also the flag: 0 means that no quote was left open.
    if (input.unterminatedLine > 0) {
        met.push_back("a quote opened at line " + std::to_string(input.unterminatedLine) +
                      " that never closes (the rest of the file from its row on is left out)");
    }
    if (figures.raggedRows > 0) {
        met.push_back(Counted(figures.raggedRows, "ragged row", "ragged rows") +
                      " (missing fields count as empty, extra fields make columns of their own)");
    }
    if (figures.invalidUtf8 > 0) {
        met.push_back(Counted(figures.invalidUtf8, "field", "fields") +
                      " of invalid UTF-8 (profiled as bytes)");
    }
    if (figures.longFields > 0) {
        met.push_back(Counted(figures.longFields, "field", "fields") +
                      " over 64 KiB (profiled by the first 64 KiB)");
    }
    if (figures.droppedFields > 0) {
        met.push_back(Counted(figures.droppedFields, "field", "fields") +
                      " beyond the 4,096th of a row (left out)");
    }
    if (cutRecords > 0) {
        met.push_back(Counted(cutRecords, "record", "records") +
                      " longer than an eighth of --memory (the fields after it left out, as "
                      "missing)");
    }
    if (!capped.empty()) {
        const std::string list = IndexList(capped);
        met.push_back(capped.size() == 1 ? "more distinct values than are kept in column " + list +
                                               " (its distinct count is a lower bound)"
                                         : "more distinct values than are kept in columns " + list +
                                               " (their distinct counts are lower bounds)");
    }
    // An empty string is the sign for "no note", which WriteNotes and the report's NoteParagraphs
    // skip.
    if (met.empty()) {
        return {};
    }
    // With 12 rows and one of them ragged the note starts "the reading of 12 rows met 1 ragged row
    // (".
    std::string note = "the reading of " + Counted(figures.rows, "row", "rows") + " met ";
    for (std::size_t i = 0; i < met.size(); ++i) {
        note += (i == 0 ? "" : "; ") + met[i];
    }
    return note;
}

std::string DelimiterNote(const TarnwickCsvFigures& figures, const TarnwickCsvInput& input) {
    // A suggested delimiter of 0 means there is none to offer, and so no note.
    if (input.suggestedDelimiter == 0) {
        return {};
    }
    return "--delimiter " + DelimiterWord(figures.delimiter) + " leaves one column; --delimiter " +
           DelimiterWord(input.suggestedDelimiter) + " would give " +
           std::to_string(input.suggestedColumns);
}

std::vector<std::string> ProfileNotes(const Profile& profile) {
    // Call this after EachRow has run through the columns, since that pass fills Capped(). Before
    // it the list is empty and the note on distinct values is silently missing.
    return {ReadingNote(profile.Figures(), profile.Input(), profile.CutRecords(), profile.Capped()),
            DelimiterNote(profile.Figures(), profile.Input())};
}

void WriteNotes(const std::vector<std::string>& notes, bool table) {
    for (const std::string& note : notes) {
        if (note.empty()) {
            continue;
        }
        if (table) {
            std::cout << "Note: " << note << ".\n";
        } else {
            // Flushed first so that output already written to standard output comes before the
            // note when both streams end up in the same place.
            std::cout.flush();
            std::cerr << "tarnwick: note: " << note << '\n';
        }
    }
}

}  // namespace tarnwick_tool
