// Arbitrary bytes as weapons-dat's JSON, a table for load and a change set
// for apply. Whatever the input, nothing crashes, aborts in the JSON library
// or reads past it; a table that reads is written and read back the same,
// and so is a change set.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <tuple>

#include "change_set_json.h"
#include "table_json.h"

namespace {

bool Same(const Change& a, const Change& b) {
    return std::tie(a.row, a.field, a.from, a.to, a.text) == std::tie(b.row, b.field, b.from, b.to, b.text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Table table;
    if (LoadTableJson(text, "fuzz.json", table).problems.empty()) {
        Table again;
        const CsvLoad read = LoadTableJson(DumpTableJson(table), "again.json", again);
        if (!read.problems.empty() || !read.notes.empty() || again != table) std::abort();
    }
    ChangeSet changes;
    if (ReadChangeSetJson(text, "fuzz.json", changes).problems.empty()) {
        // Written against any table (the weapon is for people) and read back.
        ChangeSet again;
        const CsvLoad read = ReadChangeSetJson(ChangeSetJson(changes, Table{}), "again.json", again);
        if (!read.problems.empty() || !read.notes.empty()) std::abort();
        if (!std::equal(changes.begin(), changes.end(), again.begin(), again.end(), Same)) std::abort();
    }
    return 0;
}
