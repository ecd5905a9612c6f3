#include "in_out.h"

#include <cstdio>

#include "change_set_csv.h"
#include "command.h"
#include "door.h"
#include "files.h"
#include "image_check.h"
#include "messages.h"
#include "table_codec.h"
#include "table_csv.h"
#include "weapons_dat.h"

namespace {

bool IsCsv(const std::string& path, TableForm form) {
    return form == TableForm::kCsv || (form == TableForm::kByName && IsCsvName(path));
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
            Say(shown + ": not a Weapons.dat (CSV on standard input? give it as a .csv file)");
        else
            Say(shown + ": " + NotAWeaponsDat(problems));
        return false;
    }
    table = DecodedTable(image);
    return true;
}

bool ReadWeaponsDat(const std::string& path, Table& table, const std::string& shown) {
    std::string head;
    return ReadWeaponsHead(path, head) && DecodeWeaponsDat(path, head, table, shown);
}

bool LoadCsvText(const std::string& path, const std::string& text, Table& table, NameCoding coding) {
    return SayRead(LoadTableCsv(text, InputName(path), table, coding));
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
    return ReadCsvText(path, text) && LoadCsvText(path, text, table, coding);
}

// A Weapons.dat, or from a stream whatever form its bytes have.
bool ReadTableByContent(const std::string& path, Table& table, NameCoding coding, const std::string& shown) {
    Input input;
    std::string error;
    if (!ReadInput(path, kImageSize, input, error)) {
        Say(error);
        return false;
    }
    if (input.stream && StreamForm(input.bytes) == TableForm::kCsv)
        return LoadCsvText(path, input.bytes, table, coding);
    if (input.more) input.bytes.resize(kImageSize);
    return DecodeWeaponsDat(path, input.bytes, table, shown);
}

}  // namespace

bool IsCsvName(const std::string& path) {
    if (path.size() < 4) return false;
    std::string end = path.substr(path.size() - 4);
    for (char& c : end) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return end == ".csv";
}

bool ReadTable(const std::string& path, Table& table, NameCoding coding, TableForm form, const std::string& shown) {
    const std::string name = shown.empty() ? InputName(path) : shown;
    if (IsCsv(path, form)) return ReadTableCsv(path, table, coding);
    if (form == TableForm::kByName) return ReadTableByContent(path, table, coding, name);
    return ReadWeaponsDat(path, table, name);
}

bool ReadChangeSet(const std::string& path, NameCoding coding, NamedChangeSet& set) {
    std::string text;
    set.source = InputName(path);
    return ReadCsvText(path, text) && SayRead(ReadChangeSetCsv(text, set.source, set.changes, coding));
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
    return WriteText(csv ? DumpTableCsv(table, coding) : EncodedTable(table), path, !csv);
}

int WriteText(const std::string& text, const std::string& path, bool weapons_dat) {
    std::string error, note;
    const bool written = !path.empty() && path != "-" ? WriteToFile(path, text, error, note)
                                                      : WriteStandardOutput(text, weapons_dat, error);
    if (!note.empty()) Say(path + ": " + note);
    if (written) return kExitOk;
    Say(error);
    return kExitTrouble;
}

int Report(const std::string& text, bool found) {
    const int status = WriteText(text, "");
    return status == kExitOk && found ? kExitNo : status;
}
