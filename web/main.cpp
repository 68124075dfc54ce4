// tutor-web: serves the number-systems tutor to a class as a web page, each browser tab a
// learner's own run of tutor in a terminal on the page.
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <boost/asio/io_context.hpp>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "web/access.h"
#include "web/options.h"
#include "web/page_assets.h"
#include "web/server.h"

namespace {

int fail(const std::string& message) {
    std::fprintf(stderr, "tutor-web: %s\n", message.c_str());
    return 1;
}

int serve(int argc, char** argv) {
    std::vector<std::string_view> arguments(argv + 1, argv + argc);
    web::ParsedOptions parsed = web::parse_options(arguments);
    if (!parsed.options) {
        std::fputs(parsed.message.c_str(), parsed.help ? stdout : stderr);
        return parsed.help ? 0 : 2;
    }

    // tutor and the page are beside this program, never looked for anywhere else.
    std::error_code ec;
    std::filesystem::path here = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path();
    if (ec)
        return fail("cannot tell where this program is: " + ec.message());
    web::ServerSettings settings;
    settings.options = *parsed.options;
    settings.tutor_path = (here / "tutor").string();
    if (access(settings.tutor_path.c_str(), X_OK) != 0)
        return fail(settings.tutor_path + " is missing: tutor-web serves the tutor beside it");
    std::string error;
    auto assets = web::PageAssets::load((here / web::kPageFolder).string(), error);
    if (!assets)
        return fail(error);
    settings.assets = std::move(*assets);
    if (!settings.options.access_code_file.empty()) {
        settings.access_code = web::read_access_code(settings.options.access_code_file, error);
        if (!settings.access_code)
            return fail(error);
    }

    signal(SIGPIPE, SIG_IGN);
    // Processes a session leaves behind come back to this server, which ends them.
    prctl(PR_SET_CHILD_SUBREAPER, 1);

    boost::asio::io_context io;
    web::Server server(io, std::move(settings));
    if (!server.listen(error))
        return fail(error);
    auto endpoint = server.local_endpoint();
    std::string host = endpoint.address().is_v6() ? "[" + endpoint.address().to_string() + "]"
                                                  : endpoint.address().to_string();
    std::printf("tutor-web: listening on http://%s:%u/\n", host.c_str(), endpoint.port());
    std::fflush(stdout);
    server.start();
    io.run();
    std::fputs("tutor-web: stopped\n", stderr);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return serve(argc, argv);
    } catch (const std::exception& error) {
        return fail(error.what());
    }
}
