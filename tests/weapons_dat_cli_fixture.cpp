/*
 * Builds a scratch work folder for each test from the sample image and CSV, with edited and bad
 * variants, a short file, a subfolder, a FIFO and oversized sparse files. Each run of the built
 * program happens in that folder through a shell, and `before` records its listing once it is
 * seeded. TearDown removes the whole scratch root.
 */
#include "weapons_dat_cli_fixture.h"

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>

#include "table_fixture.h"
#include "weapons_file.h"

namespace fs = std::filesystem;

// Assumes `from` occurs in `text`: if it doesn't, find gives npos, and replace throws
// std::out_of_range, which fails the test.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    return text.replace(text.find(from), from.size(), to);
}

void WeaponsDatRun::SetUp() {
    root = ScratchDir();
    dir = root / "work";
    fs::create_directory(dir);
    const Image sample = SampleImage();
    WriteBytes(dir / "Weapons.dat", sample);
    WriteBytes(dir / "short.dat", Image(sample.begin(), sample.begin() + 100));
    fs::copy_file(GOLDEN_CSV, dir / "weapons.csv");
    // Row 3's damage edited; then two bad cells.
    const std::string edited = Replaced(Text(GOLDEN_CSV), ",10524,", ",1000,");
    WriteBytes(dir / "edited.csv", Image(edited.begin(), edited.end()));
    const std::string bad = Replaced(Replaced(edited, ",1000,", ",70000,"), "Gun Z175", "Gun \"Z\"");
    WriteBytes(dir / "bad.csv", Image(bad.begin(), bad.end()));
    fs::copy_file(dir / "edited.csv", dir / "EDITED.CSV");
    fs::create_directory(dir / "folder");
    mkfifo((dir / "fifo").c_str(), 0600);
    // Sparse: a valid image, then past 4 GiB, where a 32-bit length would
    // come out as 100 bytes; and a CSV a byte over the limit.
    WriteBytes(dir / "huge.dat", sample);
    fs::resize_file(dir / "huge.dat", (std::uintmax_t{1} << 32) + 100);
    WriteBytes(dir / "huge.csv", Image());
    fs::resize_file(dir / "huge.csv", (1u << 20) + 1);
    // Taken after every seeded entry exists, so tests can compare a later listing with it to show
    // that a run added or removed nothing.
    before = Files();
}

void WeaponsDatRun::TearDown() { fs::remove_all(root); }

Result WeaponsDatRun::Run(const std::string& args) {
    // Changes into dir first so that bare file names in args are relative to the work folder; args
    // are appended unquoted so the shell splits them and carries out redirections such as
    // <Weapons.dat.
    return RunShell("cd '" + dir.string() + "' && '" WEAPONS_DAT_EXE "' " + args, root);
}

std::set<std::string> WeaponsDatRun::Files() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
    return names;
}
