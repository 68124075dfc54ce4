// The routines of the shell `tutor`: the menu engine, the page display, starting programs and
// the three sections. The shell's state is `SelectedItem` alone, owned by the main routine and
// handed to every menu by reference: one highlighted item for all four menus.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "console/graph.h"
#include "shell/pages.h"
#include "shell/programs.h"

namespace shell {

// A menu's items, each of exactly 25 characters (the label centred in blanks), code page 866,
// drawn one a row; the last one leaves the menu.
using MenuItems = std::span<const std::string_view>;

extern const MenuItems MainMenuItems;
extern const MenuItems FromDecimalItems;
extern const MenuItems ToDecimalItems;
extern const MenuItems BinaryOctHexItems;

// The shell's texts for the graphics error codes past those the canvas knows, and any other
// code written as a signed number.
inline constexpr console::OwnErrorTexts::Text kGraphicsErrorCodeTexts[] = {
    {-18, "Invalid version"},
};
inline constexpr console::OwnErrorTexts kGraphicsErrorTexts{kGraphicsErrorCodeTexts, false};

// The left columns of the menus on screen.
inline constexpr int kMainMenuColumn = 25;
inline constexpr int kSectionMenuColumn = 35;

// 80 x 25 colour text, cleared, cursor shown at the top left, yellow on black.
void ResetScreen();

// Draws the menu over whatever is on screen from row 4 down (rows 4..10 for seven items) at
// `column`, the highlight on `SelectedItem` (on the last item when it is past the end), moves
// the highlight with the arrow keys and returns on Enter with the screen reset. Every key
// clicks.
void RunMenu(MenuItems items, int column, std::uint8_t& SelectedItem);

// Writes the page from the top of the screen, over the one before, and waits for one key.
void ShowPage(Page page);

// Starts the program of that name (one of kPrograms) from the folder `tutor` itself was started
// from (never the current folder, where anyone may have put a file of that name) and waits for it.
// A program that is not there is passed over; its exit code is not looked at. The screen is neither
// cleared nor redrawn.
void StartProgram(std::string_view name);

// The three sections: their pages, then their menu until its last item, which leaves
// `SelectedItem` on it (7).
void FromDecimalSection(std::uint8_t& SelectedItem);
void ToDecimalSection(std::uint8_t& SelectedItem);
void BinaryOctHexSection(std::uint8_t& SelectedItem);

}  // namespace shell
