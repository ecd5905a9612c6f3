/*
 * Collects what a CSV read finds into a CsvLoad. Each problem is kept twice, as one "FILE:LINE:
 * row N: column C: what" line and by its parts, and each note as one line. At most
 * kMostCsvMessages of each are kept; the rest are only counted, and Result adds one closing line
 * for each count. ReadCsvRecords decodes the text, picks the separator from the header line, hands
 * on the records and reports a file that gives none. WholeRecord checks a record against the
 * header's names. The class holds a reference to the file name it is given, so that string must
 * outlive it.
 */
#include "csv_problems.h"

namespace {

// A negative row (the -1 of a row not known) adds nothing, so the line leaves out the part that
// doesn't apply.
std::string InRow(int row) { return row < 0 ? "" : "row " + std::to_string(row) + ": "; }

}  // namespace

// Only notes pass through here. Problems go through AddParts, which has to keep two vectors in
// step.
void CsvProblems::Keep(std::vector<std::string>& kept, std::size_t& more, std::string message) {
    if (kept.size() < kMostCsvMessages)
        kept.push_back(std::move(message));
    else
        ++more;
}

void CsvProblems::AddParts(CsvProblem problem) {
    // The limit is checked on `problems` before either vector grows, so `problems` and `parts`
    // stay the same length. The 101st problem only adds to more_problems_, and no message is built
    // for it.
    if (load_.problems.size() == kMostCsvMessages) {
        ++more_problems_;  // saves making a line only counted
        return;
    }
    const std::string in_column = problem.column.empty() ? "" : "column " + problem.column + ": ";
    load_.problems.push_back((problem.line > 0 ? At(problem.line) : file_ + ": ") + InRow(problem.row) + in_column +
                             problem.what);
    load_.parts.push_back(std::move(problem));
}

void CsvProblems::Add(int line, const std::string& what) { AddParts({file_, line, -1, "", what}); }

void CsvProblems::AddInRow(int line, int row, const std::string& what) { AddParts({file_, line, row, "", what}); }

void CsvProblems::AddInCell(int line, int row, const std::string& column, const std::string& what) {
    AddParts({file_, line, row, column, what});
}

void CsvProblems::AddForFile(const std::string& what) { AddParts({file_, 0, -1, "", what}); }

void CsvProblems::Note(int line, const std::string& what) { Keep(load_.notes, more_notes_, At(line) + what); }

void CsvProblems::NoteForFile(const std::string& what) { Keep(load_.notes, more_notes_, file_ + ": " + what); }

CsvLoad CsvProblems::Result() && {
    if (more_notes_) load_.notes.push_back("\u2026 and " + std::to_string(more_notes_) + " more notes");
    if (more_problems_) {
        const std::string more = "\u2026 and " + std::to_string(more_problems_) + " more problems";
        load_.problems.push_back(more);
        load_.parts.push_back({file_, 0, -1, "", more});
    }
    return std::move(load_);
}

bool CsvProblems::WholeRecord(const CsvRecord& record, const std::vector<std::string>& names, int row,
                              const char* fields) {
    bool whole = true;
    // Malformed fields are reported first, each named by its header column or, past the names, as
    // "#N".
    for (std::size_t i = 0; i < record.size(); ++i) {
        if (record[i].problem.empty()) continue;
        AddInCell(record[i].line, row, i < names.size() ? names[i] : FieldNumber(i), record[i].problem);
        whole = false;
    }
    // The count is compared only when every field was well-formed, so a record gets either its
    // cell problems or one count problem, never both.
    if (whole && record.size() != names.size()) {
        AddInRow(record[0].line, row,
                 "expected " + std::to_string(names.size()) + " " + fields + ", got " + std::to_string(record.size()));
        whole = false;
    }
    return whole;
}

std::string FieldNumber(std::size_t field) { return "#" + std::to_string(field + 1); }

void ReadCsvRecords(std::string_view text, NameCoding coding, bool (*known)(std::string_view), CsvProblems& problems,
                    const std::function<bool(const CsvRecord&)>& each) {
    std::string decoded, note;
    int note_line = 0;
    text = TextInUtf8(text, coding, decoded, note_line, note);
    // A note_line above 0 means the decoding had something to say, such as a code page that was
    // guessed.
    if (note_line > 0) problems.Note(note_line, note);
    bool any = false;
    // The separator is chosen once, from the first line of the decoded text, and then splits every
    // record.
    ForEachCsvRecord(text, SeparatorOf(text, known), [&](const CsvRecord& record) {
        any = true;
        return each(record);
    });
    // `any` stays false only when ForEachCsvRecord handed on no record at all. The message tells a
    // blank file apart from one with nothing but separators and spaces, lines that
    // ForEachCsvRecord skips.
    if (!any)
        problems.AddForFile(text.find_first_not_of(" \t\r\n") == std::string_view::npos
                                ? "no header line: the file is empty"
                                : "no header line: the file has nothing but separators and spaces");
}

void ReadCsvRecords(std::string_view text, NameCoding coding, bool (*known)(std::string_view), CsvProblems& problems,
                    const std::function<bool(const CsvRecord&)>& header,
                    const std::function<void(const CsvRecord&)>& line) {
    bool header_read = false;
    ReadCsvRecords(text, coding, known, problems, [&](const CsvRecord& record) {
        // The comma expression returns true after `line`, so each later record is read. Only
        // `header` can stop the reading, by returning false.
        if (header_read) return line(record), true;
        header_read = true;
        return header(record);
    });
}
