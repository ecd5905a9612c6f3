/*
 * Reroutes every slot of DoorWindowsCalls() through a wrapper that asks the test's hook before
 * each call. If the hook answers false, the call goes to the real function. If it answers true,
 * the wrapper returns that call's failure value with the chosen last error. One counter numbers
 * calls across all slots from 1. HookWindowsCalls must run before any hooked call, because the
 * wrapper calls the hook without checking it.
 */
#include "windows_calls_hook.h"

#include <type_traits>

#include "windows_calls.h"

namespace {

CallHook hook = nullptr;
// Shared by every slot, so it counts all hooked calls in order, not calls per name.
int number = 0;
DWORD failure = ERROR_DISK_FULL;
// Taken at static initialization, so the wrappers still reach the real functions after the live
// table is overwritten.
const WindowsCalls real = RealWindowsCalls();

// Whether two slots are one.
template <auto A, auto B>
constexpr bool kSame = false;
template <auto A>
constexpr bool kSame<A, A> = true;

template <auto Slot>
struct Hooked;

// Deduces the return and argument types from the slot's function-pointer type.
template <typename R, typename... Args, R (*WindowsCalls::*Slot)(Args...)>
struct Hooked<Slot> {
    static const char* name;

    // What the call returns when it fails.
    static R Failure() {
        // OpenProcess signals failure with null, while other HANDLE calls use
        // INVALID_HANDLE_VALUE. WaitForSingleObject uses WAIT_FAILED.
        if constexpr (std::is_same_v<R, HANDLE>)
            return kSame<Slot, &WindowsCalls::OpenProcess> ? nullptr : INVALID_HANDLE_VALUE;
        else if constexpr (std::is_same_v<R, DWORD>)
            return kSame<Slot, &WindowsCalls::WaitForSingleObject> ? WAIT_FAILED : 0;
        else
            return FALSE;
    }

    static R Call(Args... args) {
        if (!hook(name, ++number)) return (real.*Slot)(args...);
        // A close that fails has closed, as the system's does.
        if constexpr (kSame<Slot, &WindowsCalls::CloseHandle> || kSame<Slot, &WindowsCalls::FindClose>)
            (real.*Slot)(args...);
        // Set after any real close, so the close cannot overwrite the error the hook chose.
        SetLastError(failure);
        return Failure();
    }
};

// Gives each slot its own name as text, for example "CloseHandle", which the hook receives.
#define HOOKED_NAME(call) \
    template <>           \
    const char* Hooked<&WindowsCalls::call>::name = #call;
DOOR_WINDOWS_CALLS(HOOKED_NAME)
#undef HOOKED_NAME

}  // namespace

void HookWindowsCalls(CallHook with, DWORD error) {
    hook = with;
    number = 0;
    failure = error;
// Writes each wrapper into the live table that callers go through.
#define HOOK_SLOT(call) DoorWindowsCalls().call = Hooked<&WindowsCalls::call>::Call;
    DOOR_WINDOWS_CALLS(HOOK_SLOT)
#undef HOOK_SLOT
}

void UnhookWindowsCalls() {
    DoorWindowsCalls() = RealWindowsCalls();
    hook = nullptr;
}
