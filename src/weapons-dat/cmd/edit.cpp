/*
 * Implements edit: parses the assignments and the optional --where condition into an Edit, applies
 * it to every selected weapon of FILE, and writes a change set (CSV or JSON), the edited table to
 * OUT, or a diff-style preview. Usage checks and parsing come before FILE is read, the --ref files
 * are read right after it, and any formula fault stops the run before output. After a successful
 * write a summary line counting matches and changes goes through Say.
 */
#include <cstdio>

#include "change_set_csv.h"
#include "change_set_json.h"
#include "command.h"
#include "csv_out.h"
#include "door.h"
#include "edit_table.h"
#include "formulas.h"
#include "in_out.h"
#include "messages.h"
#include "table_json.h"
#include "table_diff.h"
#include "text_coding.h"

namespace {

// Starts every parse and formula error line; the closing counts use their own shorter words.
const char kPrefix[] = "weapons-dat: edit: ";

// Picks the singular only for exactly one: Count(1, "error", "errors") gives "1 error", Count(0,
// ...) "0 errors".
std::string Count(int count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

int EditFile(const Args& args) {
    const bool csv = HasOption(args, "--csv"), json = HasOption(args, kJsonOption.name);
    // The change set's form by its flag, JSON's by the name too; the table's by the name.
    OutputForm form = csv ? OutputForm::kCsv : TextFormOf(args.output);
    // With --json but a name TextFormOf takes as CSV, JSON is written; -o out.jsonl stays JSON
    // Lines, so the change set goes out one change a line.
    if (json && form == OutputForm::kCsv) form = OutputForm::kJson;
    // Without --csv or --json the output is the table, a Weapons.dat unless OUT's name says
    // otherwise.
    if (!csv && !json) form = OutputFormOf(args.output, OutputForm::kWeaponsDat);
    // False only for the preview, neither flag and no -o, where the CSV, raw-name and
    // text-over-dat checks don't apply.
    const bool written = csv || json || !args.output.empty();
    const int checked = CheckCsvOptions(args, kEditCommand, written && form == OutputForm::kCsv);
    if (checked != kExitOk) return checked;
    if (written && RawNamesFit(args, kEditCommand, args.output, form) != kExitOk) return kExitTrouble;
    const NameCoding coding = NameCodingOf(args);
    std::vector<std::string> assignments;
    // Every operand after FILE is an assignment, taken into UTF-8 by the same coding as the names.
    for (std::size_t i = 1; i < args.operands.size(); ++i) assignments.push_back(InUtf8(args.operands[i], coding));
    // The command's minimum is one operand, so FILE alone is caught here as a usage error.
    if (assignments.empty())
        return UsageError("expected an assignment after the file, such as damage*=1.2", kEditCommand);
    Formulas formulas;
    // The --ref names are taken before parsing so the formulas can use NAME.COLUMN; the files
    // themselves are read later, by ReadReferences.
    const int given = GivenReferences(args, kEditCommand, formulas);
    if (given != kExitOk) return given;
    const bool where = HasOption(args, "--where");
    // Read even without --where; the condition is passed only when the option was given, and
    // nullptr otherwise.
    const std::string condition = InUtf8(OptionValue(args, "--where"), coding);
    if (!ParsedFormulas(kPrefix, assignments, where ? &condition : nullptr, formulas)) return kExitTrouble;
    const Edit& edit = formulas.edit;
    std::vector<std::string> names;
    std::size_t wrong = 0;
    // A non-empty result says why an assigned name can't be stored, and wrong indexes the
    // assignment it came from, which the error line quotes.
    const std::string unstored = AssignedNames(edit, coding, names, wrong);
    if (!unstored.empty()) {
        SayErrorLines(ErrorCode::kBadFormula, kPrefix + Quoted(assignments[wrong]) + ": " + unstored);
        return kExitTrouble;
    }
    Table table;
    // FILE and then the --ref files are read only once the text has parsed, so a bad formula reads
    // no file.
    if (!ReadTable(args.operands[0], table, coding) || !ReadReferences(coding, formulas)) return kExitTrouble;
    // Skipped for the preview, which writes no file.
    if (written && TextMayReplace(args, args.output, form) != kExitOk) return kExitTrouble;
    // With --clamp an out-of-range result is stored as the nearest end of its range and counted in
    // clamped instead of being a fault.
    const EditedTable edited = EditTable(table, edit, names, coding, HasOption(args, "--clamp"), formulas.tables);
    const int matches = static_cast<int>(edited.matched.size());
    // Every fault is reported, then one count line, and nothing is written: the edit is all or
    // nothing.
    if (!edited.faults.empty()) {
        for (const std::string& fault : edited.faults) SayErrorLines(ErrorCode::kBadFormula, kPrefix + fault);
        Say("edit: " + Count(static_cast<int>(edited.faults.size()), "error", "errors") + ", nothing written");
        return kExitTrouble;
    }
    // As grep: a script can tell a condition that selects nothing.
    if (matches == 0) {
        Say("no weapon matches, nothing written");
        // The JSON preview still says so in its counts, for a script that
        // reads them.
        if (json && (args.output.empty() || args.output == "-")) {
            const JsonCounts counts = {{"matched", 0}, {"changed", 0}, {"clamped", 0}};
            const int shown = WriteText(ChangeSetJson({}, table, counts), "");
            if (shown != kExitOk) return shown;
        }
        // Reached after the zero-count document too, so the status still says no weapon matched.
        return kExitNegative;
    }
    // changed can be smaller than matched: a matched weapon whose values end up as they were adds
    // no change.
    const ChangeSet changes = Changes(table, edited.table);
    int status = kExitOk;
    // The change set into a file too: a shell's redirection may not write
    // UTF-8 (PowerShell's writes UTF-16).
    if (csv) {
        status = WriteCsv(args, ChangeSetCsv(changes, table, coding, CsvOutOf(args).style),
                          FormulaLikeNames(changes, table), args.output);
    } else if (json) {
        const JsonCounts counts = {
            {"matched", matches}, {"changed", static_cast<int>(changes.size())}, {"clamped", edited.clamped}};
        const std::string document = ChangeSetJson(changes, table, counts);
        // The JSON Lines form is derived from the same document.
        status = WriteText(form == OutputForm::kJsonLines ? JsonLines(document) : document, args.output);
    } else if (!args.output.empty()) {
        MayWriteOver(args.operands[0]);  // edit -o FILE writes FILE in place
        // WriteResult gets the original table with the edited one, as apply's call does.
        status = WriteResult(args, table, edited.table);
    } else {
        std::string preview;
        // Each line DiffLines gives is ended with a newline.
        for (const std::string& line : DiffLines(table, edited.table, coding)) preview += line + '\n';
        status = WriteText(preview, "");
    }
    // A failed write returns its own status and skips the summary.
    if (status != kExitOk) return status;
    // For 4 matches, 4 changed fields and 1 clamped: "4 weapons match, 4 fields change, 1
    // clamped".
    std::string summary = Count(matches, "weapon matches", "weapons match") + ", " +
                          Count(static_cast<int>(changes.size()), "field changes", "fields change");
    if (edited.clamped > 0) summary += ", " + std::to_string(edited.clamped) + " clamped";
    Say(summary);
    return kExitOk;
}

}  // namespace

// At least one operand, FILE; the assignments are checked in EditFile. The rules keep --json from
// --csv and --raw-names, and --dry-run from --csv and --json.
const Command kEditCommand = {
    "edit",
    "edit FILE ASSIGNMENT... [--where CONDITION] [--clamp] [--csv|--json] [-o OUT]",
    "many weapons' values set by a formula",
    "Sets columns of every weapon CONDITION selects (without --where, of all of\n"
    "them) by formulas of their values, all at once or not at all:\n"
    "  weapons-dat edit Weapons.dat \"damage*=1.2\" --where \"ammo >= 10\" -o Weapons.dat\n"
    "  weapons-dat edit Weapons.dat \"overheat=min(overheat, 500)\" -o Weapons.dat\n"
    "  weapons-dat edit Weapons.dat \"val3=0\" --where \"row < 5\" -o Weapons.dat\n"
    "  weapons-dat edit Weapons.dat \"name='Laser'\" --where \"name == 'Gun D21'\"\n"
    "Each ASSIGNMENT is one argument, COLUMN=EXPRESSION or COLUMN+=, -=, *=, /=\n"
    "and an expression (damage*=1.2 is damage=damage*1.2), spaces allowed between\n"
    "the parts. COLUMN is one of dump's, in any case: id, the stats, val0..val14,\n"
    "or name, which takes a text in quotes, stored as load stores a name cell (a\n"
    "quote inside is doubled: 'O''Brien'), or NAME.name of --ref. row can be read,\n"
    "not assigned; name_bytes neither. An expression has numbers (12, 1.2, 0x1F;\n"
    "no exponents, at most 15 significant digits, 13 in hex, and 40 characters,\n"
    "each used as written), columns (the weapon's value), + - * / and unary minus,\n"
    "parentheses, min(a, b, ...), max(a, b, ...), floor(x), ceil(x) and round(x).\n"
    "A column is named as dump names it; a grid caption such as Dmg is told which\n"
    "column it stands over.\n"
    "CONDITION compares two expressions with == != < <= > >=, or the name with\n"
    "name == 'text', name != 'text' or name like 'Gun*' (* any characters, ? one,\n"
    "\\*, \\? and \\\\ those characters themselves, ASCII letters in any case),\n"
    "combined with not, and, or (binding in that order) and parentheses; !, &&,\n"
    "|| and <> are refused, with the words to write instead.\n"
    "With --ref NAME=FILE2 (given once for each file) both read NAME.COLUMN, the\n"
    "same row's value in FILE2, a .dat, a .csv or JSON (in any shape load reads)\n"
    "read as FILE is; it sets a field back to vanilla's:\n"
    "  weapons-dat edit mod.dat \"damage=vanilla.damage\" --ref vanilla=Weapons.dat\n"
    "      --where \"damage > vanilla.damage * 2\" -o mod.dat\n"
    "NAME is a word that is no column's or function's; NAME.name compares as name,\n"
    "by its text, and name=NAME.name takes FILE2's stored name whole, its 16 bytes,\n"
    "those after its NUL too, as a patch sheet's name and name_bytes set it:\n"
    "  weapons-dat edit mod.dat \"name=vanilla.name\" --ref vanilla=Weapons.dat\n"
    "      -o mod.dat\n"
    "Every right side is computed from the values before the call, so\n"
    "\"range=ammo\" \"ammo=range\" swaps them. Each operation's result is taken to\n"
    "12 significant digits and what is stored is rounded to a whole number as on\n"
    "paper, halves away from zero (10*1.15 stores 12). A result outside its\n"
    "column's range (id {id}, stats {stat}, bytes {byte}) and a division by\n"
    "zero are errors naming the weapon, and then nothing is written; with --clamp\n"
    "such a result is stored as the nearest end of the range instead.\n"
    "Without -o, or with -o OUT and --dry-run, it shows what would change, as diff\n"
    "FILE RESULT (or OUT RESULT) lists it, and writes nothing. With -o\n"
    "OUT it writes the result as load and merge do, whole or not at all, in the\n"
    "form OUT's name says (.csv, .json, .jsonl, else a Weapons.dat; weapons-dat\n"
    "--help). With --csv it prints the change set instead, as diff --csv does, or\n"
    "with -o writes it (JSON Lines for --json and an OUT.jsonl), for apply:\n"
    "  weapons-dat edit Weapons.dat \"damage*=1.2\" --csv -o balance.csv\n"
    "With --json it writes the same as one JSON document, as diff --json does, its\n"
    "counts first: {\"schema_version\": 1, \"matched\": 4, \"changed\": 4, \"clamped\": 0,\n"
    "\"changes\": [...]}.\n"
    "Either way one line on standard error counts the weapons that match and the\n"
    "fields that change. FILE is a .dat or a .csv, or -, standard input. With\n"
    "--raw-names names are bytes as they are, as for dump and load. Every CSV takes\n"
    "--sep and --excel as dump's does; --force-text writes a text over a\n"
    "Weapons.dat. Exit status 0\n"
    "when done; 1 when --where matches no weapon (no weapon matches), and nothing\n"
    "is written but, with --json and no -o, the document of zero counts; 2 for a\n"
    "mistake in the text, which is pointed at, or an error.\n",
    1,
    kAnyNumber,
    OutputRule::kAllowed,
    {{"--where", true},
     {"--clamp", false},
     {"--csv", false},
     kRefOption,
     kRawNamesOption,
     kJsonOption,
     kDryRunOption,
     kSepOption,
     kExcelOption,
     kForceTextOption},
    // A change set is no table to compare: without -o it is a preview itself.
    {Apart(kJsonOption.name, "--csv"), Apart(kJsonOption.name, kRawNamesOption.name),
     Apart(kDryRunOption.name, "--csv"), Apart(kDryRunOption.name, kJsonOption.name), kExcelNotSep, kExcelNotRawNames},
    EditFile,
    0,
};
