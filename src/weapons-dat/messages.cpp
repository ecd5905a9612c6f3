/*
 * Writes the commands' messages to standard error, each line passed through Printable, and
 * remembers the run's first error so a run that answers in JSON can print it at the end. Say adds
 * the tool prefix, SayLines writes each line of a text bare, and SayError, SayErrorLines and
 * SayRead record an error before or after printing it. The shared state is first_error with its
 * flags: ErrorsInJson sets the JSON flags, and ErrorDocument returns "" unless both an error was
 * kept and ErrorsInJson has run.
 */
#include "messages.h"

#include <cstdio>

namespace {

constexpr char kTool[] = "weapons-dat: ";

// The run's first error, and whether it is told in JSON.
RunError first_error;
bool error_said = false, errors_in_json = false, says_invalid = false;

// One line on standard error, shown as Printable shows a text.
void Line(const std::string& line) { std::fprintf(stderr, "%s\n", Printable(line).c_str()); }

// Keeps the first line of `text`, without kTool, as the run's error unless
// it has one.
void KeepError(ErrorCode code, const std::string& text, const std::vector<CsvProblem>& problems = {}) {
    // Only the first call records anything; later errors are still printed by their callers but
    // never replace the kept one.
    if (error_said) return;
    error_said = true;
    std::string line = text.substr(0, text.find('\n'));
    // sizeof kTool counts the array's terminating NUL, so subtracting one compares and strips
    // exactly the visible "weapons-dat: " prefix.
    if (line.compare(0, sizeof kTool - 1, kTool) == 0) line.erase(0, sizeof kTool - 1);
    first_error = {code, line, problems};
}

}  // namespace

void Say(const std::string& message) { Line(kTool + message); }

void SayLines(const std::string& text) {
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        Line(text.substr(at, end - at));
        at = end + 1;
    }
}

void SayError(ErrorCode code, const std::string& message) {
    KeepError(code, message);
    Say(message);
}

void SayErrorLines(ErrorCode code, const std::string& text) {
    KeepError(code, text);
    SayLines(text);
}

bool SayRead(const CsvLoad& read) {
    for (const std::string& note : read.notes) Line(note);
    for (const std::string& problem : read.problems) Line(problem);
    if (read.problems.empty()) return true;
    // Every note and problem has already been printed; only the first problem becomes the kept
    // error.
    KeepError(ErrorCode::kBadTable, read.problems.front(), read.parts);
    return false;
}

void ErrorsInJson(bool invalid) {
    errors_in_json = true;
    says_invalid = invalid;
}

std::string ErrorDocument() { return errors_in_json && error_said ? ErrorJson(first_error, says_invalid) : ""; }

bool SayConflicts(const Combined& combined, const Table& named, const std::string& has_source, bool show_from,
                  const char* outcome, const std::string& about) {
    const std::string start = about.empty() ? "" : about + ": ";
    for (const Conflict& conflict : combined.conflicts)
        Line(start + ConflictLine(conflict, named, has_source, show_from));
    const std::size_t open = OpenConflicts(combined);
    // With 3 conflicts of which 1 is still open, the count is 1 ("1 conflict"); with 2 conflicts
    // all decided, OpenConflicts gives 0 and the count falls back to 2.
    const std::size_t count = open > 0 ? open : combined.conflicts.size();
    // A null `outcome` skips the summary line, but the return value still reports that there were
    // conflicts.
    if (count > 0 && outcome) Say(start + std::to_string(count) + (count == 1 ? " conflict" : " conflicts") + outcome);
    return count > 0;
}
