#include "csv_out.h"

#include "in_out.h"
#include "messages.h"
#include "text_coding.h"

namespace {

// The separator --sep names, or 0 for one it doesn't take.
char SeparatorNamed(const std::string& name) {
    if (name == "," || name == ";") return name[0];
    return name == "tab" || name == "\t" ? '\t' : 0;
}

}  // namespace

bool CsvStyleGiven(const Args& args) {
    return TakesAndHas(args, kSepOption.name) || TakesAndHas(args, kExcelOption.name);
}

// merge-driver writes its table as the others do, with no CSV options.
CsvOut CsvOutOf(const Args& args) {
    CsvOut out;
    // As other programs' "CSV for Excel": the one form Excel opens by a
    // double-click with every name right, in any locale.
    if (TakesAndHas(args, kExcelOption.name)) return {{'\t', "\r\n"}, true};
    if (TakesAndHas(args, kSepOption.name)) out.style.separator = SeparatorNamed(OptionValue(args, kSepOption.name));
    return out;
}

int CheckCsvOptions(const Args& args, const Command& command, bool writes_csv) {
    const bool excel = HasOption(args, kExcelOption.name), sep = HasOption(args, kSepOption.name);
    if (!excel && !sep) return kExitOk;
    if (!writes_csv)
        return UsageError(std::string(sep ? kSepOption.name : kExcelOption.name) + " shapes a CSV, and " +
                              command.name + " writes none here",
                          command);
    if (sep && !SeparatorNamed(OptionValue(args, kSepOption.name))) {
        SayError(ErrorCode::kUsage, "--sep takes ',', ';' or tab, got " + Quoted(OptionValue(args, kSepOption.name)));
        return kExitTrouble;
    }
    return kExitOk;
}

std::string CsvBytes(const CsvOut& out, const std::string& csv) { return out.excel ? Utf16LittleEndian(csv) : csv; }

const Binary* CsvBinary(const CsvOut& out) { return out.excel ? &kUtf16Csv : nullptr; }

// A name a spreadsheet would run is data all the same: written as it is, and
// said, so that whoever opens the CSV knows.
void SayFormulaLikeNames(const std::vector<int>& rows) {
    if (rows.empty()) return;
    const bool one = rows.size() == 1;
    std::string listed;
    for (int row : rows) listed += (listed.empty() ? "" : ", ") + std::to_string(row);
    Say(std::string(one ? "the name in row " : "the names in rows ") + listed + (one ? " starts" : " start") +
        " with =, +, - or @, so a spreadsheet may run " + (one ? "it" : "them") + " as a formula; written as " +
        (one ? "it is" : "they are"));
}

int WriteCsv(const Args& args, const std::string& csv, const std::vector<int>& rows, const std::string& path,
             const std::string& label) {
    SayFormulaLikeNames(rows);
    const CsvOut out = CsvOutOf(args);
    return WriteOutput(args, CsvBytes(out, csv), path, label, CsvBinary(out));
}
