// The layers of src/ as the sources stand: no include circles between files or
// rooms, every include between rooms points down the order below, Qt only in
// the rooms that may use it, and the part tree changed only by the model.
// doc/architecture.md describes the same order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path kSrc = fs::path(KAV_SOURCE_DIR) / "src";

// Rooms from the bottom up: a room is a folder of src/, or of src/platform/.
// A room includes only rooms on lower levels, so rooms sharing a level stay
// apart. The programs (kavtool, the converter) are on top; the converter
// includes nothing outside its own folder. A room missing here fails the test:
// give it its level (and its paragraph in doc/architecture.md).
const std::vector<std::vector<std::string>> kOrder = {
    {"platform/os"},
    {"platform/math"},
    {"xfile", "music", "platform/win"},
    {"platform/d3d", "ui", "audio"},
    {"model"},
    {"camera"},
    {"playback", "files"},
    {"stage", "draft"},
    {"render", "export"},
    {"input"},
    {"video"},
    {"panels", "web"},
    {"app"},
    {"kavtool", "converter"},
};

// Rooms that may include Qt headers; everything else builds without Qt.
const std::set<std::string> kQtRooms = {"platform/win", "platform/d3d", "ui",  "audio",   "export",
                                        "video",        "web",          "app", "kavtool", "converter"};
// Rooms that build and test without Qt at all: no Qt header, and nothing of a
// room that has Qt in its headers.
const std::set<std::string> kNoQtRooms = {"platform/os", "platform/math", "xfile", "music", "model",
                                          "camera",      "playback",      "files", "stage", "draft"};

int Level(const std::string& room) {
    for (size_t level = 0; level < kOrder.size(); ++level)
        for (const std::string& r : kOrder[level])
            if (r == room) return int(level);
    return -1;
}

// The room of a path under src/: "platform/os" for "platform/os/file_io.h",
// "model" for "model/motion.h"; a file directly in src/platform/ is in the
// room "platform", which has no level.
std::string Room(const std::string& name) {
    const size_t slash = name.find('/');
    if (name.compare(0, slash, "platform") != 0) return name.substr(0, slash);
    const size_t second = name.find('/', slash + 1);
    return second == std::string::npos ? "platform" : name.substr(0, second);
}

struct Include {
    int line;
    std::string target;  // path under src/
};

struct Source {
    std::string name;               // path under src/, "platform/win/sjis.h"
    std::string room;               // "platform/win"
    std::vector<std::string> code;  // lines with comments blanked and literals emptied
    std::vector<Include> includes;  // quoted includes found under src/
};

