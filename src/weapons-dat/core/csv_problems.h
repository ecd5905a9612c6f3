// What reading a CSV found, as both CSV readers (the table's and the change
// set's) report it: each problem as "FILE:LINE: row N: column C: what is
// wrong", without the parts that don't apply.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "csv.h"
#include "text_coding.h"

// One problem of a read by its parts, as far as they are known: its line
// (0 for one of the whole file, such as a JSON document's), its row (-1 while
// it isn't known) and its column ("" for none), and what is wrong there.
struct CsvProblem {
    std::string file;
    int line = 0;
    int row = -1;
    std::string column;
    std::string what;
};

struct CsvLoad {
    // Any of them fails the read.
    std::vector<std::string> problems;
    // The same problems by their parts, one for each line of `problems`.
    std::vector<CsvProblem> parts;
    // What was read in a way worth saying, such as a column ignored.
    std::vector<std::string> notes;
};

// Past this many problems, and as many notes, the rest are only counted: a
// hostile file says no more than a real one.
constexpr std::size_t kMostCsvMessages = 100;

class CsvProblems {
public:
    explicit CsvProblems(const std::string& file) : file_(file) {}

    void Add(int line, const std::string& what);
    // `row` is -1 while the line's row isn't known.
    void AddInRow(int line, int row, const std::string& what);
    void AddInCell(int line, int row, const std::string& column, const std::string& what);
    void AddForFile(const std::string& what);
    void Note(int line, const std::string& what);
    void NoteForFile(const std::string& what);

    // Reports each malformed field of `record`, named as in `names` or by
    // its number past them, then a count of fields other than names' as
    // "expected N <fields>, got M"; true when there was neither.
    bool WholeRecord(const CsvRecord& record, const std::vector<std::string>& names, int row, const char* fields);

    // Then "… and N more problems" (or notes) for those not kept.
    CsvLoad Result() &&;

private:
    std::string At(int line) const { return file_ + ":" + std::to_string(line) + ": "; }
    void Keep(std::vector<std::string>& kept, std::size_t& more, std::string message);
    void AddParts(CsvProblem problem);

    const std::string& file_;
    CsvLoad load_;
    std::size_t more_problems_ = 0, more_notes_ = 0;
};

// "#3": the third field of a line, for messages.
std::string FieldNumber(std::size_t field);

// Hands `each` the records of CSV `text` as both readers take them, until it
// returns false: UTF-16 by its byte-order mark converted, then in UTF-8, or
// with kWindows1252 read as Windows-1252 when it isn't (each noted), fields
// split by the separator that splits the header into the most names `known`
// knows. None, and that said, when there is no header line.
void ReadCsvRecords(std::string_view text, NameCoding coding, bool (*known)(std::string_view), CsvProblems& problems,
                    const std::function<bool(const CsvRecord&)>& each);

// The same, the header line to `header` (the lines are read only when it
// returns true) and each line after it to `line`.
void ReadCsvRecords(std::string_view text, NameCoding coding, bool (*known)(std::string_view), CsvProblems& problems,
                    const std::function<bool(const CsvRecord&)>& header,
                    const std::function<void(const CsvRecord&)>& line);
