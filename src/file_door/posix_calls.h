// The system calls of the door's POSIX half, reached through one table so
// that a test can make any of them fail as a full disk or a lost device
// would; the real calls otherwise.
#pragma once

#include <sys/types.h>

struct PosixCalls {
    int (*open)(const char* path, int flags, mode_t mode);
    ssize_t (*read)(int fd, void* buffer, size_t size);
    ssize_t (*write)(int fd, const void* bytes, size_t size);
    int (*fchown)(int fd, uid_t owner, gid_t group);
    int (*fchmod)(int fd, mode_t mode);
    int (*fsync)(int fd);
    int (*close)(int fd);
    int (*rename)(const char* from, const char* to);
    int (*link)(const char* from, const char* to);
    int (*unlink)(const char* path);
    int (*futimens)(int fd, const struct timespec times[2]);
    int (*flock)(int fd, int operation);
};

PosixCalls& DoorPosixCalls();

// The real calls, for a test to put back.
PosixCalls RealPosixCalls();
