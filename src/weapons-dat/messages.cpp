#include "messages.h"

#include <cstdio>

namespace {

// One line on standard error, shown as Printable shows a text.
void Line(const std::string& line) { std::fprintf(stderr, "%s\n", Printable(line).c_str()); }

}  // namespace

void Say(const std::string& message) { Line("weapons-dat: " + message); }

void SayLines(const std::string& text) {
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        Line(text.substr(at, end - at));
        at = end + 1;
    }
}

bool SayRead(const CsvLoad& read) {
    for (const std::string& note : read.notes) Line(note);
    for (const std::string& problem : read.problems) Line(problem);
    return read.problems.empty();
}

bool SayConflicts(const Combined& combined, const Table& named, const std::string& has_source, bool show_from,
                  const char* outcome, const std::string& about) {
    const std::string start = about.empty() ? "" : about + ": ";
    for (const Conflict& conflict : combined.conflicts)
        Line(start + ConflictLine(conflict, named, has_source, show_from));
    const std::size_t open = OpenConflicts(combined);
    const std::size_t count = open > 0 ? open : combined.conflicts.size();
    if (count > 0 && outcome) Say(start + std::to_string(count) + (count == 1 ? " conflict" : " conflicts") + outcome);
    return count > 0;
}
