// Reading and writing the files the commands take, with their messages.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

using Image = std::vector<unsigned char>;

// "weapons-dat: MESSAGE" on standard error.
void Say(const std::string& message);

// Whether a name ends in .csv, in any case.
bool IsCsvName(const std::string& path);

// The first bytes of a Weapons.dat, as many as an image has, and its whole
// length; or false once the reason is said. "-" is standard input.
bool ReadWeaponsHead(const std::string& path, std::string& head, std::uint64_t& length);

// A Weapons.dat's first image, or false once the reason is said.
bool ReadWeaponsFile(const std::string& path, Image& image);

// Fills the table from a CSV file ("-": standard input), or prints every
// problem.
bool ReadCsvFile(const std::string& path);

// A Weapons.dat or, by its name, a CSV, as the image the editor would save.
bool ReadTableFile(const std::string& path, Image& image);

// `text` to `output`, or to standard output when it is empty or "-"; the exit
// status.
int Emit(const std::string& text, const std::string& output);
