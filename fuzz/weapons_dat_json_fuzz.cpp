// Arbitrary bytes as weapons-dat's JSON, a table for load and a change set
// for apply. Whatever the input, nothing crashes, aborts in the JSON library
// or reads past it, and every message is a line of a few hundred bytes
// however long a value is; a table that reads is written and read back the
// same, as JSON and as its CSV twin, and so is a change set.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <tuple>

#include "change_set_csv.h"
#include "change_set_json.h"
#include "table_csv.h"
#include "table_json.h"

namespace {

bool Same(const Change& a, const Change& b) {
    return std::tie(a.row, a.field, a.from, a.to, a.text) == std::tie(b.row, b.field, b.from, b.to, b.text);
}

bool SameChanges(const ChangeSet& a, const ChangeSet& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), Same);
}

// A message quotes at most 60 characters of any value, each at most a few
// bytes as quoted.
void Short(const CsvLoad& read) {
    for (const auto* messages : {&read.problems, &read.notes})
        for (const std::string& message : *messages)
            if (message.size() > 1000) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Table table;
    const CsvLoad loaded = LoadTableJson(text, "fuzz.json", table);
    Short(loaded);
    if (loaded.problems.empty()) {
        Table again, twin;
        const CsvLoad read = LoadTableJson(DumpTableJson(table), "again.json", again);
        if (!read.problems.empty() || !read.notes.empty() || again != table) std::abort();
        if (!LoadTableCsv(DumpTableCsv(table), "twin.csv", twin).problems.empty() || twin != table) std::abort();
    }
    ChangeSet changes;
    const CsvLoad set = ReadChangeSetJson(text, "fuzz.json", changes);
    Short(set);
    if (set.problems.empty()) {
        // Written against any table (the weapon is for people) and read back.
        ChangeSet again, twin;
        const CsvLoad read = ReadChangeSetJson(ChangeSetJson(changes, Table{}), "again.json", again);
        if (!read.problems.empty() || !read.notes.empty() || !SameChanges(changes, again)) std::abort();
        if (!ReadChangeSetCsv(ChangeSetCsv(changes, Table{}), "twin.csv", twin).problems.empty() ||
            !SameChanges(changes, twin))
            std::abort();
    }
    // A patch sheet too, in any shape, against the table read or an empty one.
    ChangeSet patched;
    Short(ReadChangesJson(text, "fuzz.json", &table, patched));
    return 0;
}
