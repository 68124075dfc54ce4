// The three sections: each shows its pages, then its menu, whose items start the tools of the
// section, `help` or `table`, show the pages again, or lead back to the main menu.
#include <array>
#include <span>

#include "shell/shell.h"

namespace shell {
namespace {

// What an item of a section menu does.
struct SectionAction {
    enum Kind : std::uint8_t { Start, ShowPagesAgain, BackToMainMenu };
    Kind kind;
    std::string_view program{};  // for Start
};

constexpr SectionAction start(std::string_view program) {
    return {SectionAction::Start, program};
}
constexpr SectionAction kPagesAgain{SectionAction::ShowPagesAgain};
constexpr SectionAction kLeave{SectionAction::BackToMainMenu};

struct Section {
    std::span<const Page> pages;
    const MenuItems& items;
    std::array<SectionAction, 7> actions;  // by item, 1 to 7
};

// Every section runs this one flow; the sections differ only in their tables.
void run_section(const Section& section, std::uint8_t& SelectedItem) {
    for (;;) {
        for (Page page : section.pages)
            ShowPage(page);
        SelectedItem = 1;
        for (;;) {
            RunMenu(section.items, kSectionMenuColumn, SelectedItem);
            const SectionAction& action =
                section.actions[static_cast<std::size_t>(SelectedItem - 1)];
            if (action.kind == SectionAction::BackToMainMenu)
                return;  // SelectedItem stays 7
            if (action.kind == SectionAction::ShowPagesAgain)
                break;
            // The menu comes back over whatever the program left, the same item highlighted.
            StartProgram(action.program);
        }
    }
}

}  // namespace

void FromDecimalSection(std::uint8_t& SelectedItem) {
    using namespace programs;
    const Section section{FromDecimalPages,
                          FromDecimalItems,
                          {start(kHelp), kPagesAgain, start(kTable), start(kDecBin), start(kDecOct),
                           start(kDecHex), kLeave}};
    run_section(section, SelectedItem);
}

void ToDecimalSection(std::uint8_t& SelectedItem) {
    using namespace programs;
    const Section section{std::span<const Page>(&ToDecimalPage, 1),
                          ToDecimalItems,
                          {start(kHelp), kPagesAgain, start(kTable), start(kBinDec), start(kOctDec),
                           start(kHexDec), kLeave}};
    run_section(section, SelectedItem);
}

// No item shows this section's page again: only entering the section anew does.
void BinaryOctHexSection(std::uint8_t& SelectedItem) {
    using namespace programs;
    const Section section{std::span<const Page>(&BinaryOctHexPage, 1),
                          BinaryOctHexItems,
                          {start(kHelp), start(kTable), start(kBinOct), start(kBinHex),
                           start(kOctBin), start(kHexBin), kLeave}};
    run_section(section, SelectedItem);
}

}  // namespace shell
