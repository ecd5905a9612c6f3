/*
 * Prints the weapons that a --where condition selects, in the columns --columns asks for, and
 * writes no file. The output is aligned text on a terminal, dump's CSV elsewhere, or JSON. Show
 * reads the --ref files into Formulas and resolves --columns through ListedColumns and
 * ListedColumn into Listed entries. Each entry points at the shown file (source 0) or at a --ref
 * file. After the condition is parsed and the tables are read, EditTable picks the matching rows,
 * and Shown turns the Listed entries into ShownColumn views over those tables for each output
 * form. When no weapon matches, the exit status is 1, as with grep.
 */
#include <algorithm>
#include <cstdio>

#include "cells.h"
#include "command.h"
#include "csv.h"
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

// This is put before each formula fault and also given to ParsedFormulas.
const char kPrefix[] = "weapons-dat: show: ";

// A column --columns names: dump's Columns()[column] of the file shown
// (source 0) or of --ref's file source - 1, as vanilla.damage.
struct Listed {
    std::size_t column;
    int source;
    // Entries are ordered by column first and then by source. A --ref column therefore sorts right
    // after the file's own column of that name, with the --ref files in their given order.
    bool operator<(const Listed& other) const {
        return column != other.column ? column < other.column : source < other.source;
    }
    // ListedColumns uses this to keep each column once.
    bool operator==(const Listed& other) const { return column == other.column && source == other.source; }
};

// The --columns usage error for `problem`, its hint or else `list` after it.
int ColumnsError(const std::string& problem, const std::string& hint, const std::string& list) {
    // A hint replaces the list rather than being added to it.
    const std::string after = !hint.empty() ? hint : list;
    return UsageError("--columns: " + problem + (after.empty() ? "" : "; " + after), kShowCommand);
}

// The column `name` names, NAME.COLUMN one of the file --ref NAME reads;
// false once what is wrong is said as a usage error in `status`.
bool ListedColumn(const std::string& name, const Formulas& formulas, Listed& listed, int& status) {
    // Only the first dot splits, and everything after it is the column, so "vanilla.damage" gives
    // the file "vanilla" and the column "damage".
    const std::size_t dot = name.find('.');
    listed.source = 0;
    if (dot != std::string::npos) {
        const std::string file = name.substr(0, dot);
        // --ref names are matched without regard to case.
        const auto found = std::find_if(formulas.names.begin(), formulas.names.end(),
                                        [&](const std::string& given) { return SameButCase(file, given); });
        if (found == formulas.names.end()) {
            std::string list = "give it with --ref " + file + "=FILE";
            // With no --ref at all, the message says how to give one. Otherwise it lists the given
            // names after "files by --ref: ", with a comma before every name but the first, as in
            // "files by --ref: vanilla, old".
            if (!formulas.names.empty()) list = "files by --ref: ";
            for (const std::string& given : formulas.names) list += (list.back() == ' ' ? "" : ", ") + given;
            status = ColumnsError("no file named " + Quoted(file) + " by --ref",
                                  NameHint(file, {formulas.names.begin(), formulas.names.end()}), list);
            return false;
        }
        // source is the --ref's position plus one, so the second --ref gives 2 and its table is
        // formulas.tables[1].
        listed.source = static_cast<int>(found - formulas.names.begin()) + 1;
    }
    const std::string column = dot == std::string::npos ? name : name.substr(dot + 1);
    const int c = ColumnNamed(column);
    if (c < 0) {
        // The hint alone where there is one: the column list is long.
        status = ColumnsError("no column named " + Quoted(column), NameHint(column, ColumnCandidates()),
                              "columns: " + CsvHeaderLine());
        return false;
    }
    listed.column = static_cast<std::size_t>(c);
    return true;
}

// row and name, then the columns `list` names (all without one), each once;
// false once an unknown name is said as a usage error in `status`.
bool ListedColumns(const Args& args, const Formulas& formulas, std::vector<Listed>& columns, int& status) {
    // row and name from the shown file always come first. add drops any repeat, including row or
    // name when --columns names them again.
    columns = {{static_cast<std::size_t>(ColumnNamed("row")), 0}, {static_cast<std::size_t>(ColumnNamed("name")), 0}};
    const auto add = [&](Listed listed) {
        if (std::find(columns.begin(), columns.end(), listed) == columns.end()) columns.push_back(listed);
    };
    if (!HasOption(args, "--columns")) {
        // Without --columns, each column of AllColumns() is shown from the file itself and none
        // from the --ref files.
        for (std::size_t c : AllColumns()) add({c, 0});
        return true;
    }
    const std::string list = OptionValue(args, "--columns");
    // at runs up to size inclusive, so a trailing comma, or two commas in a row, still yields an
    // empty name for ListedColumn to check.
    for (std::size_t at = 0; at <= list.size();) {
        std::size_t end = list.find(',', at);
        if (end == std::string::npos) end = list.size();
        Listed listed;
        if (!ListedColumn(list.substr(at, end - at), formulas, listed, status)) return false;
        add(listed);
        // This steps past the comma. After the last name, at becomes size + 1 and the loop ends.
        at = end + 1;
    }
    return true;
}

