// Any bytes decode to keys of the PC's kinds and values, and every byte is taken.
#include <cstdint>
#include <cstdlib>

#include "console/input/key_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    console::MemoryByteSource source({data, size});
    console::KeyDecoder decoder(source);
    for (std::size_t keys = 0;; ++keys) {
        console::Key key = decoder.next();
        if (key.kind == console::Key::Kind::End)
            break;
        if (key.kind == console::Key::Kind::Character && key.code == 0)
            std::abort();  // 0 is the extended prefix
        if (keys > size)
            std::abort();  // every key takes at least one byte
    }
    if (source.position() != size)
        std::abort();
    return 0;
}
