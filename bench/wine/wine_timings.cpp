// Start-up and Open timings of the real editor under Wine, each beside its
// baseline in the same run: start-up beside a bare program that creates the
// same number of edit controls, Open to grid filled beside an Open dialog
// that is cancelled (which also refills the grid, from the zero table).
//   wine_timings EDITOR_EXE BARE_EXE SCRATCH_DIR [RUNS]
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "harness.h"
#include "weapons_file.h"

namespace {

double Now() {
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return 1000.0 * static_cast<double>(t.QuadPart) / static_cast<double>(frequency.QuadPart);
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Opens `path` (or cancels with an empty path) and returns the milliseconds
// until the last grid cell shows `last_cell`.
double TimeOpen(const Editor& editor, const std::wstring& path, const std::wstring& last_cell) {
    double start = Now();
    editor.Command(9001);
    HWND dialog = editor.WaitDialog(editor.main(), nullptr, "the Open dialog");
    if (path.empty())
        PressButton(dialog, IDCANCEL);
    else
        editor.FillFileDialog(dialog, path);
    WaitUntil([&] { return editor.CellText(grid::kLastCell) == last_cell; }, "the grid filled");
    return Now() - start;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: wine_timings EDITOR_EXE BARE_EXE SCRATCH_DIR [RUNS]\n");
        return 2;
    }
    const int runs = argc > 4 ? std::atoi(argv[4]) : 7;
    std::wstring fixture = WindowsPath(std::string(argv[3]) + "/Weapons.dat");
    CreateDirectoryW(WindowsPath(argv[3]).c_str(), nullptr);
    Image image = SampleImage();
    WriteImage(fixture, image);
    std::wstring last = Widen(CellTextFor(image, grid::kLastCell));

    std::vector<double> start_editor, start_bare, open_file, open_cancel;
    try {
        for (int run = 0; run < runs; ++run) {
            double t = Now();
            {
                Editor bare(argv[2], L"BareGrid");
                start_bare.push_back(Now() - t);
            }
            t = Now();
            Editor editor(argv[1], L"WeaponsDat");
            start_editor.push_back(Now() - t);
            open_cancel.push_back(TimeOpen(editor, L"", L"0"));
            open_file.push_back(TimeOpen(editor, fixture, last));
        }
    } catch (const Failure& failure) {
        std::fprintf(stderr, "wine_timings: %s\n", failure.what());
        return 1;
    }
    std::printf("median of %d runs, ms\n", runs);
    std::printf("start-up to window shown: editor %.0f, bare 665 edits %.0f\n", Median(start_editor),
                Median(start_bare));
    std::printf("Open to grid filled: file %.0f, cancelled dialog %.0f\n", Median(open_file), Median(open_cancel));
    return 0;
}
