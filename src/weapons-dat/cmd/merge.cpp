/*
 * Combines the changes that several mods make against one BASE table, field by field, into -o, and
 * can also write a report of where each value came from. MergeMods first validates everything:
 * --prefer's word, the places --report, -o and --json write to, the CSV and raw-name options, any
 * MOD given twice, and the --take and --drop choices. Those choices are parsed by ReadMergeChoices
 * through ReadChoices, and ModNamed turns each MOD into its index. Only after that are the tables
 * read and merged and the report built. A report file goes out before the result is written, a
 * report on standard output after it, and open conflicts are said last.
 */
#include "change_set_csv.h"
#include "change_set_json.h"
#include "command.h"
#include "csv_out.h"
#include "door.h"
#include "files.h"
#include "in_out.h"
#include "messages.h"
#include "table_json.h"

namespace {

// --take is COLUMN=MOD and may be repeated; kColumnFirst tells the shells' completions that the
// column comes first.
constexpr Option kTakeOption = {"--take", true, true, "COLUMN=MOD", ValueForm::kColumnFirst};
// --drop puts the MOD first, and ReadChoices splits it at the last ':' so that a MOD path holding
// a ':' still parses.
constexpr Option kDropOption = {"--drop", true, true, "MOD:COLUMN", ValueForm::kColumnLast};

// The MOD `given` names: the operand of that text, else the one that is the
// same file by another name; or -1.
int ModNamed(const Args& args, const std::string& given) {
    // operands[0] is BASE, so operand i is mod index i - 1. For merge base.dat a.dat b.dat,
    // "b.dat" matches operands[2] and gives 1. An exact text match is tried over all the MODs
    // before any comparison of files.
    for (std::size_t i = 1; i < args.operands.size(); ++i)
        if (args.operands[i] == given) return static_cast<int>(i) - 1;
    // Standard input has no file to compare, so "-" can be matched only by its text, in the loop
    // above.
    for (std::size_t i = 1; i < args.operands.size(); ++i)
        if (given != "-" && args.operands[i] != "-" && NameOneFile(given, args.operands[i]))
            return static_cast<int>(i) - 1;
    return -1;
}

// One --take COLUMN=MOD or --drop MOD:COLUMN as given, and what it names.
struct GivenChoice {
    std::string text;  // as "--take damage=a.dat"
    // The column is held by Columns()'s name for it rather than as typed, so the same column given
    // in another case still counts as a repeat; mod is ModNamed's index.
    ColumnChoice choice;
};

// The choices of `option`, each split at `separator` (the last one for
// --drop, as a Windows path holds a ':'), or the usage problem of the first
// that names no column of values or no MOD.
std::string ReadChoices(const Args& args, const Option& option, char separator, bool mod_first,
                        std::vector<GivenChoice>& given) {
    // Values are checked in the order given, and the first problem ends the read. `given` collects
    // those already accepted, for the check for repeats below.
    for (const std::string& value : OptionValues(args, option.name)) {
        const std::string text = std::string(option.name) + " " + value;
        // For --drop (mod_first), rfind splits at the last ':', so "C:\m\a.dat:damage" gives the
        // MOD "C:\m\a.dat" and the column "damage". For --take, find splits at the first '=', so
        // the MOD may hold a '='.
        const std::size_t at = mod_first ? value.rfind(separator) : value.find(separator);
        if (at == std::string::npos)
            return std::string(option.name) + " takes " + (mod_first ? "MOD:COLUMN" : "COLUMN=MOD") + ", got " +
                   Quoted(value);
        const std::string column = mod_first ? value.substr(at + 1) : value.substr(0, at);
        const std::string mod = mod_first ? value.substr(0, at) : value.substr(at + 1);
        // A negative c means the text names no column; the hint offers column names close to it.
        const int c = ColumnNamed(column);
        if (c < 0) return WithHint(text + ": no column named " + Named(column), column, ColumnCandidates());
        // The row column gives a weapon's place rather than a value of it, so there is nothing in
        // it to take or drop.
        if (Columns()[c].kind == ColumnKind::kRow) return text + ": row is the weapon's place, not a field of it";
        // This is -1 when the text names none of the MODs. The hint's candidates start at
        // operands[1], so BASE is never offered.
        const int m = ModNamed(args, mod);
        if (m < 0)
            return WithHint(text + ": " + Named(mod) + " is not one of the MODs", mod,
                            {args.operands.begin() + 1, args.operands.end()});
        // A repeat is matched on the resolved column and mod index, so two texts naming one file,
        // or one column in another case, still count as the same choice, and both texts are shown.
        for (const GivenChoice& earlier : given)
            if (earlier.choice.column == Columns()[c].name && earlier.choice.mod == m)
                return earlier.text + " given twice" + (earlier.text == text ? "" : ", also as " + text);
        given.push_back({text, {Columns()[c].name, m}});
    }
    // An empty string means every value of the option was accepted.
    return "";
}

// --take and --drop as the merge's choices, or the usage problem: one of
// them not of a column and a MOD, the same given twice, a column taken from
// two mods, or a change both taken and dropped.
std::string ReadMergeChoices(const Args& args, MergeChoices& choices) {
    std::vector<GivenChoice> takes, drops;
    std::string problem = ReadChoices(args, kTakeOption, '=', false, takes);
    // --drop is read only when --take had no problem, so only one problem is ever reported.
    if (problem.empty()) problem = ReadChoices(args, kDropOption, ':', true, drops);
    if (!problem.empty()) return problem;
    // Each take is compared only with the takes before it (j < i), so a clashing pair is reported
    // once, with the one given first named first.
    for (std::size_t i = 0; i < takes.size(); ++i) {
        for (std::size_t j = 0; j < i; ++j)
            if (takes[j].choice.column == takes[i].choice.column)
                return takes[j].text + " and " + takes[i].text + " take " + takes[i].choice.column + " from two mods";
        // A take and a drop of the same column from the same mod contradict each other, but
        // dropping that column from another mod is allowed.
        for (const GivenChoice& drop : drops)
            if (drop.choice.column == takes[i].choice.column && drop.choice.mod == takes[i].choice.mod)
                return takes[i].text + " and " + drop.text + " don't go together";
        // A take reaches `choices` only after passing both checks. Every drop is added afterwards,
        // because any clash with a take was already found from the take's side.
        choices.takes.push_back(takes[i].choice);
    }
    for (const GivenChoice& drop : drops) choices.drops.push_back(drop.choice);
    return "";
}

// The report to `path`: as every CSV is written when it is `csv`, its
// `formula_rows` said, else its JSON text.
int WriteReport(const Args& args, const std::string& text, bool csv, const std::vector<int>& formula_rows,
                const std::string& path) {
    // label is empty for standard output and "the report" for a file, and it is handed to
    // whichever writer is used.
    const std::string label = path == "-" ? "" : "the report";
    return csv ? WriteCsv(args, text, formula_rows, path, label) : WriteOutput(args, text, path, label);
}

int MergeMods(const Args& args) {
    // OptionValue gives "" when --prefer is absent, so HasOption is what tells no --prefer (kNone)
    // apart from --prefer with an unknown word such as "last".
    const std::string prefer_text = OptionValue(args, "--prefer");
    Prefer prefer = Prefer::kNone;
    if (prefer_text == "earlier") {
        prefer = Prefer::kEarlier;
    } else if (prefer_text == "later") {
        prefer = Prefer::kLater;
    } else if (HasOption(args, "--prefer")) {
        SayError(ErrorCode::kUsage, "--prefer takes earlier or later, got " + Quoted(prefer_text));
        return kExitTrouble;
    }
    const bool report = HasOption(args, "--report");
    const std::string report_path = OptionValue(args, "--report");
    // --report takes a value, and an empty one is refused here.
    if (report && report_path.empty()) return UsageError("--report needs a file name", kMergeCommand);
    // The table and the report would both go to one stream.
    if (report && report_path == "-" && args.output == "-")
        return UsageError("-o - and --report - would both be standard output", kMergeCommand);
    // NameOneFile catches -o and --report naming one file through different texts. "-" is left out
    // of this check because it is no file.
    if (report && report_path != "-" && args.output != "-" && NameOneFile(report_path, args.output))
        return UsageError("-o " + args.output + " and --report " + report_path + " name one file", kMergeCommand);
    const bool json = HasOption(args, kJsonOption.name);
    // --json writes its outcome document on standard output, so neither -o - nor --report - may go
    // there too. When both are given, the message names -o -.
    if (json && (args.output == "-" || (report && report_path == "-")))
        return UsageError(
            std::string(args.output == "-" ? "-o -" : "--report -") + " and --json would both be standard output",
            kMergeCommand);
    const OutputForm form = OutputFormOf(args.output, OutputForm::kWeaponsDat);
    // The report's form comes from its file name. With --json, a report named as a CSV is written
    // as JSON instead.
    OutputForm report_form = TextFormOf(report_path);
    if (json && report_form == OutputForm::kCsv) report_form = OutputForm::kJson;
    const bool report_csv = report && report_form == OutputForm::kCsv;
    // The CSV options count as used when either -o or the report is a CSV.
    const int checked = CheckCsvOptions(args, kMergeCommand, form == OutputForm::kCsv || report_csv);
    if (checked != kExitOk) return checked;
    // Raw names are checked against -o's form, and against the report's form only when there is a
    // report.
    if (RawNamesFit(args, kMergeCommand, args.output, form) != kExitOk ||
        (report && RawNamesFit(args, kMergeCommand, report_path, report_form) != kExitOk))
        return kExitTrouble;
    // A mod twice would be counted twice, and the report's column for it
    // would be there twice.
    for (std::size_t i = 1; i < args.operands.size(); ++i)
        for (std::size_t j = 1; j < i; ++j)
            if (InputName(args.operands[i]) == InputName(args.operands[j]) ||
                NameOneFile(args.operands[i], args.operands[j]))
                return UsageError("the MOD " + args.operands[j] + " is given twice" +
                                      (args.operands[i] == args.operands[j] ? "" : ", also as " + args.operands[i]),
                                  kMergeCommand);
    MergeChoices choices;
    // The choices are parsed after the check for repeated MODs, so each MOD text resolves to one
    // index only.
    const std::string problem = ReadMergeChoices(args, choices);
    if (!problem.empty()) return UsageError(problem, kMergeCommand);
    const NameCoding coding = NameCodingOf(args);
    Table base;
    std::vector<NamedTable> mods;
    // BASE is read first, then each MOD in command-line order. mods keeps that order, which
    // --prefer earlier and later, and the indices ModNamed gives, rely on.
    if (!ReadTable(args.operands[0], base, coding)) return kExitTrouble;
    for (std::size_t i = 1; i < args.operands.size(); ++i) {
        // Each mod is named by InputName of its operand, and that name is what the conflicts and
        // the report show.
        mods.push_back({InputName(args.operands[i]), {}});
        if (!ReadTable(args.operands[i], mods.back().table, coding)) return kExitTrouble;
    }
    // This is checked for -o and for the report only after every read has succeeded.
    if (TextMayReplace(args, args.output, form) != kExitOk ||
        (report && TextMayReplace(args, report_path, report_form) != kExitOk))
        return kExitTrouble;
    // Merge keeps open conflicts in merged instead of stopping, so the report below is built even
    // when some remain open.
    const Combined merged = Merge(base, mods, prefer, choices);
    std::string report_text;
    // The JSON report is built for .json and .jsonl alike; for .jsonl, the next line turns that
    // document into lines.
    if (report && !report_csv) report_text = MergeReportJson(base, mods, merged, choices);
    if (report_form == OutputForm::kJsonLines) report_text = JsonLines(report_text);
    // A CSV report is built in its place, in the style --sep and --excel give -o's CSV.
    if (report_csv) report_text = MergeReportCsv(base, mods, merged, choices, coding, CsvOutOf(args).style);
    // These are the rows FormulaLikeNames finds, which WriteCsv takes; a JSON report has none.
    const std::vector<int> formula_rows =
        report_csv ? FormulaLikeNames(base, mods, merged, choices) : std::vector<int>();
    // Files first, then standard output, then what became of them. The
    // report is written also when a conflict stops the merge: that is when
    // it is read.
    if (report && report_path != "-" &&
        WriteReport(args, report_text, report_csv, formula_rows, report_path) != kExitOk)
        return kExitTrouble;
    // A conflict that no --take or --prefer decided stops it; decided ones
    // are listed before the write they shape.
    const bool open = OpenConflicts(merged) > 0;
    const std::string source = InputName(args.operands[0]);
    // kExitNegative stays the status when a conflict is open, since nothing is written then;
    // otherwise WriteResult's status replaces it.
    int status = kExitNegative;
    if (!open) {
        SayConflicts(merged, base, source, false, nullptr);
        MayWriteOver(args.operands[0]);  // merge BASE ... -o BASE changes BASE in place; the report never
        // base goes in as the table before and merged.table as the result, the same two places
        // load fills with a single table.
        status = WriteResult(args, base, merged.table);
    }
    // A report on standard output comes after the table, and not at all when the write failed.
    // With open conflicts the status is still kExitNegative, so the report still goes out.
    if (status != kExitTrouble && report_path == "-" &&
        WriteReport(args, report_text, report_csv, formula_rows, "-") != kExitOk)
        return kExitTrouble;
    // Open conflicts are said last, each line ending with NotWritten's text for -o.
    if (open) SayConflicts(merged, base, source, false, (", " + NotWritten(args.output)).c_str());
    // A write that failed is said on standard error, as any failure is.
    if (!json || status == kExitTrouble) return status;
    // This counts Changes' entries between base and the merged table, whether or not anything was
    // written.
    const int changed = static_cast<int>(Changes(base, merged.table).size());
    const WriteOutcome outcome = OutcomeOf(args.output);
    // written is true only for a write that succeeded, was not a --dry-run, and changed OUT;
    // unchanged and backup come from OutcomeOf(-o).
    ResultWrite result{false, outcome.unchanged, outcome.backup};
    result.written = status == kExitOk && !HasOption(args, kDryRunOption.name) && !result.unchanged;
    const int shown = WriteText(ConflictsJson(merged, base, source, changed, result), "");
    // A failure to print the JSON document replaces the merge's status; otherwise the merge's 0 or
    // 1 is returned.
    return shown == kExitOk ? status : shown;
}

}  // namespace

