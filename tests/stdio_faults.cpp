/*
 * Each wrapped stdio call checks its own one-shot flag, clears it on use and bends just that one
 * result; the flags are independent, so several can be armed for one save, and Reset clears them
 * between tests.
 */
#include "stdio_faults.h"

#include <cstdio>

namespace {
bool shorten_write = false;
bool fail_flush = false;
bool fail_close = false;
bool flag_error = false;
}  // namespace

extern "C" {
std::size_t __real_fwrite(const void* data, std::size_t size, std::size_t count, std::FILE* file);
int __real_fflush(std::FILE* file);
int __real_fclose(std::FILE* file);
int __real_ferror(std::FILE* file);

std::size_t __wrap_fwrite(const void* data, std::size_t size, std::size_t count, std::FILE* file) {
    if (shorten_write) {
        shorten_write = false;
        // Integer halving: a count of 7 becomes 3 and a count of 1 becomes 0, and the real
        // fwrite's smaller count is what the caller sees.
        count /= 2;
    }
    return __real_fwrite(data, size, count, file);
}

int __wrap_fflush(std::FILE* file) {
    if (!fail_flush) return __real_fflush(file);
    fail_flush = false;
    return EOF;
}

int __wrap_fclose(std::FILE* file) {
    // The real close runs before the flag is checked, so the stream is closed even when EOF is
    // reported.
    int closed = __real_fclose(file);
    if (!fail_close) return closed;
    fail_close = false;
    return EOF;
}

int __wrap_ferror(std::FILE* file) {
    if (!flag_error) return __real_ferror(file);
    flag_error = false;
    return 1;
}
}

namespace stdio_faults {
void ShortenNextWrite() { shorten_write = true; }
void FailNextFlush() { fail_flush = true; }
void FailNextClose() { fail_close = true; }
void FlagNextError() { flag_error = true; }
void Reset() { shorten_write = fail_flush = fail_close = flag_error = false; }
}  // namespace stdio_faults
