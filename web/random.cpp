/*
 * Draws random bytes from the kernel and encodes them in base64, three bytes to four characters.
 * With `url` the last two digits of the alphabet change and the padding is left out.
 */
#include "web/random.h"

#include <sys/random.h>

#include <cerrno>
#include <random>
#include <vector>

namespace web {

namespace {

void fill_random(std::vector<unsigned char>& bytes) {
    std::size_t got = 0;
    // `getrandom` may return fewer bytes than asked or be interrupted by a signal, so the loop
    // goes on from `got` until the buffer is full.
    while (got < bytes.size()) {
        ssize_t n = getrandom(bytes.data() + got, bytes.size() - got, 0);
        if (n > 0) {
            got += static_cast<std::size_t>(n);
        } else if (errno != EINTR) {
            std::random_device device;  // the kernel's pool by another way
            for (; got < bytes.size(); ++got)
                bytes[got] = static_cast<unsigned char>(device());
        }
    }
}

}  // namespace

std::string random_base64(std::size_t bytes, bool url) {
    std::vector<unsigned char> random(bytes);
    fill_random(random);
    const char* digits = url ? "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"
                             : "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < bytes; i += 3) {
        // Missing bytes of the last group count as zero bits. The two bytes 4D 61 give "TWE=", or
        // "TWE" with `url`.
        unsigned v = unsigned(random[i]) << 16;
        if (i + 1 < bytes)
            v |= unsigned(random[i + 1]) << 8;
        if (i + 2 < bytes)
            v |= random[i + 2];
        out += digits[v >> 18];
        out += digits[(v >> 12) & 63];
        if (i + 1 < bytes)
            out += digits[(v >> 6) & 63];
        else if (!url)
            out += '=';
        if (i + 2 < bytes)
            out += digits[v & 63];
        else if (!url)
            out += '=';
    }
    return out;
}

}  // namespace web
