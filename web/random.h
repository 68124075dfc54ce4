// Random tokens from the kernel's pool: the page's style nonces and the sessions' secrets.
#pragma once

#include <cstddef>
#include <string>

namespace web {

// `bytes` random bytes in base64: with `url`, in base64url without padding (a session's
// secret), else in the standard alphabet with its padding (a nonce).
std::string random_base64(std::size_t bytes, bool url);

}  // namespace web
