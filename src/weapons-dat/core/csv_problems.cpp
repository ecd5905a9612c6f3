#include "csv_problems.h"

namespace {

std::string InRow(int row) { return row < 0 ? "" : "row " + std::to_string(row) + ": "; }

}  // namespace

void CsvProblems::Add(int line, const std::string& what) { load_.problems.push_back(At(line) + what); }

void CsvProblems::AddInRow(int line, int row, const std::string& what) { Add(line, InRow(row) + what); }

void CsvProblems::AddInCell(int line, int row, const std::string& column, const std::string& what) {
    AddInRow(line, row, "column " + column + ": " + what);
}

void CsvProblems::AddForFile(const std::string& what) { load_.problems.push_back(file_ + ": " + what); }

void CsvProblems::Note(int line, const std::string& what) { load_.notes.push_back(At(line) + what); }

bool CsvProblems::WholeRecord(const CsvRecord& record, const std::vector<std::string>& names, int row,
                              const char* fields) {
    bool whole = true;
    for (std::size_t i = 0; i < record.size(); ++i) {
        if (record[i].problem.empty()) continue;
        AddInCell(record[i].line, row, i < names.size() ? names[i] : FieldNumber(i), record[i].problem);
        whole = false;
    }
    if (whole && record.size() != names.size()) {
        AddInRow(record[0].line, row,
                 "expected " + std::to_string(names.size()) + " " + fields + ", got " + std::to_string(record.size()));
        whole = false;
    }
    return whole;
}

std::string FieldNumber(std::size_t field) { return "#" + std::to_string(field + 1); }

std::vector<CsvRecord> ReadCsvRecords(std::string_view text, NameCoding coding, char (*separator_of)(std::string_view),
                                      CsvProblems& problems) {
    std::string decoded;
    int note_line = 0;
    text = TextInUtf8(text, coding, decoded, note_line);
    if (note_line > 0) problems.Note(note_line, "not UTF-8, so the file is read as Windows-1252");
    std::vector<CsvRecord> records = ParseCsv(text, separator_of(text));
    if (records.empty()) problems.AddForFile("no header line: the file is empty");
    return records;
}
