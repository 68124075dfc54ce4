// What a key answers to the tools' y/n questions. With the Russian layout on, the y and n keys
// give н and т: those answer as y and n do, so that a learner who has just typed Russian is not
// left with a question that only repeats itself. Capital letters, Latin or Cyrillic, answer
// nothing, as before.
#pragma once

#include "console/console.h"

namespace tools {

// 'y' or 'n' for a key that answers a y/n question, the key itself for any other.
template <typename Key>
constexpr Key yes_no_answer(Key key) {
    using namespace console::literals;
    if (key == static_cast<unsigned char>("н"_cp866[0]))
        return 'y';
    if (key == static_cast<unsigned char>("т"_cp866[0]))
        return 'n';
    return key;
}

}  // namespace tools
