// Every text the file routine shows or hands to its dialogs.
#pragma once

// File dialogs, which are the Unicode ones so that any name reaches the
// file: display text and pattern pairs, ending in an empty pair.
#define TEXT_FILE_FILTER L"Weapons.dat\0Weapons.dat\0All Files (*.*)\0*.*\0"
#define TEXT_DEFAULT_FILE L"Weapons.dat"
#define TEXT_DEFAULT_EXT L"dat"

// Errors.
#define TEXT_ERROR_CAPTION "Error"
#define TEXT_LOAD_FAILED "Load of file failed."
#define TEXT_INVALID_FILE "Invalid file!"
#define TEXT_SAVE_FAILED "Save file failed."
// Save's failure, then on a line of its own why, where the system said.
#define TEXT_SAVE_FAILED_BECAUSE "%s\n%s"
#define TEXT_SAVE_READ_ONLY "The file is read-only."
#define TEXT_SAVE_FOLDER_CLOSED "The folder can't be written to."
#define TEXT_SAVE_IN_USE "Another program is using the file. Close it and save again."
#define TEXT_SAVE_DISK_FULL "The disk is full."
