// Every text the file routine shows or hands to its dialogs.
#pragma once

// File dialogs: display text and pattern pairs, ending in an empty pair.
#define TEXT_FILE_FILTER "Weapons.dat\0Weapons.dat\0All Files (*.*)\0*.*\0"
#define TEXT_DEFAULT_FILE "Weapons.dat"
#define TEXT_DEFAULT_EXT "dat"
// The new file a save writes beside its target starts with this.
#define TEXT_TEMP_PREFIX "wdt"

// Errors.
#define TEXT_ERROR_CAPTION "Error"
#define TEXT_LOAD_FAILED "Load of file failed."
#define TEXT_INVALID_FILE "Invalid file!"
#define TEXT_SAVE_FAILED "Save file failed."
