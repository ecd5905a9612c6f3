/*
 * Implements apply: reads FILE and then each change set or patch sheet after it, applies them in
 * order, and either lists the conflicts and writes nothing or writes OUT through WriteResult. The
 * checks run in a fixed order: usage problems and a refused output form stop the run before any
 * file is read, and a refused text over a Weapons.dat stops it before anything is applied. With
 * --json the outcome, conflicts included, is then written as one JSON document built from the same
 * applied result.
 */
#include "change_set_json.h"
#include "command.h"
#include "csv_out.h"
#include "door.h"
#include "files.h"
#include "in_out.h"
#include "messages.h"

namespace {

// Takes no value; its presence alone makes Apply give a field with an unexpected value the
// change's to.
constexpr Option kForceOption = {"--force", false};

// Every change set, or false once the problems of the first with any are
// said, as merge stops at the first bad mod.
bool ReadChangeSets(const std::vector<std::string>& paths, NameCoding coding, const Table& file,
                    std::vector<NamedChangeSet>& sets) {
    // Each path gets its entry pushed first so ReadChangeSet fills it in place; the sets keep the
    // order of the paths, which is the order Apply gets them in, and no paths gives true with no
    // sets.
    for (const std::string& path : paths) {
        sets.emplace_back();
        if (!ReadChangeSet(path, coding, file, sets.back())) return false;
    }
    return true;
}

int ApplyChangeSets(const Args& args) {
    const bool json = HasOption(args, kJsonOption.name);
    // Refused before any input is read, since the JSON outcome and the table would share one
    // stream.
    if (json && args.output == "-") return UsageError("-o - and --json would both be standard output", kApplyCommand);
    // Without .csv, .json or .jsonl in OUT's name, the result is written as a Weapons.dat.
    const OutputForm form = OutputFormOf(args.output, OutputForm::kWeaponsDat);
    const int checked = CheckCsvOptions(args, kApplyCommand, form == OutputForm::kCsv);
    if (checked != kExitOk) return checked;
    // Any problem RawNamesFit finds becomes kExitTrouble, whatever status it gave.
    if (RawNamesFit(args, kApplyCommand, args.output, form) != kExitOk) return kExitTrouble;
    Table file;
    std::vector<NamedChangeSet> sets;
    // operands[0] is FILE and the rest are change sets; the table below asks for at least two
    // operands, so there is always at least one path.
    const std::vector<std::string> paths(args.operands.begin() + 1, args.operands.end());
    const NameCoding coding = NameCodingOf(args);
    // FILE is read first because each change set is read against it; if FILE fails, no change set
    // is read.
    if (!ReadTable(args.operands[0], file, coding) || !ReadChangeSets(paths, coding, file, sets)) return kExitTrouble;
    if (TextMayReplace(args, args.output, form) != kExitOk) return kExitTrouble;
    MayWriteOver(args.operands[0]);  // apply FILE ... -o FILE changes FILE in place
    const Combined applied = Apply(file, sets, HasOption(args, kForceOption.name));
    const std::string source = InputName(args.operands[0]);
    // Forced fields are listed, and written.
    const bool open = OpenConflicts(applied) > 0;
    // The suffix is a temporary string that lives until the end of this statement, so its c_str
    // stays valid for the whole SayConflicts call; with no open conflict nullptr is passed
    // instead.
    SayConflicts(applied, file, source, true, open ? (", " + NotWritten(args.output)).c_str() : nullptr);
    // WriteResult is reached only when no conflict is left open.
    const int status = open ? kExitNegative : WriteResult(args, file, applied.table);
    // A write that failed is said on standard error, as any failure is.
    if (!json || status == kExitTrouble) return status;
    // Counts the fields that differ between FILE and the applied table.
    const int changed = static_cast<int>(Changes(file, applied.table).size());
    const WriteOutcome outcome = OutcomeOf(args.output);
    ResultWrite result{false, outcome.unchanged, outcome.backup};
    // OUT counts as written only when the write succeeded, --dry-run wasn't given and OUT didn't
    // hold the result already; open conflicts make status kExitNegative, so written is false then.
    result.written = status == kExitOk && !HasOption(args, kDryRunOption.name) && !result.unchanged;
    const int shown = WriteText(ConflictsJson(applied, file, source, changed, result), "");
    // A failure to write the JSON document takes the place of the run's status.
    return shown == kExitOk ? status : shown;
}

}  // namespace

