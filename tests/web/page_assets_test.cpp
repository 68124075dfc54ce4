// The page's fixed table: only its own targets are served, whatever a request names, and
// every policy keeps the page to the server's own assets.
#include "web/page_assets.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "web/protocol.h"
#include "web/random.h"

namespace {

using namespace web;

// Each test gets its own folder with a file for every asset, the teacher's included; the process
// id in its name keeps test programs running at the same time apart.
class PageAssetsTest : public testing::Test {
  protected:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() /
                  ("tutor-web-assets-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
        // Each file's content is its own name, so a body tells which file was served. The unnamed
        // stream closes at the end of its statement, so the text is written out before load reads
        // it.
        for (const char* name : {"index.html", "page.js", "page.css", "link.js", "notice.css",
                                 "xterm.mjs", "xterm.css", "addon-image.mjs", "unifont.otf",
                                 "favicon.svg", "teacher.html", "teacher.js", "teacher.css"})
            std::ofstream(folder_ / name) << name;
        // Opening the file again empties it: the page needs the nonce mark in its text for
        // has_nonce to be set.
        std::ofstream(folder_ / "index.html") << "<meta content=\"" << kNonceMark << "\">";
        // In the folder but not in the table: being there must not be enough to be served.
        std::ofstream(folder_ / "secret.txt") << "not served";
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::filesystem::path folder_;
};

TEST_F(PageAssetsTest, ServesItsTableOnly) {
    std::string error;
    auto assets = PageAssets::load(folder_.string(), false, error);
    ASSERT_TRUE(assets) << error;
    // The query plays no part in the lookup, so this finds the page at the bare slash.
    const PageAsset* page = assets->find("/?from=bookmark");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->content_type, "text/html; charset=utf-8");
    EXPECT_TRUE(page->has_nonce);
    ASSERT_NE(assets->find("/page.js"), nullptr);
    EXPECT_EQ(assets->find("/page.js")->body, "page.js");
    EXPECT_FALSE(assets->find("/page.js")->has_nonce);
    // Targets are matched exactly, with no dot segments resolved, slashes merged or case folded.
    // The teacher's files are in the folder, but load was told false, so their targets are missing
    // as well.
    for (const char* target :
         {"/secret.txt", "/index.html", "/../secret.txt", "/./page.js", "//page.js", "/PAGE.JS",
          "/page.js/", "page.js", "/session", "", "/teacher", "/teacher.js", "/class"})
        EXPECT_EQ(assets->find(target), nullptr) << target;
}

TEST_F(PageAssetsTest, TheTeachersPageOnlyWhenThereIsOne) {
    std::string error;
    auto assets = PageAssets::load(folder_.string(), true, error);
    ASSERT_TRUE(assets) << error;
    for (const char* target : {"/teacher", "/teacher?x", "/teacher.js", "/teacher.css", "/"})
        EXPECT_NE(assets->find(target), nullptr) << target;
    for (const char* target : {"/teacher/", "/teacher.html", "/class"})
        EXPECT_EQ(assets->find(target), nullptr) << target;
    // One file gone makes the whole load fail when the teacher's page is wanted; the same folder
    // still loads without that page.
    std::filesystem::remove(folder_ / "teacher.js");
    EXPECT_FALSE(PageAssets::load(folder_.string(), true, error));
    EXPECT_NE(error.find("teacher.js"), std::string::npos);
    EXPECT_TRUE(PageAssets::load(folder_.string(), false, error));
}

TEST_F(PageAssetsTest, AMissingFileIsNamed) {
    std::filesystem::remove(folder_ / "xterm.mjs");
    std::string error;
    EXPECT_FALSE(PageAssets::load(folder_.string(), false, error));
    EXPECT_NE(error.find("xterm.mjs"), std::string::npos);
}

TEST(ContentSecurityPolicy, OwnAssetsAndWebSocketOnly) {
    std::string policy = content_security_policy("abc");
    // A semicolon in a part pins the end of its directive, so a source added there fails the
    // search as well as one removed.
    for (const char* part :
         {"default-src 'none'", "script-src 'self' 'wasm-unsafe-eval';", "connect-src 'self';",
          "style-src 'self' 'nonce-abc';", "frame-ancestors 'none'"})
        EXPECT_NE(policy.find(part), std::string::npos) << part;
    EXPECT_EQ(policy.find("unsafe-inline"), std::string::npos);
    EXPECT_EQ(content_security_policy().find("nonce"), std::string::npos);
}

TEST(Nonce, FreshEachTime) {
    std::string first = make_nonce();
    EXPECT_EQ(first.size(), 24u);
    EXPECT_NE(first, make_nonce());
}

// Generator and decoder are checked against each other: the length and the letters random_base64
// gives for kSecretBytes must be what a resume message accepts.
TEST(SessionSecret, FreshAndWhatAResumeCarries) {
    std::string secret = random_base64(kSecretBytes, true);
    EXPECT_EQ(secret.size(), kSecretLength);
    EXPECT_NE(secret, random_base64(kSecretBytes, true));
    EXPECT_TRUE(std::holds_alternative<Resume>(
        decode_client_message(false, "resume 1 " + secret + " 80 30 0 0")));
}

}  // namespace
