// The names of the files a run is making (its new file, a backup not yet
// numbered, its locks), for a stop to remove: a signal or console handler
// may not allocate or take a lock, so each name is held by pointer, in a
// fixed list, while the file exists. Removing a held name never loses a
// target: each is a name the run made beside it.
#pragma once

constexpr int kStopSlots = 8;

template <typename Char>
inline const Char* volatile stop_held[kStopSlots];

// Holds `name` (kept valid by the caller until LetGo) in a free slot; with
// none free it isn't held, and a stop leaves it for the next run to sweep.
template <typename Char>
void HoldForStop(const Char* name) {
    for (int i = 0; i < kStopSlots; ++i)
        if (!stop_held<Char>[i]) {
            stop_held<Char>[i] = name;
            return;
        }
}

template <typename Char>
void LetGo(const Char* name) {
    for (int i = 0; i < kStopSlots; ++i)
        if (stop_held<Char>[i] == name) stop_held<Char>[i] = nullptr;
}

// Each held name through `remove`, by a stop's handler.
template <typename Char>
void RemoveHeld(void (*remove)(const Char* name)) {
    for (int i = 0; i < kStopSlots; ++i)
        if (const Char* name = stop_held<Char>[i]) remove(name);
}
