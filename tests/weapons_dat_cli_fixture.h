// Runs of the built weapons-dat in a scratch folder of the sample's files.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "program_run.h"

// `text` with the first `from` in it replaced by `to`.
std::string Replaced(std::string text, const std::string& from, const std::string& to);

// A folder `dir` holding the sample as Weapons.dat and weapons.csv, row 3's
// damage edited in edited.csv and EDITED.CSV, bad.csv with two bad cells,
// short.dat, a folder, a FIFO, and a huge.dat and huge.csv past the limits.
class WeaponsDatRun : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs the program in `dir` with `args` as a shell would split them.
    Result Run(const std::string& args);

    std::set<std::string> Files() const;

    std::filesystem::path root, dir;
    std::set<std::string> before;
};
