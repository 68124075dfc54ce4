/*
 * Runs the expansion dialogue with kHexBin; its result becomes the exit code.
 */
#include "binary_expansion/tools.h"

int main() {
    return binary_expansion::Run(binary_expansion::kHexBin);
}
