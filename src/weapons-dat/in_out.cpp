#include "in_out.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

#include "change_set_csv.h"
#include "change_set_json.h"
#include "command.h"
#include "csv_out.h"
#include "door.h"
#include "files.h"
#include "image_check.h"
#include "messages.h"
#include "patch_sheet.h"
#include "table_codec.h"
#include "table_csv.h"
#include "table_diff.h"
#include "table_json.h"
#include "weapons_dat.h"

namespace {

bool EndsIn(const std::string& path, const std::string& end) {
    if (path.size() < end.size()) return false;
    return SameButCase(std::string_view(path).substr(path.size() - end.size()), end);
}

// JSON Lines are told by their name where one says: read as JSON, written
// one weapon a line.
bool IsJsonLinesName(const std::string& path) { return EndsIn(path, ".jsonl"); }

// A table or change set in a text rather than a Weapons.dat.
bool IsText(const std::string& path, TableForm form) {
    return form == TableForm::kCsv ||
           (form == TableForm::kByName && (IsCsvName(path) || IsJsonName(path) || IsJsonLinesName(path)));
}

// Whether a text read from `path` is JSON rather than a CSV: by its name,
// or where no name says (standard input, a pipe, any name but .csv) by its
// first character. The one place a text's form is told.
bool IsJsonText(const std::string& path, std::string_view text) {
    return IsJsonName(path) || IsJsonLinesName(path) || (!IsCsvName(path) && LooksLikeJson(text));
}

// The form of a stream's bytes, which has no name to tell it by: a
// Weapons.dat by its header (its length is then judged as a file's), else a
// text.
TableForm StreamForm(const std::string& bytes) {
    const bool header = bytes.size() > kHeaderCountAt &&
                        static_cast<unsigned char>(bytes[kHeaderTagAt]) == kHeaderTag &&
                        static_cast<unsigned char>(bytes[kHeaderCountAt]) == kWeaponCount;
    return header ? TableForm::kWeaponsDat : TableForm::kCsv;
}

bool DecodeWeaponsDat(const std::string& path, const std::string& head, Table& table, const std::string& shown) {
    const auto* image = reinterpret_cast<const unsigned char*>(head.data());
    const std::vector<std::string> problems = ImageProblems(image, head.size());
    if (!problems.empty()) {
        // Standard input has no name to tell its form by.
        if (path == "-" && NamesTableColumns(head))
            SayError(ErrorCode::kNotAWeaponsDat,
                     shown + ": not a Weapons.dat (CSV on standard input? give it as a .csv file)");
        else
            SayError(ErrorCode::kNotAWeaponsDat, shown + ": " + NotAWeaponsDat(problems));
        return false;
    }
    table = DecodedTable(image);
    return true;
}

bool ReadWeaponsDat(const std::string& path, Table& table, const std::string& shown) {
    std::string head;
    return ReadWeaponsHead(path, head) && DecodeWeaponsDat(path, head, table, shown);
}

// Whether a JSON input may be read in `coding`; false once the reason is
// said. A JSON name is text, never bytes as they are: --raw-names would
// store its UTF-8.
bool JsonTakes(const std::string& path, NameCoding coding) {
    if (coding != NameCoding::kRaw) return true;
    SayError(ErrorCode::kUsage,
             InputName(path) + ": a JSON input's names are text: give it without " + kRawNamesOption.name);
    return false;
}

bool LoadTableText(const std::string& path, const std::string& text, Table& table, NameCoding coding) {
    if (IsJsonText(path, text))
        return JsonTakes(path, coding) && SayRead(LoadTableJson(text, InputName(path), table, coding));
    return SayRead(LoadTableCsv(text, InputName(path), table, coding));
}

// A CSV's text, or false once the reason is said.
bool ReadCsvText(const std::string& path, std::string& text) {
    std::string error;
    if (ReadSmallFile(path, text, error)) return true;
    SayError(ErrorCode::kCannotRead, error);
    return false;
}

bool ReadTableText(const std::string& path, Table& table, NameCoding coding) {
    std::string text;
    return ReadCsvText(path, text) && LoadTableText(path, text, table, coding);
}

// A Weapons.dat, or from a stream whatever form its bytes have.
bool ReadTableByContent(const std::string& path, Table& table, NameCoding coding, const std::string& shown) {
    Input input;
    std::string error;
    if (!ReadInput(path, kImageSize, input, error)) {
        SayError(ErrorCode::kCannotRead, error);
        return false;
    }
    if (input.stream && StreamForm(input.bytes) == TableForm::kCsv)
        return LoadTableText(path, input.bytes, table, coding);
    if (input.more) input.bytes.resize(kImageSize);
    return DecodeWeaponsDat(path, input.bytes, table, shown);
}

// The bytes WriteTable writes in `form` that aren't text, or null.
const Binary* TableBinary(const Args& args, OutputForm form) {
    if (form == OutputForm::kWeaponsDat) return &kWeaponsDatBytes;
    return form == OutputForm::kCsv ? CsvBinary(CsvOutOf(args)) : nullptr;
}

// The bytes WriteTable writes of `table` in `form`.
std::string EncodedResult(const Args& args, const Table& table, OutputForm form) {
    const CsvOut out = CsvOutOf(args);
    switch (form) {
    case OutputForm::kCsv: return CsvBytes(out, DumpTableCsv(table, NameCodingOf(args), out.style));
    case OutputForm::kJson: return DumpTableJson(table);
    case OutputForm::kJsonLines: return JsonLines(DumpTableJson(table));
    case OutputForm::kWeaponsDat: break;
    }
    return EncodedTable(table);
}

// What a text in `form` is called in messages.
const char* FormName(OutputForm form) {
    return form == OutputForm::kCsv ? "CSV" : form == OutputForm::kJson ? "JSON" : "JSON Lines";
}

// Shared by commands without --dry-run (diff and show write their CSV here too).
bool DryRun(const Args& args) { return TakesAndHas(args, kDryRunOption.name); }

// The files this run wrote, as its lines name them, and how many of them a
// line has named; whether standard output got anything.
std::vector<std::string> written;
std::size_t written_said = 0;
bool standard_output_written = false;

// The files written from the `from`th on: "a", "a and b", "a, b and c".
std::string Listed(std::size_t from) {
    std::string list;
    for (std::size_t i = from; i < written.size(); ++i)
        list += (i == from ? "" : i + 1 == written.size() ? " and " : ", ") + written[i];
    return list;
}

// One line naming the files written that no line has named, then `after`.
void SayWritten(const std::string& after = "") {
    if (written_said == written.size()) return;
    const bool one = written.size() - written_said == 1;
    Say(Listed(written_said) + (one ? " was written" : " were written") + after);
    written_said = written.size();
}

// A reader gone ends the run as a shell reports a writer SIGPIPE ended,
// but not before the files it wrote are named.
[[noreturn]] void EndForReaderGone() {
    SayWritten("; standard output was not, its reader had gone");
    ReleaseLocks();
    std::exit(kReaderGoneStatus);
}

// A write to standard output that failed: said unless the run has failed
// already, with the files written before it; the exit status.
int StandardOutputFailed(const std::string& error, bool gone, bool say) {
    if (gone) EndForReaderGone();
    if (say) SayError(ErrorCode::kCannotWrite, error);
    SayWritten();
    return kExitTrouble;
}

// What became of each file written or checked, for the documents that say it.
std::map<std::string, WriteOutcome> outcomes;

// What the door says of a write to `path`, made or only checked, named as
// `shown` where it held the bytes already; the backup kept, so that the
// user knows which one to move back. Each is kept for OutcomeOf.
void SayDone(const WriteDone& done, const std::string& path, const std::string& shown) {
    outcomes[path] = {done.unchanged, done.backup};
    for (const std::string& leftover : done.leftovers) Say(leftover);
    if (!done.note.empty()) Say(path + ": " + done.note);
    if (!done.backup.empty()) Say("kept the old " + path + " as " + done.backup);
    if (done.unchanged) Say(shown + " unchanged");
}

// A file as lines name it: "the report r.csv", or its name alone.
std::string Shown(const std::string& path, const std::string& label) {
    return label.empty() ? path : label + " " + path;
}

}  // namespace

