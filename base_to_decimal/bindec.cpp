/*
 * Turns typed binary numbers into decimal, 101.1 giving 5.5000000000E+00, until the learner
 * answers n.
 */
#include "base_to_decimal/profile.h"

int main() {
    return base_to_decimal::run(base_to_decimal::kBinDec);
}
