// Base64 (RFC 4648, with padding), in which the picture protocols carry a PNG.
#pragma once

#include <string>
#include <string_view>

namespace console::pictures {

void append_base64(std::string& out, std::string_view bytes);

}  // namespace console::pictures
