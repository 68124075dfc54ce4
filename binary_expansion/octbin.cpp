/*
 * Expands octal digits into groups of three bits, using kOctBin.
 */
#include "binary_expansion/profile.h"

int main() {
    return binary_expansion::run(binary_expansion::kOctBin);
}
