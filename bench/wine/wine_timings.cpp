// Start-up, memory and Open timings of the real editor under Wine, each
// beside its baseline in the same run: start-up and the peak working set
// once the window is up beside a bare program that creates the same number
// of edit controls, with a second bare run as the A/A control; Open to grid
// filled beside an Open dialog that is cancelled (which also refills the
// grid, from the zero table).
//   wine_timings EDITOR_EXE BARE_EXE SCRATCH_DIR [RUNS]
#include <windows.h>
#include <psapi.h>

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

double PeakWorkingSetMb(const Editor& program) {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    if (!GetProcessMemoryInfo(program.process(), &counters, sizeof counters))
        Fail(Format("GetProcessMemoryInfo failed (error %lu)", GetLastError()));
    return static_cast<double>(counters.PeakWorkingSetSize) / (1024.0 * 1024.0);
}

// One start of a program: milliseconds to its window shown, and its peak
// working set then.
struct Start {
    double ms, mb;
};
Start StartBare(const char* exe) {
    double t = Now();
    Editor bare(exe, L"BareGrid");
    return {Now() - t, PeakWorkingSetMb(bare)};
}

// Median of the pairwise ratios a[n] / b[n].
double MedianRatio(const std::vector<double>& a, const std::vector<double>& b) {
    std::vector<double> ratios;
    for (std::size_t n = 0; n < a.size(); ++n) ratios.push_back(a[n] / b[n]);
    return Median(ratios);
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
    const int runs = argc > 4 ? std::atoi(argv[4]) : 15;
    std::wstring fixture = WindowsPath(std::string(argv[3]) + "/Weapons.dat");
    CreateDirectoryW(WindowsPath(argv[3]).c_str(), nullptr);
    Image image = SampleImage();
    WriteImage(fixture, image);
    std::wstring last = Widen(CellTextFor(image, grid::kLastCell));

    // Per run: the bare program, then the editor and the bare program again
    // in alternating order, so neither always starts right after the first.
    std::vector<double> start_editor, start_bare, start_bare2, mb_editor, mb_bare, mb_bare2, mb_opened;
    std::vector<double> open_file, open_cancel;
    try {
        for (int run = 0; run < runs; ++run) {
            Start bare = StartBare(argv[2]);
            Start bare2{};
            if (run % 2) bare2 = StartBare(argv[2]);
            double t = Now();
            {
                Editor editor(argv[1], L"WeaponsDat");
                start_editor.push_back(Now() - t);
                mb_editor.push_back(PeakWorkingSetMb(editor));
                open_cancel.push_back(TimeOpen(editor, L"", L"0"));
                open_file.push_back(TimeOpen(editor, fixture, last));
                mb_opened.push_back(PeakWorkingSetMb(editor));
            }
            if (run % 2 == 0) bare2 = StartBare(argv[2]);
            start_bare.push_back(bare.ms);
            start_bare2.push_back(bare2.ms);
            mb_bare.push_back(bare.mb);
            mb_bare2.push_back(bare2.mb);
        }
    } catch (const Failure& failure) {
        std::fprintf(stderr, "wine_timings: %s\n", failure.what());
        return 1;
    }
    std::printf("medians of %d runs\n", runs);
    std::printf("start-up to window shown, ms: editor %.1f, bare 665 edits %.1f, bare again %.1f\n",
                Median(start_editor), Median(start_bare), Median(start_bare2));
    std::printf("  ratio to the bare run: editor %.3f, bare again (A/A) %.3f\n", MedianRatio(start_editor, start_bare),
                MedianRatio(start_bare2, start_bare));
    std::printf("peak working set at start, MB: editor %.1f, bare %.1f, bare again %.1f\n", Median(mb_editor),
                Median(mb_bare), Median(mb_bare2));
    std::printf("  ratio to the bare run: editor %.3f, bare again (A/A) %.3f\n", MedianRatio(mb_editor, mb_bare),
                MedianRatio(mb_bare2, mb_bare));
    std::printf("peak working set after both Opens, MB: editor %.1f\n", Median(mb_opened));
    std::printf("Open to grid filled, ms: file %.0f, cancelled dialog %.0f\n", Median(open_file), Median(open_cancel));
    return 0;
}