// Two or more operands and a required -o; the rules keep --json from --raw-names and add
// kExcelNotSep and kExcelNotRawNames, on top of the backup rules a command with -o gets.
const Command kApplyCommand = {
    "apply",
    "apply FILE CHANGES.csv... -o OUT [--force] [--json]",
    "change sets or patch sheets applied to FILE",
    "Applies each change set, in order, to FILE (a .dat or a .csv) and writes OUT:\n"
    "a field that has the change's from gets its to; one that already has the to\n"
    "keeps it, so applying twice changes nothing. A field with any other value is a\n"
    "conflict, and so are two change sets that set a field to different values.\n"
    "Each conflict is listed with what FILE has and what each change set wants:\n"
    "  row 3 \"Gun D21\": damage: Weapons.dat has 900, a.csv 977 -> 1000\n"
    "and then nothing is written, exit status 1. A change set made on another\n"
    "weapon than the one in its row (its weapon column) is a conflict too:\n"
    "  row 3: the change set a.csv is for \"Gun D21\", Weapons.dat has \"Laser\"\n"
    "With --force a field with another value than the from gets the to all the\n"
    "same, and each such field is listed:\n"
    "  row 3 \"Gun D21\": damage was 900, not 977; set to 1000\n"
    "OUT is then written and the exit status is 0: a forced field is done as\n"
    "asked, not a conflict left. Change sets that set a field to different values,\n"
    "and one made on another weapon, are conflicts still.\n"
    "A CHANGES.csv may also be a patch sheet, just the cells you changed: a row\n"
    "column and any of dump's columns (and weapon, the row's name when you made it):\n"
    "  row;damage\n"
    "  3;1000\n"
    "Each line sets the cells it has in the row it names; an empty cell, or one\n"
    "that holds the row's value already, leaves the field as it is. A name's text\n"
    "goes over the stored bytes as load puts it. A header naming column, from or to\n"
    "is a change set's, any other a sheet's.\n"
    "Change sets and sheets are read as load reads a CSV, their columns by name;\n"
    "the first with problems is reported as load reports one (CHANGES.csv:LINE:\n"
    "row N: column NAME: what is wrong), exit status 2. OUT is written whole or not\n"
    "at all, in the form its name says (.csv, .json, .jsonl, else a Weapons.dat;\n"
    "weapons-dat --help), a text over a Weapons.dat only with --force-text; a CSV\n"
    "takes --sep and --excel as dump's does. With\n"
    "--raw-names names in the CSVs are bytes as they are, as for dump and load.\n"
    "A change set may be JSON as diff --json writes it: by its name, CHANGES.json or\n"
    ".jsonl, or on standard input by its first character; its document, an array of\n"
    "its changes, or JSON Lines, one a line. So may a sheet: dump --json's document,\n"
    "an array of weapon objects or one a line, each with row and the keys it sets\n"
    "(a key absent, or an empty text, leaves the field; a number may be a text, as\n"
    "mlr --infer-none writes). Objects with column, from or to are changes, any\n"
    "others a sheet's rows. With --json the outcome is one JSON document on\n"
    "standard output, the conflicts as objects:\n"
    "  {\"schema_version\": 1, \"changed\": 0, \"conflicts\": 1, \"written\": false,\n"
    "   \"unchanged\": false, \"backup\": null, \"file\": \"Weapons.dat\",\n"
    "   \"conflicted\": [{\"row\": 3, \"weapon\": \"Gun D21\", \"column\": \"damage\",\n"
    "     \"has\": 900, \"wants\": [{\"source\": \"a.csv\", \"column\": \"damage\",\n"
    "     \"from\": 977, \"to\": 1000}], \"took\": null, \"by\": null}]}\n"
    "each value in the column the conflict's line shows it in: a name as its text\n"
    "in name, or its {name} bytes in hex in name_bytes. written is whether OUT was\n"
    "replaced, unchanged whether it held the result already, backup the backup kept\n"
    "of it or null. A forced field is a conflict too, its took the change set whose\n"
    "to it got and its by force.\n"
    "With --dry-run nothing is written: what OUT would change is listed, as diff\n"
    "lists it (more, and --backup: weapons-dat --help).\n",
    2,
    kAnyNumber,
    OutputRule::kRequired,
    {kForceOption, kRawNamesOption, kJsonOption, kDryRunOption, kSepOption, kExcelOption, kForceTextOption},
    {Apart(kJsonOption.name, kRawNamesOption.name), kExcelNotSep, kExcelNotRawNames},
    ApplyChangeSets,
    0,
};
