// Comma-separated values as RFC 4180 has them: fields quoted with '"' when
// they hold a separator, a quote or a line break, quotes inside doubled. Lines
// end in LF, CRLF or a lone CR (old Mac programs); a UTF-8 byte-order mark at
// the start is skipped. Read with another separator, such as the ';' of
// spreadsheets where ',' is the decimal mark, the same rules apply to it. A
// first line "sep=;" (or another separator), as Excel writes it, names the
// separator instead of the one given and is no record.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct CsvField {
    std::string text;
    int line = 0;         // where the field starts, from 1
    std::string problem;  // why the field isn't well-formed, or empty
};

using CsvRecord = std::vector<CsvField>;

// At most this many fields of a line are kept, the last of them then with a
// problem, so that a hostile line costs no more than a real one.
constexpr std::size_t kMostCsvFields = 1024;

// Hands `each` the records of `text` in order, until it returns false. Empty
// lines, and lines of nothing but separators and spaces, are skipped. A
// malformed field is kept, with what is wrong in its `problem`.
void ForEachCsvRecord(std::string_view text, char separator, const std::function<bool(const CsvRecord&)>& each);

// The first record of `text` as ForEachCsvRecord reads it, none (no
// fields) when it has none.
CsvRecord FirstCsvRecord(std::string_view text, char separator);

// How many fields of the first line of `text`, split by `separator`, are
// names that `known` knows.
int KnownFields(std::string_view text, char separator, bool (*known)(std::string_view));

// The one of ',', ';' and tab that splits a header line, the first of
// `text`, into the most names that `known` knows; ',', the most common, on
// a tie or when none does.
char SeparatorOf(std::string_view text, bool (*known)(std::string_view));

// How a CSV is written: the separator between fields and the end of a line.
struct CsvStyle {
    char separator = ',';
    std::string_view line_end = "\n";
};

// Whether a spreadsheet opening a CSV may run `text`, a cell that is text
// (a name), as a formula: it starts with =, +, - or @.
bool LooksLikeFormula(std::string_view text);

// Appends one field, quoted when it holds a ',', a ';', a tab, a quote or a
// line end: whichever of the separators a reader splits by (this tool and
// spreadsheets guess it), the field stays one.
void AppendCsvField(std::string& out, std::string_view field);

// Appends `fields` as one line: comma-separated, ended by LF, unless `style`
// says otherwise.
void AppendCsvLine(std::string& out, const std::vector<std::string>& fields, const CsvStyle& style = {});
