// What reading a CSV found, as both CSV readers (the table's and the change
// set's) report it: each problem as "FILE:LINE: row N: column C: what is
// wrong", without the parts that don't apply.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "csv.h"
#include "text_coding.h"

struct CsvLoad {
    // Any of them fails the read.
    std::vector<std::string> problems;
    // What was read in a way worth saying, such as a column ignored.
    std::vector<std::string> notes;
};

class CsvProblems {
public:
    explicit CsvProblems(const std::string& file) : file_(file) {}

    void Add(int line, const std::string& what);
    // `row` is -1 while the line's row isn't known.
    void AddInRow(int line, int row, const std::string& what);
    void AddInCell(int line, int row, const std::string& column, const std::string& what);
    void AddForFile(const std::string& what);
    void Note(int line, const std::string& what);

    // Reports each malformed field of `record`, named as in `names` or by
    // its number past them, then a count of fields other than names' as
    // "expected N <fields>, got M"; true when there was neither.
    bool WholeRecord(const CsvRecord& record, const std::vector<std::string>& names, int row, const char* fields);

    CsvLoad Result() && { return std::move(load_); }

private:
    std::string At(int line) const { return file_ + ":" + std::to_string(line) + ": "; }

    const std::string& file_;
    CsvLoad load_;
};

// "#3": the third field of a line, for messages.
std::string FieldNumber(std::size_t field);

// The records of CSV `text` as both readers take it: in UTF-8, or with
// kWindows1252 read as Windows-1252 when it isn't (which is noted), fields
// split by the separator `separator_of` finds in that text. None, and that
// said, when there is no header line.
std::vector<CsvRecord> ReadCsvRecords(std::string_view text, NameCoding coding, char (*separator_of)(std::string_view),
                                      CsvProblems& problems);
