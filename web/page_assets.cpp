/*
 * Reads the page's files into memory from a fixed table, then finds them by request target.
 * Loading succeeds as a whole or reports the first file it cannot open. A target is only compared
 * with the loaded ones and never turned into a path, so a request cannot name another file. The
 * Content-Security-Policy text is built here too.
 */
#include "web/page_assets.h"

#include <array>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>

#include "web/random.h"

namespace web {

namespace {

struct AssetFile {
    std::string_view target;
    std::string_view file;
    std::string_view content_type;
    bool teacher = false;  // of the teacher's page
};

// The size is written out, so a new file needs it raised as well as a row.
constexpr std::array<AssetFile, 13> kTable = {{
    {"/", "index.html", "text/html; charset=utf-8"},
    {"/page.js", "page.js", "text/javascript; charset=utf-8"},
    {"/page.css", "page.css", "text/css; charset=utf-8"},
    {"/link.js", "link.js", "text/javascript; charset=utf-8"},
    {"/notice.css", "notice.css", "text/css; charset=utf-8"},
    {"/xterm.mjs", "xterm.mjs", "text/javascript; charset=utf-8"},
    {"/xterm.css", "xterm.css", "text/css; charset=utf-8"},
    {"/addon-image.mjs", "addon-image.mjs", "text/javascript; charset=utf-8"},
    {"/unifont.otf", "unifont.otf", "font/otf"},
    {"/favicon.svg", "favicon.svg", "image/svg+xml"},
    {kTeacherTarget, "teacher.html", "text/html; charset=utf-8", true},
    {"/teacher.js", "teacher.js", "text/javascript; charset=utf-8", true},
    {"/teacher.css", "teacher.css", "text/css; charset=utf-8", true},
}};

}  // namespace

std::optional<PageAssets> PageAssets::load(const std::string& folder, bool with_teacher,
                                           std::string& error) {
    PageAssets assets;
    for (const AssetFile& entry : kTable) {
        // Without a teacher's code these files may be absent, and find() does not know their
        // targets.
        if (entry.teacher && !with_teacher)
            continue;
        std::string path = folder + "/" + std::string(entry.file);
        std::ifstream file(path, std::ios::binary);
        if (!file) {
            error = "the page's file " + path + " is missing";
            return std::nullopt;
        }
        PageAsset asset;
        asset.target = std::string(entry.target);
        asset.content_type = std::string(entry.content_type);
        asset.body.assign(std::istreambuf_iterator<char>(file), {});
        // Searched once at loading, so the answer is ready when the file is served.
        asset.has_nonce = asset.body.find(kNonceMark) != std::string::npos;
        std::ostringstream tag;
        // HTTP wants the quotes as part of the tag. It comes from the content as loaded, so an
        // edited file gets a new one at the next load.
        tag << '"' << std::hex << std::hash<std::string>{}(asset.body) << '"';
        asset.etag = tag.str();
        assets.assets_.push_back(std::move(asset));
    }
    return assets;
}

const PageAsset* PageAssets::find(std::string_view target) const {
    // Drops the query: "/page.js?v=2" is looked up as "/page.js". Without a "?" find gives npos
    // and the whole target stays.
    target = target.substr(0, target.find('?'));
    for (const PageAsset& asset : assets_) {
        if (asset.target == target)
            return &asset;
    }
    return nullptr;
}

std::string content_security_policy(std::string_view style_nonce) {
    // 'wasm-unsafe-eval' lets scripts compile WebAssembly without allowing eval. style-src stands
    // last because the nonce is appended to it below.
    std::string policy =
        "default-src 'none'; script-src 'self' 'wasm-unsafe-eval'; connect-src 'self'; "
        "font-src 'self'; img-src 'self'; style-src 'self'";
    if (!style_nonce.empty()) {
        policy += " 'nonce-";
        policy += style_nonce;
        policy += '\'';
    }
    // The semicolon closes style-src, so this has to follow the nonce.
    policy += "; base-uri 'none'; form-action 'none'; frame-ancestors 'none'";
    return policy;
}

std::string make_nonce() {
    return random_base64(16, false);
}

}  // namespace web
