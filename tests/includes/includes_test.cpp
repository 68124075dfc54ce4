// Every include of our sources (the console, the programs, tutor-web) keeps to what its folder
// declares it uses, and names its header by its root. The declarations are the build's own
// (include_declarations.txt, written from the same calls that give each folder its include
// roots); the include roots already make most wrong includes fail to build, and this reads
// the rest: a path with "..", or a header beside the source by its bare name, which the
// compiler finds whatever the roots, and a layer reached only through another one.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;

// By folder, what its sources may include: the headers right inside the folders named, and
// the headers named themselves (ending in ".h").
using Declarations = std::map<std::string, std::vector<std::string>, std::less<>>;

Declarations parse_declarations(std::istream& in) {
    Declarations declarations;
    std::string line;
    while (std::getline(in, line)) {
        auto colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        std::istringstream allowed(line.substr(colon + 1));
        std::vector<std::string>& entries = declarations[line.substr(0, colon)];
        for (std::string entry; allowed >> entry;)
            entries.push_back(entry);
    }
    return declarations;
}

// The folders our sources start from: an include that begins with one of them is ours.
std::set<std::string, std::less<>> roots_of(const Declarations& declarations) {
    std::set<std::string, std::less<>> roots;
    for (const auto& [folder, allowed] : declarations)
        roots.insert(folder.substr(0, folder.find('/')));
    return roots;
}

struct Include {
    int line = 0;
    std::string header;
    bool quoted = false;
};

// The #include lines of a source; an include in a comment or a string is no include.
std::vector<Include> includes_of(std::string_view text) {
    std::vector<Include> includes;
    int number = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        std::string_view line =
            text.substr(start, end == std::string_view::npos ? end : end - start);
        start = end == std::string_view::npos ? text.size() : end + 1;
        ++number;
        std::size_t at = line.find_first_not_of(" \t");
        if (at == std::string_view::npos || line[at] != '#')
            continue;
        at = line.find_first_not_of(" \t", at + 1);
        if (at == std::string_view::npos || line.substr(at, 7) != "include")
            continue;
        at = line.find_first_of("\"<", at + 7);
        if (at == std::string_view::npos)
            continue;
        char close = line[at] == '"' ? '"' : '>';
        std::size_t close_at = line.find(close, at + 1);
        if (close_at == std::string_view::npos)
            continue;
        includes.push_back(
            {number, std::string(line.substr(at + 1, close_at - at - 1)), close == '"'});
    }
    return includes;
}

// What is wrong with an include in a source of `folder`; empty when nothing is.
std::string include_fault(const Declarations& declarations, std::string_view folder,
                          const Include& include) {
    const std::string& header = include.header;
    const std::string first = header.substr(0, header.find('/'));
    const bool ours = include.quoted || roots_of(declarations).contains(first);
    if (!ours)
        return {};  // the system's
    if (header.starts_with("/") || header.starts_with("./") || header.starts_with("../") ||
        header.find("/../") != std::string::npos || header.find("/./") != std::string::npos)
        return "a path from the source's own folder: name the header by its root";
    if (!roots_of(declarations).contains(first))
        return "not named by its root (console/..., shell/..., web/...)";
    auto declared = declarations.find(folder);
    if (declared == declarations.end())
        return "its folder declares nothing it uses";
    const std::string header_folder = header.substr(0, header.rfind('/'));
    for (const std::string& allowed : declared->second) {
        if (allowed.ends_with(".h") ? header == allowed : header_folder == allowed)
            return {};
    }
    std::string uses;
    for (const std::string& allowed : declared->second)
        uses += " " + allowed;
    return "outside what " + std::string(folder) + " declares it uses:" + uses;
}

// The declarations of a console layer, a program and tutor-web, as the build writes them.
const char* const kDeclarations =
    "console/input: console/input console/screen\n"
    "console/text: console/text console/screen console/input\n"
    "console/present/glass: console/present/glass console/screen\n"
    "console/present: console/present console/screen console/present/glass\n"
    "console: console console/text console/present console/screen\n"
    "decimal_to_base: decimal_to_base tools console/console.h console/conio.h\n"
    "tools: tools console/console.h\n"
    "web: web\n";

