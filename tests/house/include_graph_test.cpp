// The project's rooms, read from its #include lines: which unit (a source with its headers)
// uses which. The engine uses nothing above it, no two units use each other, even through
// others, and a front end reaches the engine through its public headers only.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

const fs::path kRoot = VELMORA_SOURCE_DIR;

// The parts of the program whose structure is kept; tests, tools and benches use them all.
const std::vector<std::string> kAreas = {"engine", "texts", "shell", "batch", "web"};

struct Unit {
    std::string area;  // engine, texts, shell, batch, web
    std::string room;  // the folder inside the area; "public" for a library's public headers
    std::string stem;  // the file name without extension: a source and its headers share it

    auto operator<=>(const Unit&) const = default;
    std::string Name() const { return area + "/" + room + "/" + stem; }
};

Unit UnitOf(const fs::path& file)
{
    const fs::path relative = file.lexically_relative(kRoot);
    auto part = relative.begin();
    Unit unit{part->string(), "", file.stem().string()};
    std::string room;
    for (++part; part != relative.end() && std::next(part) != relative.end(); ++part) {
        if (!room.empty())
            room += '/';
        room += part->string();
    }
    unit.room = room.starts_with("include") ? "public" : room;
    return unit;
}

bool IsSource(const fs::path& file)
{
    const auto ext = file.extension();
    return ext == ".cpp" || ext == ".h";
}

std::vector<fs::path> SourcesOf(const std::string& area)
{
    std::vector<fs::path> files;
    if (!fs::exists(kRoot / area))
        return files;
    for (const auto& entry : fs::recursive_directory_iterator(kRoot / area))
        if (entry.is_regular_file() && IsSource(entry.path()))
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<std::string> QuotedIncludes(const fs::path& file)
{
    static const std::regex include(R"re(^\s*#\s*include\s*"([^"]+)")re");
    std::vector<std::string> names;
    std::ifstream in(file);
    std::string line;
    std::smatch match;
    while (std::getline(in, line))
        if (std::regex_search(line, match, include))
            names.push_back(match[1]);
    return names;
}

// Where a quoted include is found: beside the including file, else under the include roots
// the build gives. Nothing for a file outside the project.
std::optional<fs::path> Resolve(const fs::path& includer, const std::string& name)
{
    std::vector<fs::path> roots = {includer.parent_path(), kRoot / "engine/include", kRoot / "texts/include",
                                   kRoot / "shell", kRoot / "batch", kRoot};
    if (UnitOf(includer).area == "engine")
        roots.push_back(kRoot / "engine");
    for (const fs::path& root : roots) {
        const fs::path candidate = (root / name).lexically_normal();
        if (fs::is_regular_file(candidate))
            return candidate;
    }
    return std::nullopt;
}

struct Graph {
    std::map<Unit, std::set<Unit>> uses;
};

Graph ReadGraph()
{
    Graph graph;
    for (const std::string& area : kAreas)
        for (const fs::path& file : SourcesOf(area)) {
            const Unit from = UnitOf(file);
            graph.uses[from];
            for (const std::string& name : QuotedIncludes(file)) {
                const auto target = Resolve(file, name);
                if (!target)
                    continue;
                const Unit to = UnitOf(*target);
                if (to != from)
                    graph.uses[from].insert(to);
            }
        }
    return graph;
}

// A path that leads from a unit back to itself, or nothing.
std::optional<std::vector<Unit>> FindLoop(const Graph& graph)
{
    enum class Mark { New, Open, Done };
    std::map<Unit, Mark> marks;
    std::vector<Unit> path;
    std::optional<std::vector<Unit>> loop;
    std::function<void(const Unit&)> visit = [&](const Unit& unit) {
        marks[unit] = Mark::Open;
        path.push_back(unit);
        const auto found = graph.uses.find(unit);
        if (found != graph.uses.end())
            for (const Unit& next : found->second) {
                if (loop)
                    break;
                if (marks[next] == Mark::Open) {
                    loop.emplace(std::find(path.begin(), path.end(), next), path.end());
                    loop->push_back(next);
                } else if (marks[next] == Mark::New) {
                    visit(next);
                }
            }
        path.pop_back();
        marks[unit] = Mark::Done;
    };
    for (const auto& [unit, _] : graph.uses)
        if (!loop && marks[unit] == Mark::New)
            visit(unit);
    return loop;
}

std::string Describe(const std::vector<Unit>& units)
{
    std::string text;
    for (const Unit& unit : units) {
        if (!text.empty())
            text += " -> ";
        text += unit.Name();
    }
    return text;
}

TEST(IncludeGraph, HasNoLoop)
{
    const Graph graph = ReadGraph();
    ASSERT_GT(graph.uses.size(), 50u) << "the sources were not found under " << kRoot;
    const auto loop = FindLoop(graph);
    EXPECT_FALSE(loop) << Describe(*loop);
}

// Which areas each area may use: the engine knows no front end, the texts only the engine.
TEST(IncludeGraph, NoArrowPointsUp)
{
    const std::map<std::string, std::set<std::string>> allowed = {
        {"engine", {"engine"}},
        {"texts", {"texts", "engine"}},
        {"shell", {"shell", "texts", "engine"}},
        {"batch", {"batch", "texts", "engine"}},
        {"web", {"web", "batch", "texts", "engine"}},  // the batch checker's JSON line, in the module
    };
    for (const auto& [from, targets] : ReadGraph().uses)
        for (const Unit& to : targets)
            EXPECT_TRUE(allowed.at(from.area).contains(to.area)) << from.Name() << " uses " << to.Name();
}

TEST(IncludeGraph, FrontEndsUseOnlyThePublicEngine)
{
    for (const auto& [from, targets] : ReadGraph().uses) {
        if (from.area == "engine" || from.area == "texts")
            continue;
        for (const Unit& to : targets)
            EXPECT_TRUE(to.area != "engine" || to.room == "public") << from.Name() << " uses " << to.Name();
    }
}

// The finder itself: a loop made of three units is found and named in order.
TEST(IncludeGraph, FindsALoopThroughOthers)
{
    Graph graph;
    const Unit a{"engine", "check", "a"}, b{"engine", "fix", "b"}, c{"engine", "rules", "c"};
    graph.uses[a] = {b};
    graph.uses[b] = {c};
    graph.uses[c] = {};
    EXPECT_FALSE(FindLoop(graph));
    graph.uses[c] = {a};
    const auto loop = FindLoop(graph);
    ASSERT_TRUE(loop);
    EXPECT_EQ(Describe(*loop), "engine/check/a -> engine/fix/b -> engine/rules/c -> engine/check/a");
}

}  // namespace
