/*
 * Turns binary into hexadecimal by groups of four, using kBinHex.
 */
#include "binary_grouping/profile.h"

int main() {
    return binary_grouping::run(binary_grouping::kBinHex);
}
