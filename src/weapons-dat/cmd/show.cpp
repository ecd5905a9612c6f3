#include <algorithm>
#include <cstdio>

#include "cells.h"
#include "command.h"
#include "csv_out.h"
#include "edit_table.h"
#include "file_system.h"
#include "formulas.h"
#include "in_out.h"
#include "messages.h"
#include "table_csv.h"
#include "table_json.h"
#include "table_text.h"

namespace {

const char kPrefix[] = "weapons-dat: show: ";

// row and name, then the columns `list` names (all without one), each once;
// false once an unknown name is said as a usage error in `status`.
bool ShownColumns(const Args& args, std::vector<std::size_t>& columns, int& status) {
    columns = {static_cast<std::size_t>(ColumnNamed("row")), static_cast<std::size_t>(ColumnNamed("name"))};
    const auto add = [&](std::size_t c) {
        if (std::find(columns.begin(), columns.end(), c) == columns.end()) columns.push_back(c);
    };
    if (!HasOption(args, "--columns")) {
        for (std::size_t c : AllColumns()) add(c);
        return true;
    }
    const std::string list = OptionValue(args, "--columns");
    for (std::size_t at = 0; at <= list.size();) {
        std::size_t end = list.find(',', at);
        if (end == std::string::npos) end = list.size();
        const std::string name = list.substr(at, end - at);
        const int c = ColumnNamed(name);
        if (c < 0) {
            // The hint alone where there is one: the column list is long.
            const std::string hint = NameHint(name, ColumnCandidates());
            status = UsageError("--columns: no column named " + Quoted(name) + "; " +
                                    (hint.empty() ? "columns: " + CsvHeaderLine() : hint),
                                kShowCommand);
            return false;
        }
        add(static_cast<std::size_t>(c));
        at = end + 1;
    }
    return true;
}

int Show(const Args& args) {
    int status = kExitOk;
    const bool json = HasOption(args, kJsonOption.name), lines = HasOption(args, kJsonLinesOption.name);
    status = CheckCsvOptions(args, kShowCommand, !json && !lines);
    if (status != kExitOk) return status;
    const NameCoding coding = NameCodingOf(args);
    std::vector<std::size_t> columns;
    if (!ShownColumns(args, columns, status)) return status;
    Formulas formulas;
    status = GivenReferences(args, kShowCommand, formulas);
    if (status != kExitOk) return status;
    const bool where = HasOption(args, "--where");
    const std::string condition = InUtf8(OptionValue(args, "--where"), coding);
    if (!ParsedFormulas(kPrefix, {}, where ? &condition : nullptr, formulas)) return kExitTrouble;
    Table table;
    if (!ReadTable(args.operands[0], table, coding) || !ReadReferences(coding, formulas)) return kExitTrouble;
    const EditedTable selected = EditTable(table, formulas.edit, {}, coding, false, formulas.tables);
    if (!selected.faults.empty()) {
        for (const std::string& fault : selected.faults) SayErrorLines(ErrorCode::kBadFormula, kPrefix + fault);
        return kExitTrouble;
    }
    const std::vector<int>& rows = selected.matched;
    if (json || lines) {
        const std::string document = DumpRowsJson(table, rows, columns);
        status = WriteText(lines ? JsonLines(document) : document, "");
    } else if (HasOption(args, "--csv") || CsvStyleGiven(args) || !file_system::StandardOutputIsTerminal()) {
        // dump's CSV, cut to the rows and columns shown.
        std::sort(columns.begin(), columns.end());
        std::vector<int> formula_rows;
        for (int row : FormulaLikeNames(table))
            if (std::find(rows.begin(), rows.end(), row) != rows.end()) formula_rows.push_back(row);
        status = WriteCsv(args, DumpRowsCsv(table, rows, columns, coding, CsvOutOf(args).style), formula_rows, "");
    } else {
        status = WriteText(AlignedRows(table, rows, columns, coding), "");
    }
    if (status != kExitOk) return status;
    // As grep: a script can tell a condition that selects nothing.
    if (!rows.empty()) return kExitOk;
    Say("no weapon matches");
    return kExitNegative;
}

}  // namespace

const Command kShowCommand = {
    "show",
    "show FILE [--where CONDITION] [--columns COL,...] [--csv|--json|--jsonl]",
    "the weapons a condition selects, without writing",
    "Shows the weapons of FILE that CONDITION selects (without --where, all of\n"
    "them), in the columns --columns names, in its order after row and name,\n"
    "which always come first (without it, all of dump's), and writes nothing:\n"
    "  weapons-dat show Weapons.dat --where \"damage > 10000\" --columns damage,ammo\n"
    "  weapons-dat show mod.dat --ref vanilla=Weapons.dat --where \"damage != vanilla.damage\"\n"
    "CONDITION and --ref are edit's (weapons-dat help edit). On a terminal the\n"
    "weapons are aligned in columns; else, and with --csv, --sep or --excel, they\n"
    "are CSV as dump writes it, cut to the columns shown, in dump's order; with\n"
    "--json, one JSON document as dump --json writes it:\n"
    "  {\"weapons\": [{\"row\": 3, \"name\": ...}]}\n"
    "and with --jsonl those objects one a line, JSON Lines (jq -c '.weapons[]').\n"
    "FILE is a .dat, a .csv or JSON (.json or .jsonl, in any shape load reads), or\n"
    "-, standard input. With --raw-names names are bytes as they are, as for dump.\n"
    "Exit status 0 when a weapon matches; 1 when none does (no weapon matches),\n"
    "after the header alone; 2 for a mistake, which is pointed at, or an error.\n",
    1,
    1,
    OutputRule::kNone,
    {{"--where", true},
     {"--columns", true, false, "COL,...", ValueForm::kColumnList},
     kRefOption,
     {"--csv", false},
     kRawNamesOption,
     kJsonOption,
     kJsonLinesOption,
     kSepOption,
     kExcelOption},
    {Apart(kJsonOption.name, "--csv"), Apart(kJsonOption.name, kRawNamesOption.name),
     Apart(kJsonOption.name, kJsonLinesOption.name), Apart(kJsonLinesOption.name, "--csv"),
     Apart(kJsonLinesOption.name, kRawNamesOption.name), kExcelNotSep, kExcelNotRawNames},
    Show,
};
