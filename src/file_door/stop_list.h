// The names of the files a run is making (its new file, a backup not yet
// numbered, its locks), for a stop to remove: a signal or console handler
// may not allocate or take a lock, so each name is held by pointer, in a
// fixed list, while the file exists. Removing a held name never loses a
// target: each is a name the run made beside it.
#pragma once

constexpr int kStopSlots = 8;

template <typename Char>
inline const Char* volatile stop_held[kStopSlots];
// For an old file kept aside for a backup, the target it was kept of and
// the backup's name: it is removed only while it is still that file, before
// the replace; after it, it is the backup asked for, and takes that name.
template <typename Char>
inline const Char* volatile stop_unless_replaced[kStopSlots];
template <typename Char>
inline const Char* volatile stop_backup[kStopSlots];

// Holds `name`, whole and kept valid by the caller until LetGo, in a free
// slot (with `target` for an old file kept aside); with none free it isn't
// held, and a stop leaves it for the next run to sweep.
template <typename Char>
void HoldForStop(const Char* name, const Char* target = nullptr, const Char* backup = nullptr) {
    for (int i = 0; i < kStopSlots; ++i)
        if (!stop_held<Char>[i]) {
            stop_unless_replaced<Char>[i] = target;
            stop_backup<Char>[i] = backup;
            stop_held<Char>[i] = name;
            return;
        }
}

template <typename Char>
void LetGo(const Char* name) {
    for (int i = 0; i < kStopSlots; ++i)
        if (stop_held<Char>[i] == name) stop_held<Char>[i] = nullptr;
}

// Each held name through `remove`, by a stop's handler: with the target an
// old file was kept aside of and its backup's name, or nulls.
template <typename Char>
void RemoveHeld(void (*remove)(const Char* name, const Char* target, const Char* backup)) {
    for (int i = 0; i < kStopSlots; ++i)
        if (const Char* name = stop_held<Char>[i]) remove(name, stop_unless_replaced<Char>[i], stop_backup<Char>[i]);
}
