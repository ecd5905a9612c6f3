#include "messages.h"

#include <cstdio>

void Say(const std::string& message) { std::fprintf(stderr, "weapons-dat: %s\n", message.c_str()); }

bool SayRead(const CsvLoad& read) {
    for (const std::string& note : read.notes) std::fprintf(stderr, "%s\n", note.c_str());
    for (const std::string& problem : read.problems) std::fprintf(stderr, "%s\n", problem.c_str());
    return read.problems.empty();
}

bool SayConflicts(const Combined& combined, const Table& named, const std::string& has_source, bool show_from,
                  const char* outcome, const std::string& about) {
    const std::string start = about.empty() ? "" : about + ": ";
    for (const Conflict& conflict : combined.conflicts)
        std::fprintf(stderr, "%s%s\n", start.c_str(), ConflictLine(conflict, named, has_source, show_from).c_str());
    const std::size_t open = OpenConflicts(combined);
    const std::size_t count = open > 0 ? open : combined.conflicts.size();
    if (count > 0 && outcome) Say(start + std::to_string(count) + (count == 1 ? " conflict" : " conflicts") + outcome);
    return count > 0;
}
