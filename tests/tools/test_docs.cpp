// The map of the code (doc/architecture.md) and CONTRIBUTING.md name files of
// the repository in backticks; every such path exists, so that the documents
// follow when files move.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path kRoot = KAV_SOURCE_DIR;

// What the repository holds at its top; a span in backticks that starts with
// one of these is a path of the repository. Others ("make test",
// "~/.config/...", "build/...") are commands or places outside it.
const std::set<std::string> kTopLevel = {
    "src",       "tests",   "bench",           "fuzz",          "tools",    "doc",
    "samples",   "deps",    "desktop",         ".ci",           "Makefile", "CMakeLists.txt",
    "README.md", "LICENSE", "CONTRIBUTING.md", ".clang-format", "packaging"};

// Spans in backticks that name repository paths, with their line numbers.
// A span with spaces or a placeholder ("tests/<room>/", "bench_*") is not one.
std::vector<std::pair<int, std::string>> NamedPaths(const std::string& text) {
    std::vector<std::pair<int, std::string>> paths;
    int line = 1;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') ++line;
        if (text[i] != '`') continue;
        const size_t end = text.find_first_of("`\n", i + 1);
        if (end == std::string::npos || text[end] != '`') continue;
        const std::string span = text.substr(i + 1, end - i - 1);
        i = end;
        if (span.empty() || span.find_first_of(" \t<>*?{}") != std::string::npos) continue;
        if (kTopLevel.count(span.substr(0, span.find('/')))) paths.emplace_back(line, span);
    }
    return paths;
}

std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

TEST(Docs, PathsInBackticksAreRecognised) {
    const auto paths = NamedPaths(
        "see `src/model/motion.h` and `tests/<room>/`, run `make test`,\n"
        "`~/.config/Kavelin` and `build/src/app/kavelin`; `Makefile`, `src/ui/`");
    std::vector<std::string> spans;
    for (const auto& [line, span] : paths) spans.push_back(std::to_string(line) + ":" + span);
    EXPECT_EQ(spans, (std::vector<std::string>{"1:src/model/motion.h", "2:Makefile", "2:src/ui/"}));
}

TEST(Docs, EveryPathTheDocumentsNameExists) {
    for (const char* doc : {"doc/architecture.md", "CONTRIBUTING.md"}) {
        SCOPED_TRACE(doc);
        ASSERT_TRUE(fs::is_regular_file(kRoot / doc));
        const auto paths = NamedPaths(Read(kRoot / doc));
        EXPECT_GT(paths.size(), 5u) << "names hardly any file: is the check still reading it?";
        for (const auto& [line, path] : paths)
            EXPECT_TRUE(fs::exists(kRoot / path))
                << doc << ":" << line << " names " << path << ", which is not there";
    }
}
