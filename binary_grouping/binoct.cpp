/*
 * Runs the grouping dialogue with kBinOct; its result becomes the exit code.
 */
#include "binary_grouping/tools.h"

int main() {
    return binary_grouping::Run(binary_grouping::kBinOct);
}