TEST(Includes, TheWrongOnesAreFoundAndTheRightOnesPass) {
    std::istringstream in(kDeclarations);
    const Declarations declarations = parse_declarations(in);
    struct Case {
        std::string folder;
        std::string line;
        bool wrong;
    };
    const std::vector<Case> cases = {
        // Each builds without complaint from the compiler: the header is there.
        {"console/text", "#include \"../graphics/canvas.h\"", true},
        {"console/input", "#include \"../present/glass/escapes.h\"", true},
        {"decimal_to_base", "#include \"console/present/glass/escapes.h\"", true},
        {"console", "#include \"shell/shell.h\"", true},
        {"console/present/glass", "#include \"escapes.h\"", true},
        {"console/present/glass", "#include \"./escapes.h\"", true},
        {"console/present", "#include <console/present/terminal/probe.h>", true},
        {"console/text", "#include \"console/graphics/canvas.h\"", true},
        {"decimal_to_base", "#include \"console/screen/cp866.h\"", true},
        {"decimal_to_base", "#include \"shell/shell.h\"", true},
        {"web", "#include \"console/console.h\"", true},
        {"shell", "#include \"console/console.h\"", true},  // declares nothing
        // A layer's own headers, those of the layers it names, a program's faces, the system.
        {"console/text", "#include \"console/input/key_decoder.h\"", false},
        {"console/present/glass", "  #  include \"console/present/glass/glass.h\"", false},
        {"console/present", "#include \"console/present/glass/typed_ahead.h\"", false},
        {"decimal_to_base", "#include \"console/conio.h\"", false},
        {"decimal_to_base", "#include \"tools/yes_no.h\"", false},
        {"web", "#include <boost/beast.hpp>", false},
        {"console", "#include <vector>", false},
    };
    for (const Case& c : cases) {
        std::vector<Include> includes = includes_of(c.line);
        ASSERT_EQ(includes.size(), 1u) << c.line;
        EXPECT_EQ(include_fault(declarations, c.folder, includes[0]).empty(), !c.wrong)
            << c.folder << ": " << c.line;
    }
    // Not includes at all.
    EXPECT_TRUE(includes_of("// #include \"../x.h\"\n\"#include \\\"y.h\\\"\"\n").empty());
}

// Our sources' folders, read from the source tree: those that declare what they use, and any
// other folder holding sources beside them.
TEST(Includes, EveryIncludeOfOurSourcesKeepsToItsFoldersDeclaration) {
    std::ifstream file(TUTOR_INCLUDE_DECLARATIONS);
    ASSERT_TRUE(file) << TUTOR_INCLUDE_DECLARATIONS;
    const Declarations declarations = parse_declarations(file);
    const fs::path source_dir = TUTOR_SOURCE_DIR;

    std::map<std::string, int, std::less<>> sources_in;  // by folder
    std::vector<std::string> faults;
    for (const std::string& root : roots_of(declarations)) {
        for (const fs::directory_entry& entry :
             fs::recursive_directory_iterator(source_dir / root)) {
            const fs::path& path = entry.path();
            if (!entry.is_regular_file() ||
                (path.extension() != ".cpp" && path.extension() != ".h"))
                continue;
            const std::string relative = path.lexically_relative(source_dir).string();
            const std::string folder = path.parent_path().lexically_relative(source_dir).string();
            ++sources_in[folder];
            std::ifstream source(path);
            std::stringstream text;
            text << source.rdbuf();
            for (const Include& include : includes_of(text.str())) {
                std::string fault = include_fault(declarations, folder, include);
                if (!fault.empty()) {
                    faults.push_back(relative + ":" + std::to_string(include.line) + ": " +
                                     include.header + ": " + fault);
                }
            }
        }
    }
    for (const std::string& fault : faults)
        ADD_FAILURE() << fault;
    // A declaration that no longer names a folder of sources has lost its folder.
    for (const auto& [folder, allowed] : declarations)
        EXPECT_GT(sources_in[folder], 0) << folder << " is declared but holds no sources";
}

}  // namespace
