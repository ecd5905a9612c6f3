// The one write policy of both programs and both systems: how a file is
// replaced, written once over a small set of primitives that each system
// provides (door_posix.cpp over PosixCalls, door_wide.cpp over the Win32
// calls), and walked again with primitives that make nothing for a dry run.
// No C++ library here: the editor links it.
//
// The steps, in order:
//  1. resolve the target (through a link, the file it leads to);
//  2. refuse a link that leads nowhere or in a loop, a folder, a read-only
//     file, and a file the caller says is not to be written (an input);
//  3. a device or a pipe is written into, as a shell's redirection does;
//  4. files that stopped runs left beside the target are removed where
//     their run is gone, and named; an old file a run kept aside for a
//     backup and was stopped before numbering, after its replace, takes the
//     number it was to have;
//  5. when asked to compare, a regular file that holds the bytes already is
//     left alone: unchanged;
//  6. a new file is created beside the target under a temporary name that
//     fits wherever the target's name fits, exclusively and open to its
//     owner alone;
//  7. the bytes are written, the target's mode and owner (on Windows its
//     attributes and times) given, and the file flushed and closed;
//  8. with a backup, the old file is linked (or copied and flushed) under a
//     second temporary name;
//  9. the new file takes the target's name in one rename;
// 10. the backup takes its number, TARGET.~N~, only now, so that no stop
//     leaves a numbered backup of a write that didn't happen;
// 11. the folder is synced, so that the new name survives a power cut.
// A failure at any step removes what the write made and leaves the target
// as it was; every temporary name is held for a stop's handler to remove
// while it exists.
#pragma once

#include <cstddef>

#include "stop_list.h"
#include "temporary_name.h"

enum class PolicyOutcome {
    kWritten,    // the target has the new bytes, and its name is synced
    kUnchanged,  // the target held these bytes already; nothing was made
    // Refused before anything was made.
    kLinkInALoop,
    kLinkToNowhere,
    kFolder,
    kReadOnly,
    kInput,  // the caller's own refusal
    // A call failed, the system's error says why; the target as it was and
    // nothing the write made left.
    kFailed,
    kBackupFailed,  // as kFailed, at the backup
    // The target has the new bytes, but the backup couldn't take its number:
    // the old contents are under `backup`, a temporary name.
    kBackupUnnumbered,
    // The target has the new bytes, but the folder couldn't be synced: a
    // power cut may yet bring the old file back.
    kNotSynced,
};

// What the sweep did with a file a stopped run left beside the target.
enum class LeftoverFate {
    kRemoved,   // its run is gone and its write never happened, or it was kept already
    kLeft,      // its run may still be going
    kNumbered,  // the old file of a write that happened, given its backup's number
};

enum class TargetKind {
    kMissing,
    kRegular,
    kFolder,
    kOther,  // a device or a pipe: written into, never replaced
};

// What the caller asks besides the bytes. The callbacks may be null.
template <typename Char>
struct PolicyRequest {
    const void* bytes;
    std::size_t size;
    bool compare;  // leave a regular file that holds the bytes alone
    bool backup;   // keep the old regular file as TARGET.~N~
    void* context;
    // Whether the resolved target may be written; false refuses it (kInput).
    bool (*may_write)(void* context, const Char* target);
    // A file a stopped run left and what became of it; `backup` the number
    // it took, for kNumbered.
    void (*leftover)(void* context, const Char* name, LeftoverFate fate, const Char* backup);
};

// What the write made, named for the caller's messages.
template <typename Char, std::size_t kNameSize>
struct PolicyNames {
    TargetKind kind;         // what was at the target, once resolved
    Char target[kNameSize];  // the file replaced, links resolved
    Char backup[kNameSize];  // the backup kept, or empty
};

template <typename Sys>
struct Sweeping {
    const typename Sys::Char* target;
    const PolicyRequest<typename Sys::Char>* request;
};

// What becomes of `name`, left by run `pid` beside the sweep's target: left
// while its run may be going; an old file kept `aside` for a backup numbered
// where the target is no longer that file (its write happened) and it has
// no number yet; else removed.
template <typename Sys>
void JudgeLeftover(void* context, const typename Sys::Char* name, unsigned long pid, bool aside) {
    using Char = typename Sys::Char;
    const Sweeping<Sys>& sweeping = *static_cast<const Sweeping<Sys>*>(context);
    const PolicyRequest<Char>& request = *sweeping.request;
    Char backup[Sys::kNameSize];
    backup[0] = 0;
    LeftoverFate fate = LeftoverFate::kLeft;
    if (!Sys::RunGone(pid)) {
        // Left as it is: its run may still be writing it.
    } else if (aside && !Sys::SameFile(name, sweeping.target) && !Sys::Numbered(name, sweeping.target, backup)) {
        if (Sys::Number(name, sweeping.target, backup, Sys::HighestBackup(sweeping.target, backup) + 1))
            fate = LeftoverFate::kNumbered;
    } else if (Sys::RemoveName(name)) {
        fate = LeftoverFate::kRemoved;
    }
    if (fate != LeftoverFate::kNumbered) backup[0] = 0;
    if (request.leftover) request.leftover(request.context, name, fate, backup);
}