bool IsCsvName(const std::string& path) { return EndsIn(path, ".csv"); }

bool IsJsonName(const std::string& path) { return EndsIn(path, ".json"); }

bool ReadTable(const std::string& path, Table& table, NameCoding coding, TableForm form, const std::string& shown) {
    const std::string name = shown.empty() ? InputName(path) : shown;
    if (IsText(path, form) || (form == TableForm::kByName && IsJsonLinesName(path)))
        return ReadTableText(path, table, coding);
    if (form == TableForm::kByName) return ReadTableByContent(path, table, coding, name);
    return ReadWeaponsDat(path, table, name);
}

bool ReadChangeSet(const std::string& path, NameCoding coding, const Table& file, NamedChangeSet& set) {
    std::string text;
    set.source = InputName(path);
    if (!ReadCsvText(path, text)) return false;
    if (IsJsonText(path, text))
        return JsonTakes(path, coding) && SayRead(ReadChangesJson(text, set.source, &file, set.changes, coding));
    return SayRead(IsChangeSetCsv(text, coding) ? ReadChangeSetCsv(text, set.source, set.changes, coding)
                                                : ReadPatchSheetCsv(text, set.source, file, set.changes, coding));
}

bool ReadWeaponsHead(const std::string& path, std::string& head) {
    std::string error;
    bool more = false;
    if (ReadFileHead(path, kImageSize, head, more, error)) return true;
    SayError(ErrorCode::kCannotRead, error);
    return false;
}

