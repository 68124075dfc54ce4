// The page and its assets: a fixed table of what the server serves, read once at start from
// the folder beside the program. No part of a request's target ever reaches the file system.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace web {

// The folder of the page's files beside the program.
inline constexpr std::string_view kPageFolder = "tutor-web-page";
// Where the page's WebSocket is served, and the teacher's page and its WebSocket (these under
// the base path, as every target here).
inline constexpr std::string_view kSessionTarget = "/session";
inline constexpr std::string_view kTeacherTarget = "/teacher";
inline constexpr std::string_view kClassTarget = "/class";
// Stands in the page for the nonce of its styles, replaced in every response.
inline constexpr std::string_view kNonceMark = "@STYLE_NONCE@";

struct PageAsset {
    std::string target;  // "/", "/page.js", ...
    std::string content_type;
    std::string body;
    std::string etag;
    bool has_nonce = false;  // the body holds kNonceMark
};

class PageAssets {
  public:
    // Reads every file of the table from `folder`, those of the teacher's page only `with_teacher`
    // (without, it is not there at all); nothing when one is missing, with `error` naming it.
    static std::optional<PageAssets> load(const std::string& folder, bool with_teacher,
                                          std::string& error);

    // The asset for a request's target (its query ignored); null for anything else.
    const PageAsset* find(std::string_view target) const;

  private:
    std::vector<PageAsset> assets_;
};

// The Content-Security-Policy of every response: the server's own assets and WebSocket only;
// the image addon decodes pictures in WebAssembly; the terminal's own style elements carry
// `style_nonce` (none outside the page).
std::string content_security_policy(std::string_view style_nonce = {});

inline constexpr std::string_view kPolicyHeader = "Content-Security-Policy";

// A fresh random nonce for one response, in base64.
std::string make_nonce();

}  // namespace web
