// What the run read, for the check of each write against it, and whether
// its writes keep backups; shared by the door's halves only.
#pragma once

#include <string>

#include "file_identity.h"
#include "write_policy.h"

// The file read as `path`.
void RememberInput(const FileIdentity& identity, const std::string& path);

// The path the file was read as earlier in the run, or null.
const std::string* ReadBefore(const FileIdentity& identity);

// The system's identity of what `path` leads to; false when nothing is
// there. Each half of the door has its own.
bool IdentityOfPath(const std::string& path, FileIdentity& identity);

// Whether `path` may be written: false, with `error`, when it leads to a
// file the run read that MayWriteOver didn't name.
bool SparesInputs(const std::string& path, std::string& error);

// Forgets every input and permission, as at the start of a run.
void ForgetInputs();

// Whether KeepBackups turned backups on.
bool KeepsBackups();

// The line that names a file a stopped run left beside a target and what
// became of it (`backup` the number an old file took).
std::string LeftoverLine(const std::string& name, LeftoverFate fate, const std::string& backup);

// Each half's words for a folder where a file was asked for.
extern const char kFolderWords[];

// The backup `backup` of `target`, the file a write to `path` replaced, as
// the user names it: beside `path` where `path` names that file itself (so
// that "W.dat" kept "W.dat.~2~"), else, through a link, as the door named
// it.
std::string BackupShown(const std::string& path, bool through_link, const std::string& target,
                        const std::string& backup);

// The words of a write's `outcome` that wasn't done, for the write to
// `path`: `reason` the system's for the failed call, `backup` the backup's
// name, `dead_link` why a link leads nowhere, `refused` the refusal of an
// input. Both halves say them alike.
std::string WriteFailure(PolicyOutcome outcome, const std::string& path, const std::string& reason,
                         const std::string& backup, const std::string& dead_link, const std::string& refused);