// Two or more operands are needed, BASE and at least one MOD. updates is 0, so BASE is the operand
// this run may write over, and it is held locked when -o names it.
const Command kMergeCommand = {
    "merge",
    "merge BASE MOD... -o OUT [--prefer earlier|later] [--take COLUMN=MOD]... [--drop MOD:COLUMN]... "
    "[--report REPORT] [--json]",
    "mods of BASE combined field by field",
    "Combines each MOD's changes against BASE, field by field, and writes OUT. Mods\n"
    "that change different fields, of one weapon or of several, never conflict, nor\n"
    "do mods that set a field to the same value; mods that set it to different values\n"
    "do. Each conflict is listed with BASE's value and that of each mod that changed\n"
    "the field:\n"
    "  row 3 \"Gun D21\": damage: base.dat has 10524, a.dat 1000, b.dat 1200\n"
    "and then nothing is written, exit status 1. With --prefer later the last of\n"
    "those MODs on the command line wins each conflict (the load order of a mod\n"
    "manager), with --prefer earlier the first; each such decision is listed, ending\n"
    "in \"; took b.dat\", OUT is written and the exit status is 0. Each file is a .dat\n"
    "or a .csv; OUT is written whole or not at all, in the form its name says\n"
    "(.csv, .json, .jsonl, else a Weapons.dat; weapons-dat --help), a text over a\n"
    "Weapons.dat only with --force-text. With --raw-names names in the CSVs are\n"
    "bytes as they are, as for dump and load. Every CSV, OUT and the report, takes\n"
    "--sep and --excel as dump's does. A MOD given twice is refused.\n"
    "With --dry-run nothing is written: what OUT would change is listed, as diff\n"
    "lists it (more, and --backup: weapons-dat --help).\n"
    "\n"
    "One column at a time: --take COLUMN=MOD decides each conflict of COLUMN for\n"
    "MOD's value, where MOD changed the field, listed ending in \"; took b.dat\n"
    "(--take)\"; --drop MOD:COLUMN leaves MOD's changes to COLUMN out, as if it\n"
    "hadn't made them.\n"
    "Each is given once for each column and mod it decides:\n"
    "  merge base.dat a.dat b.dat -o out.dat --take damage=b.dat --drop a.dat:ammo\n"
    "Any other conflict still stops the merge, unless --prefer decides it. COLUMN\n"
    "is one of dump's, in any case (name for the name's text, name_bytes for its\n"
    "tail); MOD is as typed among the MODs, or another name of one of their files.\n"
    "A COLUMN or MOD that isn't one, one column taken from two mods, a change both\n"
    "taken and dropped, or the same choice twice is a usage error.\n"
    "\n"
    "The name is two fields, its text and its tail (the bytes after its NUL): mods\n"
    "that rename a weapon alike don't conflict, whatever they did to the tail; a\n"
    "tail one mod changed is kept under the merged text. Conflicts show names as\n"
    "text, and the tail as name_bytes in hex only when tails conflict:\n"
    "  row 1 \"Gun B7\": name: base.dat has \"Gun B7\", a.dat \"Laser\", b.dat \"Sniper\"\n"
    "\n"
    "With --report REPORT.csv it also writes where each value came from, one line\n"
    "for every field at least one MOD changes:\n"
    "  row,weapon,column,base,a.dat,b.dat,result,from,by\n"
    "  3,Gun D21,damage,10524,1000,,1000,a.dat,only\n"
    "  3,Gun D21,ammo,30,40,50,30,base,\n"
    "base is BASE's value, then a column for each MOD, named as given, with its\n"
    "value where it changed the field and empty where it didn't; result is OUT's\n"
    "value and from the MODs whose value that is, separated by ';', or base where a\n"
    "conflict or --drop kept BASE's; by how it was decided: take (--take), prefer\n"
    "(--prefer), drop (a --drop left a change out), only (the mods agree), empty for\n"
    "a conflict left open. The report is written also when a conflict stops the\n"
    "merge, with the values OUT would have had, and the line says so (\"1 conflict,\n"
    "out.dat not written; the report r.csv was\"); --report - is standard output.\n"
    "Values are as dump writes them; the name is a line name of the texts, and a line\n"
    "name_bytes of the {name} bytes in hex where a mod changed the tail.\n"
    "\n"
    "A REPORT.json (or --json) is the JSON below, a REPORT.jsonl its fields one a\n"
    "line.\n"
    "With --json the outcome is one JSON document on standard output, as apply\n"
    "--json writes it, each conflict's wants one for each MOD that changed the field\n"
    "(from being BASE's value), took the MOD whose value won and by take or prefer,\n"
    "or null for both. The report is then JSON too:\n"
    "  {\"schema_version\": 1, \"mods\": [\"a.dat\", \"b.dat\"], \"fields\": [{\"row\": 3,\n"
    "   \"weapon\": \"Gun D21\", \"column\": \"damage\", \"base\": 10524, \"mods\": [1000, null],\n"
    "   \"result\": 1000, \"from\": [\"a.dat\"], \"by\": \"only\"}]}\n"
    "with mods' values in the order of mods, null where one didn't change the field,\n"
    "and from empty where a conflict kept BASE's value; the name as in the CSV.\n",
    2,
    kAnyNumber,
    OutputRule::kRequired,
    {{"--prefer", true, false, "earlier|later", ValueForm::kWords, "earlier later"},
     kTakeOption,
     kDropOption,
     {"--report", true, false, "REPORT", ValueForm::kFile},
     kRawNamesOption,
     kJsonOption,
     kDryRunOption,
     kSepOption,
     kExcelOption,
     kForceTextOption},
    {Apart(kJsonOption.name, kRawNamesOption.name), kExcelNotSep, kExcelNotRawNames},
    MergeMods,
    0,
};
