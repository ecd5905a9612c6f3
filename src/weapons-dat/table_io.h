// Reading and writing the files the commands take, with their messages.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "command.h"
#include "table_csv.h"

using Image = std::vector<unsigned char>;

// "weapons-dat: MESSAGE" on standard error.
void Say(const std::string& message);

// Whether a name ends in .csv, in any case.
bool IsCsvName(const std::string& path);

// The first bytes of a Weapons.dat, as many as an image has, and its whole
// length; or false once the reason is said. "-" is standard input.
bool ReadWeaponsHead(const std::string& path, std::string& head, std::uint64_t& length);

// "not a Weapons.dat: REASON; REASON" for ImageProblems' findings.
std::string NotAWeaponsDat(const std::vector<std::string>& problems);

// A Weapons.dat's first image, or false once the reason is said.
bool ReadWeaponsFile(const std::string& path, Image& image);

// dump's, load's and diff's option for names' bytes as they are, as 1.0.0
// wrote and read them, and the coding the arguments ask for.
constexpr Option kRawNamesOption = {"--raw-names", false};
NameCoding NameCodingOf(const Args& args);

// Fills the table from a CSV file ("-": standard input), or prints every
// problem; notes are printed in any case.
bool ReadCsvFile(const std::string& path, NameCoding coding);

// A Weapons.dat or, by its name, a CSV, as the image the editor would save.
bool ReadTableFile(const std::string& path, Image& image, NameCoding coding);

// `text` to `output`, or to standard output when it is empty or "-" (not a
// terminal when `text` is a Weapons.dat); the exit status.
int Emit(const std::string& text, const std::string& output, bool weapons_dat = false);

// A finding on standard output: kExitNo when `found` (a difference, a
// problem) once it is written, as diff and check exit.
int Report(const std::string& text, bool found);