// A file beside `target` under the first of its temporary names that
// nothing has: the new file, opened as `file`, or with `backup` (the name it
// is to take) the old file kept aside for it. Each name is held for a stop
// before it is made, so that no stop leaves it. False, with the system's
// error, when none can be made.
template <typename Sys>
bool MakeBeside(const typename Sys::Char* target, const typename Sys::Target& facts, const typename Sys::Char* backup,
                typename Sys::Char* name, typename Sys::File& file) {
    using Char = typename Sys::Char;
    const bool aside = backup != nullptr;
    for (int tried = 0; tried < kTemporaryNames; ++tried) {
        if (!Sys::NameBeside(target, tried, aside, name)) return false;
        HoldForStop<Char>(name, aside ? target : nullptr, backup);
        if (aside ? Sys::KeepAside(target, facts, name) : Sys::CreateTemporary(name, file)) return true;
        LetGo<Char>(name);
        if (!Sys::Taken()) return false;
    }
    return false;
}

// The policy, over system `Sys`, whose primitives say what they do in
// door_posix.cpp and door_wide.cpp. Returns the outcome; the system's
// error stays that of the call that failed.
template <typename Sys>
PolicyOutcome WriteByPolicy(const typename Sys::Char* path, const PolicyRequest<typename Sys::Char>& request,
                            PolicyNames<typename Sys::Char, Sys::kNameSize>& names) {
    using Char = typename Sys::Char;
    typename Sys::Target target;
    names.backup[0] = 0;
    names.kind = TargetKind::kMissing;
    if (!Sys::Resolve(path, target, names.target)) return Sys::ResolveRefusal();
    names.kind = target.kind;
    if (target.kind == TargetKind::kFolder) return PolicyOutcome::kFolder;
    if (target.read_only) return PolicyOutcome::kReadOnly;
    if (request.may_write && !request.may_write(request.context, names.target)) return PolicyOutcome::kInput;
    if (target.kind == TargetKind::kOther)
        return Sys::WriteInto(names.target, request.bytes, request.size) ? PolicyOutcome::kWritten
                                                                         : PolicyOutcome::kFailed;
    // Swept first: a run that finds its bytes there already still clears
    // what a stopped one left.
    Sweeping<Sys> sweeping = {names.target, &request};
    Sys::ForEachLeftover(names.target, &sweeping, JudgeLeftover<Sys>);
    const bool replaces = target.kind == TargetKind::kRegular;
    if (replaces && request.compare && Sys::HoldsBytes(names.target, target, request.bytes, request.size))
        return PolicyOutcome::kUnchanged;

    Char temp[Sys::kNameSize];
    typename Sys::File file;
    if (!MakeBeside<Sys>(names.target, target, nullptr, temp, file)) return PolicyOutcome::kFailed;
    const bool written =
        Sys::Write(file, request.bytes, request.size) && Sys::TakeAttributes(file, temp, target) && Sys::Flush(file);
    if (!Sys::Close(file, written)) {
        Sys::Remove(temp);
        LetGo<Char>(temp);
        return PolicyOutcome::kFailed;
    }

    const bool backs_up = replaces && request.backup;
    Char aside[Sys::kNameSize];
    unsigned long number = 0;
    if (backs_up && (!Sys::FirstNumber(names.target, names.backup, number) ||
                     !MakeBeside<Sys>(names.target, target, names.backup, aside, file))) {
        Sys::Remove(temp);
        LetGo<Char>(temp);
        return PolicyOutcome::kBackupFailed;
    }
    if (!Sys::Replace(temp, names.target, target)) {
        if (backs_up) Sys::Remove(aside);
        Sys::Remove(temp);
        if (backs_up) LetGo<Char>(aside);
        LetGo<Char>(temp);
        names.backup[0] = 0;
        return PolicyOutcome::kFailed;
    }
    LetGo<Char>(temp);
    PolicyOutcome outcome = PolicyOutcome::kWritten;
    if (backs_up) {
        // From here a stop leaves it, for the next write to number.
        LetGo<Char>(aside);
        if (!Sys::Number(aside, names.target, names.backup, number)) {
            Sys::CopyName(aside, names.backup);
            outcome = PolicyOutcome::kBackupUnnumbered;
        }
    }
    if (!Sys::SyncFolder(names.target) && outcome == PolicyOutcome::kWritten) return PolicyOutcome::kNotSynced;
    return outcome;
}

// The same steps for a dry run: whatever would make, write or remove a file
// only checks that it could, so that the dry run refuses what the write
// would, with the same error.
template <typename Sys>
struct DryRun : Sys {
    using File = typename Sys::File;
    using Char = typename Sys::Char;
    static void ForEachLeftover(const Char*, void*, void (*)(void*, const Char*, unsigned long, bool)) {}
    static bool CreateTemporary(const Char* temp, File& file) { return Sys::CouldCreate(temp, file); }
    static bool Write(File, const void*, std::size_t) { return true; }
    static bool TakeAttributes(File, const Char*, const typename Sys::Target&) { return true; }
    static bool Flush(File) { return true; }
    static bool Close(File, bool written) { return written; }
    static void Remove(const Char*) {}
    static bool WriteInto(const Char*, const void*, std::size_t) { return true; }
    static bool KeepAside(const Char*, const typename Sys::Target&, const Char*) { return true; }
    static bool Replace(const Char* temp, const Char* target, const typename Sys::Target& facts) {
        return Sys::CouldReplace(temp, target, facts);
    }
    static bool Number(const Char*, const Char*, Char*, unsigned long) { return true; }
    static bool SyncFolder(const Char*) { return true; }
};
