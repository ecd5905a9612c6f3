// Every text the editor shows, in one place.
#pragma once

// Main window.
#define TEXT_CLASS_NAME "WeaponsDat"
#define TEXT_WINDOW_TITLE "Vantrell - Weapons.dat - Editor"

// Menus.
#define TEXT_MENU_FILE "&File"
#define TEXT_MENU_OPEN "&Open"
#define TEXT_MENU_SAVE "&Save"
#define TEXT_MENU_EXIT "E&xit"
#define TEXT_MENU_HELP "&Help"
#define TEXT_MENU_ABBREVIATIONS "A&bbreviations"
#define TEXT_MENU_ABOUT "&About"

// Help boxes.
#define TEXT_ABOUT_CAPTION "About..."
#define TEXT_ABOUT \
    "Vantrell - Weapons.dat - Editor\n\nEdits the weapon table of the game Vantrell.\n\nBy the DatEditor developers"
#define TEXT_ABBREVIATIONS_CAPTION "Abbreviations"
#define TEXT_ABBREVIATIONS "Rng\tRange\nDmg\tDamage\nAmo\tAmmunition\nOvht\tOverheat"

// File dialogs: display text and pattern pairs, ending in an empty pair.
#define TEXT_FILE_FILTER "Weapons.dat\0Weapons.dat\0All Files (*.*)\0*.*\0"
#define TEXT_DEFAULT_FILE "Weapons.dat"
#define TEXT_DEFAULT_EXT "dat"

// Errors.
#define TEXT_ERROR_CAPTION "Error"
#define TEXT_LOAD_FAILED "Load of file failed."
#define TEXT_INVALID_FILE "Invalid file!"
#define TEXT_SAVE_FAILED "Save file failed."