// Each column of `listed` with its table and header.
std::vector<ShownColumn> Shown(const std::vector<Listed>& listed, const Table& table, const Formulas& formulas) {
    std::vector<ShownColumn> shown;
    for (const Listed& column : listed) {
        const std::string& name = Columns()[column.column].name;
        // A --ref column's header is the --ref name and the column, such as vanilla.damage, and
        // its cells come from that file's table.
        if (column.source == 0)
            shown.push_back({column.column, &table, name});
        else
            shown.push_back(
                {column.column, &formulas.tables[column.source - 1], formulas.names[column.source - 1] + "." + name});
    }
    return shown;
}

int Show(const Args& args) {
    int status = kExitOk;
    // The rules keep --json and --jsonl apart, so at most one of them is set.
    const bool json = HasOption(args, kJsonOption.name), lines = HasOption(args, kJsonLinesOption.name);
    // The CSV options are checked only where CSV may be written, which is without --json and
    // --jsonl.
    status = CheckCsvOptions(args, kShowCommand, !json && !lines);
    if (status != kExitOk) return status;
    const NameCoding coding = NameCodingOf(args);
    Formulas formulas;
    status = GivenReferences(args, kShowCommand, formulas);
    if (status != kExitOk) return status;
    std::vector<Listed> columns;
    if (!ListedColumns(args, formulas, columns, status)) return status;
    const bool where = HasOption(args, "--where");
    // The condition is converted to UTF-8 from the names' coding before it is parsed.
    const std::string condition = InUtf8(OptionValue(args, "--where"), coding);
    if (!ParsedFormulas(kPrefix, {}, where ? &condition : nullptr, formulas)) return kExitTrouble;
    Table table;
    // The --ref files are read after the shown file, in the same coding.
    if (!ReadTable(args.operands[0], table, coding) || !ReadReferences(coding, formulas)) return kExitTrouble;
    // Only EditTable's matched rows and its faults are used from here on; no table is written.
    const EditedTable selected = EditTable(table, formulas.edit, {}, coding, false, formulas.tables);
    // Faults found while the condition is evaluated end the run before anything is printed, and
    // each one is said.
    if (!selected.faults.empty()) {
        for (const std::string& fault : selected.faults) SayErrorLines(ErrorCode::kBadFormula, kPrefix + fault);
        return kExitTrouble;
    }
    const std::vector<int>& rows = selected.matched;
    if (json || lines) {
        const std::string document = DumpRowsJson(rows, Shown(columns, table, formulas));
        // In JSON the columns keep the order --columns gives; only the CSV sorts them.
        status = WriteText(lines ? JsonLines(document) : document, "");
    } else if (HasOption(args, "--csv") || CsvStyleGiven(args) || !file_system::StandardOutputIsTerminal()) {
        // dump's CSV, cut to the rows and columns shown.
        std::sort(columns.begin(), columns.end());
        // columns is sorted first, so the CSV keeps dump's column order with each NAME.COLUMN
        // right after COLUMN.
        const std::vector<ShownColumn> shown = Shown(columns, table, formulas);
        // Those of the rows shown, in any name column shown (vanilla.name too).
        std::vector<int> formula_rows;
        // A row is listed once, however many of its shown name columns look like a formula.
        for (int row : rows)
            if (std::any_of(shown.begin(), shown.end(), [&](const ShownColumn& column) {
                    return Columns()[column.column].kind == ColumnKind::kName &&
                           LooksLikeFormula(NameTextOf(column.table->name[row]));
                }))
                formula_rows.push_back(row);
        status = WriteCsv(args, DumpRowsCsv(rows, shown, coding, CsvOutOf(args).style), formula_rows, "");
    } else {
        // On a terminal the rows are aligned, in the order --columns gives.
        status = WriteText(AlignedRows(rows, Shown(columns, table, formulas), coding), "");
    }
    // A failed print returns its status before the empty-selection case below.
    if (status != kExitOk) return status;
    // As grep: a script can tell a condition that selects nothing.
    if (!rows.empty()) return kExitOk;
    // The empty selection has already been printed in its form, and this line then goes to
    // standard error with status 1.
    Say("no weapon matches");
    return kExitNegative;
}

}  // namespace

// show takes one operand, and kNone means it takes no -o. The rules keep --json and --jsonl apart
// from each other, from --csv and from --raw-names.
const Command kShowCommand = {
    "show",
    "show FILE [--where CONDITION] [--columns COL,...] [--csv|--json|--jsonl]",
    "the weapons a condition selects, without writing",
    "Shows the weapons of FILE that CONDITION selects (without --where, all of\n"
    "them), in the columns --columns names, in its order after row and name,\n"
    "which always come first (without it, all of dump's), and writes nothing:\n"
    "  weapons-dat show Weapons.dat --where \"damage > 10000\" --columns damage,ammo\n"
    "  weapons-dat show mod.dat --ref vanilla=Weapons.dat --where \"damage != vanilla.damage\"\n"
    "CONDITION and --ref are edit's (weapons-dat help edit); with --ref, --columns\n"
    "takes NAME.COLUMN too, the same weapon's value in FILE2, under that header:\n"
    "  weapons-dat show mod.dat --ref vanilla=Weapons.dat --columns vanilla.damage\n"
    "{On a terminal} the weapons are aligned in columns; else, and with --csv,\n"
    "--sep or --excel, they are CSV as dump writes it, cut to the columns shown, in\n"
    "dump's order (NAME.COLUMN beside COLUMN); with --json, one JSON document as\n"
    "dump --json writes it, NAME.COLUMN a key as it is:\n"
    "  {\"schema_version\": 1, \"weapons\": [{\"row\": 3, \"name\": ...}]}\n"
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
