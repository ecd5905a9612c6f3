// Comma-separated values as RFC 4180 has them: fields quoted with '"' when
// they hold a comma, a quote or a line break, quotes inside doubled. Lines
// end in LF or CRLF; a UTF-8 byte-order mark at the start is skipped. Read
// with another separator, such as the ';' of spreadsheets where ',' is the
// decimal mark, the same rules apply to it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct CsvField {
    std::string text;
    int line = 0;         // where the field starts, from 1
    std::string problem;  // why the field isn't well-formed, or empty
};

using CsvRecord = std::vector<CsvField>;

// The records of `text` in order, the first `most` of them. Empty lines, and
// lines of nothing but separators and spaces, are skipped. A malformed field
// is kept, with what is wrong in its `problem`.
std::vector<CsvRecord> ParseCsv(std::string_view text, char separator = ',', std::size_t most = SIZE_MAX);

// Appends one field for a comma-separated line, quoted when it has to be.
void AppendCsvField(std::string& out, std::string_view field);

// Appends `fields` as one comma-separated line, ended by LF.
void AppendCsvLine(std::string& out, const std::vector<std::string>& fields);
