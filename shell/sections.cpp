// The three sections: each shows its pages, then its menu, whose items start the tools of the
// section, `help` or `table`, show the pages again, or lead back to the main menu.
#include <cstdlib>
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

// Starts a program of the package: any other name does not compile.
consteval SectionAction start(std::string_view name) {
    return {SectionAction::Start, program(name)};
}
constexpr SectionAction kPagesAgain{SectionAction::ShowPagesAgain};
constexpr SectionAction kLeave{SectionAction::BackToMainMenu};

struct Section {
    std::span<const Page> pages;
    MenuItems items;
    std::span<const SectionAction> actions;  // by item, from 1
};

// Every section runs this one flow; the sections differ only in their tables.
void run_section(const Section& section, std::uint8_t& SelectedItem) {
    if (section.actions.size() != section.items.size())
        std::abort();  // a table out of step with its menu: every test of the section ends here
    for (;;) {
        for (Page page : section.pages)
            ShowPage(page);
        SelectedItem = 1;
        for (;;) {
            RunMenu(section.items, kSectionMenuColumn, SelectedItem);
            const SectionAction& action =
                section.actions[static_cast<std::size_t>(SelectedItem - 1)];
            if (action.kind == SectionAction::BackToMainMenu)
                return;  // SelectedItem stays on the last item
            if (action.kind == SectionAction::ShowPagesAgain)
                break;
            // The menu comes back over whatever the program left, the same item highlighted.
            StartProgram(action.program);
        }
    }
}

}  // namespace

void FromDecimalSection(std::uint8_t& SelectedItem) {
    static constexpr SectionAction kActions[] = {start("help"),   kPagesAgain,     start("table"),
                                                 start("decbin"), start("decoct"), start("dechex"),
                                                 kLeave};
    run_section({FromDecimalPages, FromDecimalItems, kActions}, SelectedItem);
}

void ToDecimalSection(std::uint8_t& SelectedItem) {
    static constexpr SectionAction kActions[] = {start("help"),   kPagesAgain,     start("table"),
                                                 start("bindec"), start("octdec"), start("hexdec"),
                                                 kLeave};
    run_section({std::span<const Page>(&ToDecimalPage, 1), ToDecimalItems, kActions}, SelectedItem);
}

// No item shows this section's page again: only entering the section anew does.
void BinaryOctHexSection(std::uint8_t& SelectedItem) {
    static constexpr SectionAction kActions[] = {start("help"),   start("table"),  start("binoct"),
                                                 start("binhex"), start("octbin"), start("hexbin"),
                                                 kLeave};
    run_section({std::span<const Page>(&BinaryOctHexPage, 1), BinaryOctHexItems, kActions},
                SelectedItem);
}

}  // namespace shell
