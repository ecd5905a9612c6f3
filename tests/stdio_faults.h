// Faults in the C library's file writing, for the tests of the save path.
// The test binary is linked with
// --wrap=fwrite,--wrap=fflush,--wrap=fclose,--wrap=ferror,
// so every call passes through here and goes on to the real function unless
// a fault is armed. Each fault hits the next call only.
#pragma once

namespace stdio_faults {

// The next fwrite writes half its items and returns that count, as on a
// full disk.
void ShortenNextWrite();

// The next fflush reports EOF without flushing, as when the bytes don't fit;
// a close after it may still succeed, as some C runtimes' does.
void FailNextFlush();

// The next fclose closes the file and then reports EOF, as when the bytes it
// flushes don't fit.
void FailNextClose();

// The next ferror reports an error that the counts before it didn't show,
// as when a write the buffer took failed on its way out.
void FlagNextError();

// Disarms them all.
void Reset();

}  // namespace stdio_faults
