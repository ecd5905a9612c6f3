// Reading and writing the files the commands take, with their messages.
#pragma once

#include <string>
#include <vector>

using Image = std::vector<unsigned char>;

// "weapons-dat: MESSAGE" on standard error.
void Say(const std::string& message);

// Whether a name ends in .csv, in any case.
bool IsCsvName(const std::string& path);

// A Weapons.dat's first image, or false once the reason is said.
bool ReadWeaponsFile(const std::string& path, Image& image);

// Fills the table from a CSV file, or prints every problem.
bool ReadCsvFile(const std::string& path);

// A Weapons.dat or, by its name, a CSV, as the image the editor would save.
bool ReadTableFile(const std::string& path, Image& image);

// `text` to `output`, or to standard output when it is empty; the exit status.
int Emit(const std::string& text, const std::string& output);
