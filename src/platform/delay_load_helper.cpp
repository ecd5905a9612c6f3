// The common dialog library is delay-loaded (see CMakeLists.txt): its
// functions' import thunks call this helper, in place of the runtime's,
// which brings an unload and a load-everything the exe never uses. Should
// the library or a function fail to load, the call answers as a dialog that
// chose no file, where the runtime's helper would raise an exception.
#include <windows.h>
#include <commdlg.h>
#include <delayimp.h>

extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace {

// GetOpenFileNameW and GetSaveFileNameW share this signature; the dialog
// that never came was not a failure either, so CommDlgExtendedError, the
// only other delay-loaded function, says none.
BOOL WINAPI NoFileChosen(LPOPENFILENAMEW) { return FALSE; }
DWORD WINAPI NoDialogError() { return 0; }

// Through void (*)(), the type that stands for any function. The functions
// are imported by name, and only CommDlgExtendedError's starts with a C.
FARPROC StandIn(const char* name) {
    return name[0] == 'C' ? reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(NoDialogError))
                          : reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(NoFileChosen));
}

template <typename T>
T* At(RVA rva) {
    return reinterpret_cast<T*>(reinterpret_cast<char*>(&__ImageBase) + rva);
}

}  // namespace

// The function whose import slot is `slot`, from the library `descriptor`
// names (its fields are RVAs, as the linker writes them), loaded on the
// first call; the slot takes it, so later calls go straight there.
extern "C" FARPROC WINAPI __delayLoadHelper2(PCImgDelayDescr descriptor, FARPROC* slot) {
    HMODULE* module = At<HMODULE>(descriptor->rvaHmod);
    if (!*module) *module = LoadLibraryA(At<char>(descriptor->rvaDLLName));
    const IMAGE_THUNK_DATA* names = At<IMAGE_THUNK_DATA>(descriptor->rvaINT);
    const char* name =
        At<IMAGE_IMPORT_BY_NAME>(static_cast<RVA>(names[slot - At<FARPROC>(descriptor->rvaIAT)].u1.AddressOfData))
            ->Name;
    FARPROC found = *module ? GetProcAddress(*module, name) : nullptr;
    *slot = found ? found : StandIn(name);
    return *slot;
}