OutputForm OutputFormOf(const std::string& path, OutputForm fallback) {
    if (path == "-") return fallback;
    if (IsJsonName(path)) return OutputForm::kJson;
    if (IsJsonLinesName(path)) return OutputForm::kJsonLines;
    if (IsCsvName(path)) return OutputForm::kCsv;
    return EndsIn(path, ".dat") ? OutputForm::kWeaponsDat : fallback;
}

int RawNamesFit(const Args& args, const Command& command, const std::string& path, OutputForm form) {
    if ((form != OutputForm::kJson && form != OutputForm::kJsonLines) || NameCodingOf(args) != NameCoding::kRaw)
        return kExitOk;
    return UsageError(path + " is JSON, whose names are text: give it without " + kRawNamesOption.name, command);
}

OutputForm TextFormOf(const std::string& path) {
    const OutputForm form = OutputFormOf(path, OutputForm::kCsv);
    return form == OutputForm::kWeaponsDat ? OutputForm::kCsv : form;
}

int TextMayReplace(const Args& args, const std::string& path, OutputForm form) {
    if (form == OutputForm::kWeaponsDat || path.empty() || path == "-" || HasOption(args, kForceTextOption.name))
        return kExitOk;
    // A target the write refuses anyway (an input) is left to its words.
    std::string error, head;
    bool replaces = false;
    WriteDone done;
    if (!WouldWrite(path, "", replaces, done, error) || !replaces || !ReadTargetHead(path, kImageSize, head) ||
        !ImageProblems(reinterpret_cast<const unsigned char*>(head.data()), head.size()).empty())
        return kExitOk;
    SayError(ErrorCode::kCannotWrite, path + " is a Weapons.dat: " + FormName(form) +
                                          " is not written over it without " + kForceTextOption.name +
                                          ", nothing written");
    return kExitTrouble;
}

int WriteTable(const Args& args, const Table& table, const std::string& path, OutputForm form) {
    if (form == OutputForm::kCsv) SayFormulaLikeNames(FormulaLikeNames(table));
    return WriteText(EncodedResult(args, table, form), path, TableBinary(args, form));
}

int WriteText(const std::string& text, const std::string& path, const Binary* binary, const std::string& label) {
    std::string error;
    if (path.empty() || path == "-") {
        bool gone = false;
        if (!WriteStandardOutput(text, binary, error, gone)) return StandardOutputFailed(error, gone, true);
        standard_output_written = standard_output_written || !text.empty();
        return kExitOk;
    }
    WriteDone done;
    const bool made = WriteToFile(path, text, done, error);
    SayDone(done, path, Shown(path, label));
    if (!made) {
        SayError(ErrorCode::kCannotWrite, error);
        return kExitTrouble;
    }
    if (!done.unchanged) written.push_back(Shown(path, label));
    return kExitOk;
}

