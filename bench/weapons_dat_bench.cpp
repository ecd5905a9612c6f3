// Decode + encode of one image, beside copying its bytes twice, in one run.
// Then the CSV readers on hostile inputs within the 1 MiB limit, each beside
// a plain parse of the same bytes, the JSON readers on theirs, and an edit
// with a literal of 300 hex digits; run one at a time
// (--benchmark_filter=NAME) under /usr/bin/time -v for its peak memory.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "change_set_csv.h"
#include "change_set_json.h"
#include "csv.h"
#include "edit_table.h"
#include "files.h"
#include "table_csv.h"
#include "table_json.h"
#include "weapons_dat.h"

namespace {

unsigned char source[kImageSize] = {kHeaderTag, 0, kWeaponCount, 0};
unsigned char target[kImageSize];

void CopyTwice(benchmark::State& state) {
    unsigned char middle[kImageSize];
    for (auto _ : state) {
        benchmark::DoNotOptimize(source);
        std::memcpy(middle, source, kImageSize);
        benchmark::ClobberMemory();
        std::memcpy(target, middle, kImageSize);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(CopyTwice);

void DecodeEncode(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(source);
        DecodeWeapons(source, the_table);
        benchmark::ClobberMemory();
        EncodeWeapons(the_table, target);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(DecodeEncode);

std::string TableHeader() { return CsvHeaderLine() + "\n"; }

// Each hostile input, by the benchmark's argument.
std::string Hostile(int which) {
    std::string text;
    switch (which) {
    case 0:  // 1 MiB of commas
        return std::string(kReadLimit, ',');
    case 1:  // a header, then a million commas
        return TableHeader() + std::string(1000000, ',');
    case 2:  // 524,000 bad lines
        for (text = TableHeader(); text.size() + 2 <= kReadLimit;) text += "x\n";
        return text;
    default:  // one of apply's 20 broken change sets
        for (text = "row,weapon,column,from,to\n"; text.size() + 18 <= kReadLimit;) text += "x,Gun,damage,1,2\n";
        return text;
    }
}

const char* const kHostileNames[] = {"1 MiB of commas", "header + 1e6 commas", "524k bad lines", "broken change set"};

void PlainParse(benchmark::State& state) {
    const std::string text = Hostile(static_cast<int>(state.range(0)));
    state.SetLabel(kHostileNames[state.range(0)]);
    for (auto _ : state) {
        std::size_t records = 0;
        ForEachCsvRecord(text, ',', [&](const CsvRecord&) { return ++records, true; });
        benchmark::DoNotOptimize(records);
    }
}
BENCHMARK(PlainParse)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void Read(benchmark::State& state) {
    const std::string text = Hostile(static_cast<int>(state.range(0)));
    state.SetLabel(kHostileNames[state.range(0)]);
    for (auto _ : state) {
        Table table;
        ChangeSet changes;
        const CsvLoad read =
            state.range(0) < 3 ? LoadTableCsv(text, "in.csv", table) : ReadChangeSetCsv(text, "changes.csv", changes);
        benchmark::DoNotOptimize(read.problems.data());
    }
}
BENCHMARK(Read)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// `open`, then `each` as often as fits before `close` within the 1 MiB limit,
// separated by commas.
std::string Repeated(const std::string& open, const std::string& each, const std::string& close) {
    std::string text = open + each;
    while (text.size() + 1 + each.size() + close.size() <= kReadLimit) text += "," + each;
    return text + close;
}

// Each hostile JSON input, by the benchmark's argument.
std::string HostileJson(int which) {
    const std::size_t half = kReadLimit / 2;
    const std::string number_at = "{\"weapons\": [{\"damage\": ", number_end = "}]}";
    switch (which) {
    case 0:  // a table of 350,000 empty weapons
        return Repeated("{\"weapons\": [", "{}", "]}");
    case 1:  // arrays 524,288 deep
        return std::string(half, '[') + std::string(half, ']');
    case 2:  // a number of a million digits
        return number_at + std::string(kReadLimit - number_at.size() - number_end.size(), '1') + number_end;
    default:  // a change set of 350,000 empty changes
        return Repeated("{\"changes\": [", "{}", "]}");
    }
}

const char* const kHostileJsonNames[] = {"350k empty weapons", "524k deep", "1e6-digit number", "350k empty changes"};

void ReadJson(benchmark::State& state) {
    const std::string text = HostileJson(static_cast<int>(state.range(0)));
    state.SetLabel(kHostileJsonNames[state.range(0)]);
    for (auto _ : state) {
        Table table;
        ChangeSet changes;
        const CsvLoad read =
            state.range(0) < 3 ? LoadTableJson(text, "in.json", table) : ReadChangeSetJson(text, "in.json", changes);
        benchmark::DoNotOptimize(read.problems.data());
    }
}
BENCHMARK(ReadJson)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// damage=0x and 300 hex digits, read and made on every weapon, its fault
// message included.
void EditHexLiteral(benchmark::State& state) {
    const std::vector<std::string> assignments = {"damage=0x" + std::string(300, 'F')};
    const Table table{};
    for (auto _ : state) {
        Edit edit;
        std::size_t wrong = 0;
        EditSyntaxError error;
        if (ParseEdit(assignments, nullptr, EditColumns(), edit, wrong, error)) {
            const EditedTable edited = EditTable(table, edit, {""}, NameCoding::kWindows1252, false);
            benchmark::DoNotOptimize(edited.faults.data());
        }
        benchmark::DoNotOptimize(error.what.data());
    }
}
BENCHMARK(EditHexLiteral)->Unit(benchmark::kMicrosecond);

}  // namespace
