#include "in_out.h"

#include <cstdio>

#include "change_set_csv.h"
#include "command.h"
#include "door.h"
#include "files.h"
#include "image_check.h"
#include "messages.h"
#include "patch_sheet.h"
#include "table_codec.h"
#include "table_csv.h"
#include "weapons_dat.h"

namespace {

bool IsCsv(const std::string& path, TableForm form) {
    return form == TableForm::kCsv || (form == TableForm::kByName && IsCsvName(path));
}

bool ReadWeaponsDat(const std::string& path, Table& table, const std::string& shown) {
    std::string head;
    if (!ReadWeaponsHead(path, head)) return false;
    const auto* image = reinterpret_cast<const unsigned char*>(head.data());
    const std::vector<std::string> problems = ImageProblems(image, head.size());
    if (!problems.empty()) {
        // Standard input has no name to tell its form by.
        if (path == "-" && NamesTableColumns(head))
            Say(shown + ": not a Weapons.dat (CSV on standard input? give it as a .csv file)");
        else
            Say(shown + ": " + NotAWeaponsDat(problems));
        return false;
    }
    table = DecodedTable(image);
    return true;
}

// A CSV's text, or false once the reason is said.
bool ReadCsvText(const std::string& path, std::string& text) {
    std::string error;
    if (ReadSmallFile(path, text, error)) return true;
    Say(error);
    return false;
}

bool ReadTableCsv(const std::string& path, Table& table, NameCoding coding) {
    std::string text;
    return ReadCsvText(path, text) && SayRead(LoadTableCsv(text, InputName(path), table, coding));
}

}  // namespace

bool IsCsvName(const std::string& path) {
    if (path.size() < 4) return false;
    std::string end = path.substr(path.size() - 4);
    for (char& c : end) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return end == ".csv";
}

bool ReadTable(const std::string& path, Table& table, NameCoding coding, TableForm form, const std::string& shown) {
    return IsCsv(path, form) ? ReadTableCsv(path, table, coding)
                             : ReadWeaponsDat(path, table, shown.empty() ? InputName(path) : shown);
}

bool ReadChangeSet(const std::string& path, NameCoding coding, const Table& file, NamedChangeSet& set) {
    std::string text;
    set.source = InputName(path);
    if (!ReadCsvText(path, text)) return false;
    return SayRead(IsChangeSetCsv(text, coding) ? ReadChangeSetCsv(text, set.source, set.changes, coding)
                                                : ReadPatchSheetCsv(text, set.source, file, set.changes, coding));
}

bool ReadWeaponsHead(const std::string& path, std::string& head) {
    std::string error;
    bool more = false;
    if (ReadFileHead(path, kImageSize, head, more, error)) return true;
    Say(error);
    return false;
}

int WriteTable(const Table& table, const std::string& path, NameCoding coding, TableForm form) {
    const bool csv = IsCsv(path, form);
    return WriteText(csv ? DumpTableCsv(table, coding) : EncodedTable(table), path, csv ? nullptr : &kWeaponsDatBytes);
}

int WriteText(const std::string& text, const std::string& path, const Binary* binary) {
    std::string error, note;
    const bool written =
        !path.empty() && path != "-" ? WriteToFile(path, text, error, note) : WriteStandardOutput(text, binary, error);
    if (!note.empty()) Say(path + ": " + note);
    if (written) return kExitOk;
    Say(error);
    return kExitTrouble;
}

int Report(const std::string& text, bool found) {
    const int status = WriteText(text, "");
    return status == kExitOk && found ? kExitNo : status;
}
