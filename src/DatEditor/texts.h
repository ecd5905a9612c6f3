// Every text the editor shows but those of the file routine, which has
// its own (file_texts.h).
#pragma once

// Main window.
#define TEXT_CLASS_NAME "WeaponsDat"
#define TEXT_WINDOW_TITLE "Vantrell - Weapons.dat - Editor"
// When the window or any part of it can't be created, in a box of no window.
#define TEXT_NOT_CREATED_CAPTION "Error"
#define TEXT_NOT_CREATED "The window could not be created."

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

// Save's refusal of a number cell: row, weapon name, column, the cell's
// text, the lowest and highest value the file holds there; the second when
// the text holds a tab.
#define TEXT_VALUE_NOT_HELD "row %d \"%s\": %s: \"%s\" is not a whole number from %d to %d."
#define TEXT_VALUE_HOLDS_TAB "row %d \"%s\": %s: \"%s\" holds a tab, and is not a whole number from %d to %d."
// Save's refusals of a name cell: row, weapon name, its length in bytes
// and the most the file holds; row and the first character the code page
// lacks.
#define TEXT_NAME_NOT_HELD \
    "row %d \"%s\": name: %d bytes in this system's code page are more than the %d the file holds."
#define TEXT_NAME_NOT_IN_CODE_PAGE "row %d: name: U+%04X is not in this system's code page."