std::string NotWritten(const std::string& output) {
    const std::string result = output == "-" ? "the result" : output;
    if (written.empty()) return standard_output_written ? result + " not written" : "nothing written";
    const std::string line = result + " not written; " + Listed(0) + (written.size() == 1 ? " was" : " were");
    written_said = written.size();
    return line;
}

void WrittenSaid() { written_said = written.size(); }

int RunEnded(int status) {
    std::string error;
    bool gone = false;
    if (!StandardOutputDone(error, gone)) status = StandardOutputFailed(error, gone, status != kExitTrouble);
    if (status != kExitOk) SayWritten();
    // Last, and only when the run failed; where even it can't be written the
    // run's status, already said, stands.
    const std::string document = status == kExitTrouble ? ErrorDocument() : "";
    if (!document.empty()) WriteStandardOutput(document, nullptr, error, gone);
    ReleaseLocks();
    return status;
}

int WriteFinding(const std::string& text, bool found) {
    const int status = WriteText(text, "");
    return status == kExitOk && found ? kExitNegative : status;
}

int WriteResult(const Args& args, const Table& before, const Table& result, OutputForm fallback) {
    const NameCoding coding = NameCodingOf(args);
    const std::string& path = args.output;
    const OutputForm form = OutputFormOf(path, fallback);
    if (!DryRun(args)) return WriteTable(args, result, path, form);
    if (form == OutputForm::kCsv) SayFormulaLikeNames(FormulaLikeNames(result));
    const bool standard_output = path.empty() || path == "-";
    std::string error;
    bool replaces = false;
    WriteDone done;
    const bool would = standard_output ? StandardOutputTakes(TableBinary(args, form), error)
                                       : WouldWrite(path, EncodedResult(args, result, form), replaces, done, error);
    SayDone(done, path, path);
    if (!would) {
        SayError(ErrorCode::kCannotWrite, error);
        return kExitTrouble;
    }
    const std::string dry = "dry run: nothing written; ";
    if (done.unchanged) {
        Say(dry + path + " holds the result already, so nothing would change");
        return kExitOk;
    }
    // A file that holds no table is replaced whole; its read says why.
    Table now;
    const bool compared =
        replaces &&
        ReadTable(path, now, coding, form == OutputForm::kWeaponsDat ? TableForm::kWeaponsDat : TableForm::kCsv);
    const std::string shown = standard_output ? "standard output" : path;
    const std::string source = InputName(args.operands[0]);
    // The changes from the first file, not from a table of zeros: for load
    // there are none.
    const std::string changes = DiffText(compared ? now : before, result, coding);
    if (done.creates)
        Say(dry + "would create " + path + ": " + std::to_string(kWeaponCount) + " weapons" +
            (changes.empty() ? std::string() : "; the changes listed are to " + source));
    else
        Say(dry + (compared ? std::string() : shown + " holds no table, so ") + "the changes listed are to " +
            (compared ? shown : source));
    // Standard output keeps the one document it carries.
    const bool report_out = Takes(args, "--report") && OptionValue(args, "--report") == "-";
    if (!TakesAndHas(args, kJsonOption.name) && !report_out) return WriteText(changes, "");
    std::fputs(changes.c_str(), stderr);
    return kExitOk;
}

WriteOutcome OutcomeOf(const std::string& path) {
    const auto found = outcomes.find(path);
    return found == outcomes.end() ? WriteOutcome() : found->second;
}

int WriteOutput(const Args& args, const std::string& text, const std::string& path, const std::string& label,
                const Binary* binary) {
    if (!DryRun(args) || path.empty() || path == "-") return WriteText(text, path, binary, label);
    std::string error;
    bool replaces = false;
    WriteDone done;
    const bool would = WouldWrite(path, text, replaces, done, error);
    SayDone(done, path, Shown(path, label));
    if (would) return kExitOk;
    SayError(ErrorCode::kCannotWrite, error);
    return kExitTrouble;
}
