// A fault in the last step of a save, putting the written file in the
// target's place. The test binary is linked with
// --wrap=ReplaceFileA,--wrap=MoveFileExA (the headless calls have C linkage),
// so both pass through here and go on to the real call unless the fault is
// armed.
#pragma once

namespace replace_faults {

// The next ReplaceFileA or MoveFileExA does nothing and fails with
// ERROR_ACCESS_DENIED, as when another program holds the target open.
void FailNextReplace();

void Reset();

}  // namespace replace_faults
