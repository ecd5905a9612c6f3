// The last step of a safe write, shared by the editor's Save and
// weapons-dat's Windows writes: the new contents, written whole to a file
// of their own beside the target, take the target's place.
#pragma once

// Puts `written` (a finished file beside the target) in `target`'s place.
enum class ReplaceOutcome {
    // target now has the new contents
    kReplaced,
    // failed before the target was touched; `written` removed
    kTargetUntouched,
    // the target is gone or left as it was, and `written` still holds the
    // new contents: name it to the user
    kWrittenKept,
};
// On failure GetLastError() says why.
ReplaceOutcome ReplaceWithWritten(const wchar_t* target, const wchar_t* written);