// Blanks comments and the insides of string and character literals, keeping
// the quotes and every line break, so that a line number still points at the
// source and no text in a comment or a string reads as code.
std::string CodeOnly(const std::string& s) {
    std::string out = s;
    size_t i = 0;
    auto blank = [&](size_t from, size_t to) {
        for (size_t k = from; k < to && k < out.size(); ++k)
            if (out[k] != '\n') out[k] = ' ';
    };
    while (i < s.size()) {
        if (s.compare(i, 2, "//") == 0) {
            const size_t end = s.find('\n', i);
            blank(i, end == std::string::npos ? s.size() : end);
            i = end == std::string::npos ? s.size() : end;
        } else if (s.compare(i, 2, "/*") == 0) {
            const size_t end = s.find("*/", i + 2);
            const size_t stop = end == std::string::npos ? s.size() : end + 2;
            blank(i, stop);
            i = stop;
        } else if (s[i] == '"' && i > 0 && s[i - 1] == 'R') {
            const size_t open = s.find('(', i);
            if (open == std::string::npos) break;
            const std::string close = ")" + s.substr(i + 1, open - i - 1) + "\"";
            const size_t end = s.find(close, open);
            const size_t stop = end == std::string::npos ? s.size() : end + close.size();
            blank(open, stop - 1);
            i = stop;
        } else if (s[i] == '"' ||
                   (s[i] == '\'' && !(i > 0 && std::isdigit(static_cast<unsigned char>(s[i - 1]))))) {
            const char quote = s[i];
            size_t k = i + 1;
            while (k < s.size() && s[k] != quote && s[k] != '\n') k += s[k] == '\\' ? 2 : 1;
            blank(i + 1, k);
            i = k + 1;
        } else {
            ++i;
        }
    }
    return out;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Every .h and .cpp under src/, with its quoted includes resolved against its
// own folder first and then against src/ (includes of other libraries are
// not followed).
const std::vector<Source>& Sources() {
    static const std::vector<Source> sources = [] {
        std::vector<Source> all;
        for (const auto& entry : fs::recursive_directory_iterator(kSrc)) {
            const fs::path& p = entry.path();
            if (!entry.is_regular_file() || (p.extension() != ".h" && p.extension() != ".cpp")) continue;
            Source src;
            src.name = p.lexically_relative(kSrc).generic_string();
            src.room = Room(src.name);
            std::ifstream in(p, std::ios::binary);
            const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            const std::vector<std::string> raw = Lines(text);
            src.code = Lines(CodeOnly(text));
            static const std::regex include(R"(^\s*#\s*include\s*")");
            static const std::regex path(R"rx(^\s*#\s*include\s*"([^"]+)")rx");
            for (size_t i = 0; i < src.code.size() && i < raw.size(); ++i) {
                std::smatch m;
                if (!std::regex_search(src.code[i], include) || !std::regex_search(raw[i], m, path)) continue;
                for (const fs::path& base : {p.parent_path(), kSrc}) {
                    const fs::path target = (base / m[1].str()).lexically_normal();
                    if (fs::is_regular_file(target)) {
                        src.includes.push_back(
                            {int(i + 1), target.lexically_relative(kSrc).generic_string()});
                        break;
                    }
                }
            }
            all.push_back(std::move(src));
        }
        std::sort(all.begin(), all.end(), [](const Source& a, const Source& b) { return a.name < b.name; });
        return all;
    }();
    return sources;
}

std::string Trimmed(const std::string& line) {
    const size_t from = line.find_first_not_of(" \t");
    return from == std::string::npos ? std::string()
                                     : line.substr(from, line.find_last_not_of(" \t") + 1 - from);
}

std::string Report(const std::vector<std::string>& found) {
    std::string r = std::to_string(found.size()) + " found:\n";
    for (const std::string& f : found) r += "  " + f + "\n";
    return r;
}

// Circles of a directed graph: one closed walk for every strongly connected
// component of more than one node, or of one node with an edge to itself.
using Graph = std::map<std::string, std::set<std::string>>;
std::vector<std::vector<std::string>> Circles(const Graph& g) {
    std::map<std::string, int> index, low;
    std::vector<std::string> stack;
    std::set<std::string> onStack;
    std::vector<std::vector<std::string>> components;
    int next = 0;
    std::function<void(const std::string&)> visit = [&](const std::string& v) {
        index[v] = low[v] = next++;
        stack.push_back(v);
        onStack.insert(v);
        if (const auto it = g.find(v); it != g.end())
            for (const std::string& w : it->second) {
                if (!index.count(w)) {
                    visit(w);
                    low[v] = std::min(low[v], low[w]);
                } else if (onStack.count(w)) {
                    low[v] = std::min(low[v], index[w]);
                }
            }
        if (low[v] != index[v]) return;
        std::vector<std::string> component;
        std::string w;
        do {
            w = stack.back();
            stack.pop_back();
            onStack.erase(w);
            component.push_back(w);
        } while (w != v);
        components.push_back(component);
    };
    for (const auto& [v, _] : g)
        if (!index.count(v)) visit(v);

    std::vector<std::vector<std::string>> circles;
    for (const auto& component : components) {
        const std::set<std::string> inside(component.begin(), component.end());
        const std::string& start = *inside.begin();
        const auto edges = g.find(start);
        const bool selfLoop = edges != g.end() && edges->second.count(start);
        if (component.size() == 1 && !selfLoop) continue;
        // Shortest way back to the start inside the component.
        std::map<std::string, std::string> from;
        std::vector<std::string> queue{start};
        for (size_t q = 0; q < queue.size() && !from.count(start); ++q)
            if (const auto it = g.find(queue[q]); it != g.end())
                for (const std::string& w : it->second)
                    if (inside.count(w) && !from.count(w)) {
                        from[w] = queue[q];
                        queue.push_back(w);
                    }
        std::vector<std::string> circle{start};
        for (std::string at = from[start]; at != start; at = from[at]) circle.push_back(at);
        circle.push_back(start);
        std::reverse(circle.begin(), circle.end());
        circles.push_back(circle);
    }
    return circles;
}

// Where `from` includes `to`, as "file:line".
std::string Where(const std::string& from, const std::string& to) {
    for (const Source& s : Sources())
        if (s.name == from)
            for (const Include& inc : s.includes)
                if (inc.target == to) return s.name + ":" + std::to_string(inc.line);
    return from;
}

TEST(Layers, SourcesAreFound) {
    EXPECT_GT(Sources().size(), 50u);
    EXPECT_TRUE(std::any_of(Sources().begin(), Sources().end(),
                            [](const Source& s) { return s.name == "platform/win/sjis.h"; }));
}

TEST(Layers, EveryRoomHasALevel) {
    std::set<std::string> found;
    for (const Source& s : Sources())
        if (Level(s.room) < 0) found.insert(s.room + " (" + s.name + ")");
    EXPECT_TRUE(found.empty()) << "Rooms without a level in kOrder, "
                               << Report(std::vector<std::string>(found.begin(), found.end()));
}

// A header and its source are one piece: foo.cpp including bar.h while
// bar.cpp includes foo.h is a circle too.
std::string Piece(const std::string& name) { return name.substr(0, name.rfind('.')); }

TEST(Layers, NoFileIncludesItselfThroughOthers) {
    Graph g;
    std::map<std::pair<std::string, std::string>, std::string> example;
    for (const Source& s : Sources())
        for (const Include& inc : s.includes) {
            if (Piece(s.name) == Piece(inc.target)) continue;
            g[Piece(s.name)].insert(Piece(inc.target));
            example.emplace(std::pair(Piece(s.name), Piece(inc.target)), Where(s.name, inc.target));
        }
    std::vector<std::string> found;
    for (const auto& circle : Circles(g)) {
        std::string text;
        for (size_t i = 0; i + 1 < circle.size(); ++i) text += example[{circle[i], circle[i + 1]}] + " -> ";
        found.push_back(text + circle.back());
    }
    EXPECT_TRUE(found.empty()) << "Include circles between files, " << Report(found);
}

TEST(Layers, NoRoomIncludesItselfThroughOthers) {
    Graph g;
    std::map<std::pair<std::string, std::string>, std::string> example;
    for (const Source& s : Sources())
        for (const Include& inc : s.includes) {
            const std::string to = Room(inc.target);
            if (to == s.room) continue;
            g[s.room].insert(to);
            example.emplace(std::pair(s.room, to),
                            s.name + ":" + std::to_string(inc.line) + " includes " + inc.target);
        }
    std::vector<std::string> found;
    for (const auto& circle : Circles(g)) {
        std::string text;
        for (size_t i = 0; i + 1 < circle.size(); ++i)
            text += "\n    " + circle[i] + " -> " + circle[i + 1] + " (" +
                    example[{circle[i], circle[i + 1]}] + ")";
        found.push_back("circle:" + text);
    }
    EXPECT_TRUE(found.empty()) << "Include circles between rooms, " << Report(found);
}

std::string OrderText() {
    std::string text;
    for (const auto& level : kOrder) {
        if (!text.empty()) text += " < ";
        for (size_t i = 0; i < level.size(); ++i) text += (i ? "/" : "") + level[i];
    }
    return text;
}

TEST(Layers, IncludesBetweenRoomsPointDown) {
    std::vector<std::string> found;
    for (const Source& s : Sources())
        for (const Include& inc : s.includes) {
            const std::string to = Room(inc.target);
            if (to == s.room) continue;
            const char* why = nullptr;
            if (s.room == "converter")
                why = "the converter includes nothing of the editor";
            else if (Level(to) == Level(s.room))
                why = "a room on the same level";
            else if (Level(to) > Level(s.room))
                why = "a room above it";
            if (why)
                found.push_back(s.name + ":" + std::to_string(inc.line) + " includes " + inc.target + ": " +
                                why);
        }
    EXPECT_TRUE(found.empty()) << "Includes against the order " << OrderText() << ": " << Report(found);
}

TEST(Layers, QtOnlyInTheRoomsThatMayUseIt) {
    // <QString>, <QtCore/...>, and Qt's lower-case headers such as <qopengl.h>.
    static const std::regex qtInclude(R"(^\s*#\s*include\s*<(Q|q\w*\.h>))");
    std::vector<std::string> found;
    for (const Source& s : Sources()) {
        if (kQtRooms.count(s.room)) continue;
        for (size_t i = 0; i < s.code.size(); ++i)
            if (std::regex_search(s.code[i], qtInclude))
                found.push_back(s.name + ":" + std::to_string(i + 1) + ": " + Trimmed(s.code[i]));
        if (!kNoQtRooms.count(s.room)) continue;
        for (const Include& inc : s.includes)
            if (kQtRooms.count(Room(inc.target)))
                found.push_back(s.name + ":" + std::to_string(inc.line) + " includes " + inc.target +
                                ", of a room with Qt");
    }
    EXPECT_TRUE(found.empty()) << "Qt outside the rooms that may use it, " << Report(found);
}

TEST(Layers, PanelsLeaveThePartTreeToTheModel) {
    // An assignment to a link (not a comparison), or a delete expression (not
    // "= delete" nor operator delete).
    static const std::regex link(R"((->|\.)\s*(pChild|pNext|pParent)\s*=(?!=))");
    static const std::regex del(R"(\bdelete\b)");
    static const std::regex notAnExpression(R"((=|\boperator)\s*delete\b)");
    std::vector<std::string> found;
    for (const Source& s : Sources()) {
        if (s.room != "panels") continue;
        for (size_t i = 0; i < s.code.size(); ++i) {
            const std::string& line = s.code[i];
            const bool relinks = std::regex_search(line, link);
            const bool deletes = std::regex_search(line, del) && !std::regex_search(line, notAnExpression);
            if (relinks || deletes)
                found.push_back(s.name + ":" + std::to_string(i + 1) + ": " + Trimmed(line));
        }
    }
    EXPECT_TRUE(found.empty()) << "Panels relinking or deleting parts, " << Report(found);
}

// Control ids are named where the page layouts declare them; the pages use
// the names, never the numbers.
TEST(Layers, PanelsNameEveryControlId) {
    static const std::regex caseLabel(R"(\bcase\s+\d+\s*:)");
    static const std::regex tableId(R"(\{\s*Ctl::\w+\s*,\s*\d+)");
    static const std::regex call(
        R"(\b(SetDlgItem\w*|GetDlgItem\w*|CheckDlgButton|IsDlgButtonChecked|Combo\w+|CreateUpDown|)"
        R"(CreateTrackBar|CreateTreeView|CreateTabStrip|CreateContainer|SendPageMessage)\s*\([^,()]*,\s*\d+)");
    std::vector<std::string> found;
    for (const Source& s : Sources()) {
        if (s.room != "panels") continue;
        for (size_t i = 0; i < s.code.size(); ++i) {
            const std::string& line = s.code[i];
            if (std::regex_search(line, caseLabel) || std::regex_search(line, tableId) ||
                std::regex_search(line, call))
                found.push_back(s.name + ":" + std::to_string(i + 1) + ": " + Trimmed(line));
        }
    }
    EXPECT_TRUE(found.empty()) << "Bare control ids in the panels, " << Report(found);
}

}  // namespace
