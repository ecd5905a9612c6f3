/*
 * Implements diff: reads A and B with the same name coding and reports how B differs from A, as a
 * change set in JSON, JSON Lines or CSV, or as text lines. Each form returns the negative status
 * when anything differs, so the exit status tells equal from different whatever is printed.
 */
#include "change_set_csv.h"
#include "change_set_json.h"
#include "command.h"
#include "csv_out.h"
#include "in_out.h"
#include "table_diff.h"
#include "table_json.h"

namespace {

int Diff(const Args& args) {
    const bool csv = HasOption(args, "--csv");
    // CheckCsvOptions is told whether this run writes a CSV at all.
    const int checked = CheckCsvOptions(args, kDiffCommand, csv);
    if (checked != kExitOk) return checked;
    const NameCoding coding = NameCodingOf(args);
    Table a, b;
    // B isn't read when A fails; both are read before any output.
    if (!ReadTable(args.operands[0], a, coding) || !ReadTable(args.operands[1], b, coding)) return kExitTrouble;
    const bool lines = HasOption(args, kJsonLinesOption.name);
    // JSON is handled before --csv; the rule table keeps the two from being given together, and
    // --jsonl from --json.
    if (lines || HasOption(args, kJsonOption.name)) {
        const ChangeSet changes = Changes(a, b);
        const std::string document = ChangeSetJson(changes, a);
        // The JSON Lines form is derived from the one document, so both hold the same changes.
        return WriteFinding(lines ? JsonLines(document) : document, !changes.empty());
    }
    if (csv) {
        const ChangeSet changes = Changes(a, b);
        // FormulaLikeNames gives WriteCsv the names a spreadsheet could run as formulas, to be
        // said as dump says them.
        const int status =
            WriteCsv(args, ChangeSetCsv(changes, a, coding, CsvOutOf(args).style), FormulaLikeNames(changes, a), "");
        // A CSV written fine but holding changes gives kExitNegative; a failed write keeps its own
        // status.
        return status == kExitOk && !changes.empty() ? kExitNegative : status;
    }
    const std::string text = DiffText(a, b, coding);
    // No text means A and B are equal.
    return WriteFinding(text, !text.empty());
}

}  // namespace

// Exactly two operands and no -o: every form goes to standard output.
const Command kDiffCommand = {
    "diff",
    "diff [--csv|--json|--jsonl] A B",
    "the fields that differ; A and B are .dat or .csv",
    "Prints each field in which B differs from A, one a line:\n"
    "  row 3 \"Gun D21\": damage 977 -> 1000\n"
    "Rows count from 0 and are named as in A. A file whose name ends in .csv is read\n"
    "as load reads it, any other as a Weapons.dat, so an edited CSV can be previewed\n"
    "against its file. What the editor doesn't keep (header bytes 1 and 3, the ID's\n"
    "upper bytes) isn't compared; name_bytes is listed when the name's tail changed\n"
    "(the bytes after its NUL that a rename keeps). Names are shown and read as dump\n"
    "writes them, or as bytes with --raw-names. Exit status 0 when equal, 1 when\n"
    "different. One of A and B may be -, standard input; it, and\n"
    "{pipe of git},\n"
    "is a Weapons.dat when it begins as one, else a CSV or JSON. A name ending in\n"
    ".json or .jsonl is JSON, in any shape load reads (weapons-dat help load).\n"
    "\n"
    "With --csv it prints the change set instead, the file apply reads:\n"
    "  row,weapon,column,from,to\n"
    "  3,Gun D21,damage,977,1000\n"
    "one line per changed field, weapon being the name in A and from and to as dump\n"
    "writes the cell. A rename is column name with the two texts whenever the new\n"
    "text put over the old bytes, as load and the editor rename, gives the new\n"
    "bytes; only a change of the tail is column name_bytes, each value's {name} bytes\n"
    "in hex. apply reads both. --sep and --excel shape it as dump's, and its\n"
    "formula-like names are said as dump says them.\n"
    "With --json it prints the change set as one JSON document, for scripts:\n"
    "  {\"schema_version\": 1, \"changes\": [{\"row\": 3, \"weapon\": \"Gun D21\",\n"
    "   \"column\": \"damage\", \"from\": 977, \"to\": 1000}]}\n"
    "numbers as numbers, the name as for --csv; apply reads it. With --jsonl it\n"
    "prints those objects one a line, JSON Lines (jq -c '.changes[]'), which apply\n"
    "reads too.\n",
    2,
    2,
    OutputRule::kNone,
    {{"--csv", false}, kRawNamesOption, kJsonOption, kJsonLinesOption, kSepOption, kExcelOption},
    {Apart(kJsonOption.name, "--csv"), Apart(kJsonOption.name, kRawNamesOption.name),
     Apart(kJsonOption.name, kJsonLinesOption.name), Apart(kJsonLinesOption.name, "--csv"),
     Apart(kJsonLinesOption.name, kRawNamesOption.name), kExcelNotSep, kExcelNotRawNames},
    Diff,
};
