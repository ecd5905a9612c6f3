/*
 * Keeps, for one run, the identities of the files it read and of those it may write over anyway,
 * and builds the messages both halves give for leftovers, backups and failed writes. RememberInput
 * and MayWriteOver fill two lists; SparesInputs checks a write's path against them, and
 * ForgetInputs empties both between runs. The backup switch is a plain flag that KeepBackups sets.
 */
#include "door_inputs.h"

#include <vector>

#include "door.h"

namespace {

struct Input {
    FileIdentity identity;
    std::string path;
};

// A run reads a handful of files; each is looked for on every write.
std::vector<Input> inputs;
std::vector<FileIdentity> may_write_over;
bool backups = false;

}  // namespace

void RememberInput(const FileIdentity& identity, const std::string& path) { inputs.push_back({identity, path}); }

// Linear search where the first match wins. The pointer points into `inputs`, so a later
// RememberInput that grows the vector, or ForgetInputs, invalidates it.
const std::string* ReadBefore(const FileIdentity& identity) {
    for (const Input& input : inputs)
        if (input.identity == identity) return &input.path;
    return nullptr;
}

void MayWriteOver(const std::string& path) {
    // "-" is skipped before any lookup, so it never adds a permission.
    if (path == "-") return;
    FileIdentity identity;
    // A path with nothing there yet has no identity and adds nothing.
    if (IdentityOfPath(path, identity)) may_write_over.push_back(identity);
}

bool SparesInputs(const std::string& path, std::string& error) {
    FileIdentity identity;
    // A file not yet made can't be an input, so its write goes ahead.
    if (!IdentityOfPath(path, identity)) return true;
    // Permissions are checked first: a file named to MayWriteOver may be written even though the
    // run read it.
    for (const FileIdentity& allowed : may_write_over)
        if (allowed == identity) return true;
    for (const Input& input : inputs) {
        if (!(input.identity == identity)) continue;
        error = "cannot write " + path + ": it is the input " + input.path +
                ", which this command only reads (write to another file)";
        return false;
    }
    return true;
}

void ForgetInputs() {
    inputs.clear();
    may_write_over.clear();
}

void KeepBackups(bool keep) { backups = keep; }

bool KeepsBackups() { return backups; }

std::string LeftoverLine(const std::string& name, LeftoverFate fate, const std::string& backup) {
    switch (fate) {
    case LeftoverFate::kRemoved: return "removed " + name + ", left by a run that was stopped";
    case LeftoverFate::kNumbered:
        return "kept " + name + " as " + backup + ": the backup of a write a run made before it was stopped";
    case LeftoverFate::kLeft: break;
    }
    // kLeft, and any value no case names, ends here.
    return "left " + name + ": the run that made it may still be going";
}

std::string BackupShown(const std::string& path, bool through_link, const std::string& target,
                        const std::string& backup) {
    // For example, with target "/d/W.dat", backup "/d/W.dat.~2~" and path "W.dat", not through a
    // link, the result is "W.dat.~2~".
    if (through_link || backup.compare(0, target.size(), target) != 0) return backup;
    return path + backup.substr(target.size());
}

std::string WriteFailure(PolicyOutcome outcome, const std::string& path, const std::string& reason,
                         const std::string& backup, const std::string& dead_link, const std::string& refused) {
    const std::string cannot = "cannot write " + path + ": ";
    switch (outcome) {
    case PolicyOutcome::kWritten:
    // Neither outcome is a failure, so both give "".
    case PolicyOutcome::kUnchanged: break;
    case PolicyOutcome::kLinkInALoop: return cannot + "a symbolic link in a loop";
    case PolicyOutcome::kLinkToNowhere: return cannot + dead_link;
    case PolicyOutcome::kFolder: return cannot + kFolderWords;
    case PolicyOutcome::kReadOnly: return cannot + "the file is read-only";
    // `refused` is already the whole message that SparesInputs built, so no prefix is added.
    case PolicyOutcome::kInput: return refused;
    case PolicyOutcome::kFailed: return cannot + reason;
    case PolicyOutcome::kBackupFailed: return cannot + "the backup " + backup + " can't be made (" + reason + ")";
    case PolicyOutcome::kBackupUnnumbered:
        return path + " was written, but its backup couldn't be numbered (" + reason + "): the old contents are in " +
               backup;
    case PolicyOutcome::kNotSynced:
        return path + " was written, but its folder couldn't be synced to the disk (" + reason +
               "): a power cut may yet bring the old file back";
    }
    return "";
}
