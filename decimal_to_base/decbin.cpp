/*
 * Runs the shared conversion loop with the base-2 profile, returning its exit code.
 */
#include "decimal_to_base/profile.h"

int main() {
    return decimal_to_base::run(decimal_to_base::kBinary);
}
