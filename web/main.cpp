// tutor-web: serves the number-systems tutor to a class as a web page, each browser tab a
// learner's own run of tutor in a terminal on the page.
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <boost/asio/io_context.hpp>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "web/access.h"
#include "web/machine.h"
#include "web/options.h"
#include "web/page_assets.h"
#include "web/server.h"

namespace {

int fail(const std::string& message) {
    std::fprintf(stderr, "tutor-web: %s\n", message.c_str());
    return 1;
}

// Every connection is a descriptor: as many as the system lets this process have.
void raise_open_files_limit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

// Where learners open the page: on every address of the machine, its name and its addresses
// on the network, not the address listened on; and where the teacher opens theirs.
void print_addresses(const web::Options& options, unsigned port, bool teacher) {
    std::string suffix = (port == 80 ? "" : ":" + std::to_string(port)) + options.base_path;
    std::string first;
    if (!web::is_wildcard(options.address)) {
        const std::string& address = options.address;
        std::string host = address.find(':') != std::string::npos ? "[" + address + "]" : address;
        first = "http://" + host + suffix;
        std::printf("tutor-web: listening on %s\n", first.c_str());
    } else {
        std::printf(
            "tutor-web: listening on port %u of every address of this machine; "
            "learners open:\n",
            port);
        for (const std::string& host : web::learner_hosts(options.address)) {
            std::printf("  http://%s%s\n", host.c_str(), suffix.c_str());
            if (first.empty())
                first = "http://" + host + suffix;
        }
    }
    if (teacher && !first.empty())
        std::printf("tutor-web: the teacher's page: %s%s\n", first.c_str(),
                    std::string(web::kTeacherTarget.substr(1)).c_str());
    std::fflush(stdout);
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
    for (auto [file, code] :
         {std::pair{&settings.options.access_code_file, &settings.access_code},
          std::pair{&settings.options.teacher_code_file, &settings.teacher_code}}) {
        if (file->empty())
            continue;
        *code = web::read_access_code(*file, error);
        if (!*code)
            return fail(error);
    }
    if (settings.access_code && settings.access_code == settings.teacher_code)
        return fail("the teacher's code is the class's: learners could open the teacher's page");
    auto assets = web::PageAssets::load((here / web::kPageFolder).string(),
                                        settings.teacher_code.has_value(), error);
    if (!assets)
        return fail(error);
    settings.assets = std::move(*assets);

    raise_open_files_limit();
    signal(SIGPIPE, SIG_IGN);
    // Processes a session leaves behind come back to this server, which ends them.
    prctl(PR_SET_CHILD_SUBREAPER, 1);

    boost::asio::io_context io;
    web::Server server(io, std::move(settings));
    if (!server.listen(error))
        return fail(error);
    print_addresses(*parsed.options, server.local_endpoint().port(),
                    server.settings().teacher_code.has_value());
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
