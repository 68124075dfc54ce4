// The bare program the start-up figures are measured against: a one-line hello world in C++,
// built with the package's own flags.
#include <iostream>

int main() {
    std::cout << "hello\n";
}
