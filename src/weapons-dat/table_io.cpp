/*
 * Shared file plumbing for the commands. A Weapons.dat is read as its first image-size bytes plus
 * its whole length and checked by ImageProblems. A CSV instead fills the shared table, which is
 * then encoded, so both kinds of input end as the same image. Output goes atomically to a named
 * file or to standard output, and results become exit statuses, with messages prefixed by the
 * program name.
 */
#include "table_io.h"

#include <cstdio>

#include "command.h"
#include "files.h"
#include "image_check.h"
#include "table_csv.h"
#include "weapons_dat.h"

void Say(const std::string& message) { std::fprintf(stderr, "weapons-dat: %s\n", message.c_str()); }

bool IsCsvName(const std::string& path) {
    // Without this check, path.size() - 4 would wrap around and substr would throw.
    if (path.size() < 4) return false;
    std::string end = path.substr(path.size() - 4);
    // Lowers ASCII letters only, independent of locale, so ".CSV" and ".Csv" both match.
    for (char& c : end) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return end == ".csv";
}

bool ReadWeaponsHead(const std::string& path, std::string& head, std::uint64_t& length) {
    std::string error;
    // The whole length is passed back along with the head, so ImageProblems can judge the file's
    // size beyond the bytes actually read.
    if (ReadFileHead(path, kImageSize, head, length, error)) return true;
    Say(error);
    return false;
}

std::string NotAWeaponsDat(const std::vector<std::string>& problems) {
    std::string text = "not a Weapons.dat";
    // Example: {"too short", "bad tag"} gives "not a Weapons.dat: too short; bad tag".
    for (std::size_t i = 0; i < problems.size(); ++i) text += (i ? "; " : ": ") + problems[i];
    return text;
}

bool ReadWeaponsFile(const std::string& path, Image& image) {
    std::string head;
    std::uint64_t length = 0;
    if (!ReadWeaponsHead(path, head, length)) return false;
    const auto* data = reinterpret_cast<const unsigned char*>(head.data());
    const std::vector<std::string> problems = ImageProblems(data, length);
    if (!problems.empty()) {
        Say(InputName(path) + ": " + NotAWeaponsDat(problems));
        return false;
    }
    // Only the first kImageSize bytes become the image; anything beyond them has already been
    // judged by ImageProblems.
    image.assign(data, data + kImageSize);
    return true;
}

NameCoding NameCodingOf(const Args& args) {
    return HasOption(args, kRawNamesOption.name) ? NameCoding::kRaw : NameCoding::kWindows1252;
}

bool ReadCsvFile(const std::string& path, NameCoding coding) {
    std::string text, error;
    if (!ReadSmallFile(path, text, error)) {
        Say(error);
        return false;
    }
    const CsvLoad load = LoadTableCsv(text, InputName(path), coding);
    for (const std::string& note : load.notes) std::fprintf(stderr, "%s\n", note.c_str());
    for (const std::string& problem : load.problems) std::fprintf(stderr, "%s\n", problem.c_str());
    return load.problems.empty();
}

bool ReadTableFile(const std::string& path, Image& image, NameCoding coding) {
    if (!IsCsvName(path)) return ReadWeaponsFile(path, image);
    // The CSV loader fills the shared table rather than `image`, so encoding that table here
    // yields the image the editor would save.
    if (!ReadCsvFile(path, coding)) return false;
    image.resize(kImageSize);
    EncodeWeapons(image.data());
    return true;
}

int Emit(const std::string& text, const std::string& output, bool weapons_dat) {
    std::string error;
    // An empty or "-" output means standard output; `weapons_dat` is passed on so the binary image
    // is not written to a terminal.
    const bool written = !output.empty() && output != "-" ? WriteFileAtomically(output, text, error)
                                                          : WriteStandardOutput(text, weapons_dat, error);
    if (written) return kExitOk;
    Say(error);
    return kExitTrouble;
}

int Report(const std::string& text, bool found) {
    const int status = Emit(text, "");
    // Example: a clean write with `found` set gives kExitNo, while a failed write returns
    // kExitTrouble whatever `found` is.
    return status == kExitOk && found ? kExitNo : status;
}
