// Measures the head rule on the calibration bench's framed photos against dlib's landmarks and
// the person's mask, and tries bounds for it.
//
//   measure_heads <photos folder> <setting.ini> [--held NAME,NAME...] [--bounds HMIN,HMAX,CMIN,CMAX]
//                 [--tsv FILE] [--time]
//
// The folder is the one scripts/calibration_bench.sh fills when VELMORA_BENCH_PHOTOS is set; its
// heads.tsv gives each photo's crown, eye line and chin rows in the normalised photo. People
// named by --held take no part in fitting the box shares; the tables show them apart.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "rules/face.h"
#include "rules/head.h"
#include "velmora/photo_checker.h"
#include "velmora/settings.h"

namespace fs = std::filesystem;
using namespace velmora;

namespace {

// The image library's eye cascade, read once: the eye line the check estimates from the face box
// is compared here with the line a pair of eyes gives, where one is found.
class EyeFinder {
public:
    // Reads the classifier from the cascade file and gives nothing when ReadCascade fails, so
    // callers check the result before searching.
    static std::optional<EyeFinder> Load(const std::filesystem::path& cascadeFile);

    // The row of the eye line, from the one pair of eyes found in the upper part of the face
    // box (one in each half, level with each other); nothing when no such pair is found.
    std::optional<double> FindEyeLine(const Image& photo, const cv::Rect& face);

private:
    // Filled once by Load and reused by every FindEyeLine call; detectMultiScale is not const,
    // which is why FindEyeLine is not const either.
    cv::CascadeClassifier m_classifier;
};

// Scale step of the eye search: the eyes are a seventh to a third of the box wide, few sizes.
constexpr double kEyeScaleStep = 1.3;

std::optional<EyeFinder> EyeFinder::Load(const std::filesystem::path& cascadeFile)
{
    EyeFinder finder;
    // A failed read returns no finder at all, so a finder never exists with an empty classifier.
    if (!ReadCascade(cascadeFile, finder.m_classifier))
        return std::nullopt;
    return finder;
}

// Searches a horizontal band of the face box for eye candidates, pairs a left one with a right
// one, and returns the mean centre row of the best pair in photo rows.
std::optional<double> EyeFinder::FindEyeLine(const Image& photo, const cv::Rect& face)
{
    // The eyes lie in the band from 15 % to 60 % of a frontal face box's height.
    const cv::Rect band = cv::Rect(face.x, face.y + face.height * 20 / 100, face.width, face.height * 38 / 100) &
                          cv::Rect(0, 0, photo.cols, photo.rows);
    // Also catches a band that clipping left empty or nearly so; the search would have too few
    // pixels for the minimum eye size.
    if (band.width < 24 || band.height < 12)
        return std::nullopt;
    cv::Mat grey;
    cv::cvtColor(photo(band), grey, cv::COLOR_BGR2GRAY);
    // Equalising the grey band spreads its contrast, so the cascade sees dark and bright faces
    // alike.
    cv::equalizeHist(grey, grey);
    std::vector<cv::Rect> found;
    // Scale step, at least 3 neighbouring hits, no flags, and eye sizes from a seventh to a third
    // of the box width; for a box 140 wide that is 20 to 46 pixels.
    m_classifier.detectMultiScale(grey, found, kEyeScaleStep, 3, 0, cv::Size(face.width / 7, face.width / 7),
                                  cv::Size(face.width / 3, face.width / 3));
    // Candidate rectangles are in band coordinates, and the band starts at the box's left edge, so
    // half the box width separates its two halves.
    const double middle = face.width / 2.0;
    std::optional<double> line;
    double best = 0;
    // Every ordered pair is tried, but only the orientation with a left of the middle and b right
    // of it passes, so each unordered pair is scored once and a rectangle never pairs with itself.
    for (const cv::Rect& a : found)
        for (const cv::Rect& b : found) {
            const double ax = a.x + a.width / 2.0, bx = b.x + b.width / 2.0;
            if (!(ax < middle && bx > middle))
                continue;
            const double ay = a.y + a.height / 2.0, by = b.y + b.height / 2.0;
            // Spacing and vertical offset are shares of the box width, so the same limits hold for
            // large and small faces.
            const double apart = (bx - ax) / face.width;
            const double level = std::abs(ay - by) / face.width;
            // A pair is dropped when its centres are under a quarter or over 0.7 of the box width
            // apart, or more than 0.08 of it out of level.
            if (apart < 0.25 || apart > 0.7 || level > 0.08)
                continue;
            // The most level pair, eyes set about 0.4 of the box width apart.
            const double score = level + std::abs(apart - 0.42) / 4;
            if (!line || score < best) {
                best = score;
                // Adding band.y turns the pair's mean centre row back into a row of the whole
                // photo.
                line = band.y + (ay + by) / 2.0;
            }
        }
    // Nothing is returned when no pair passed the spacing and level limits.
    return line;
}

// One row of heads.tsv, holding the bench's truth rows, together with what the checks measured on
// the normalised photo.
struct Photo {
    std::string file, person, kind, cell, crownFrom;
    double headShare = 0, crownShare = 0;
    double crownRow = 0, eyeRow = 0, chinRow = 0;  // truth
    // Stays -2 only until the TSV is read; main overwrites it from column 12 for every photo.
    double visibleCrownRow = -2;  // top of the mask in the photo; -1 at the top edge, -2 unknown
    // The framed head kept its top: the mask ends where the framing put the crown (within 2 % of
    // the height), or runs off the top edge when the framing put the crown above it.
    bool Intact() const
    {
        // A crown placed above the top edge counts as intact only when the mask reaches the edge;
        // otherwise the mask top must be within 8 rows of the placed crown, so crown 30 with mask
        // top 36 is intact and with 40 is not.
        return crownRow < 0 ? visibleCrownRow == -1 : visibleCrownRow >= 0 && std::abs(visibleCrownRow - crownRow) <= 8;
    }
    // Set from the --held names; held people stay out of every fitted share and are reported in
    // their own columns.
    bool held = false;
    // measured
    size_t faces = 0;
    cv::Rect box;
    bool boxAccepted = false;
    HeadMeasure head;
    std::optional<double> chinEdge;
    std::optional<double> eyeLine;  // from the eye cascade, where a pair is found
    // Prefers the eye cascade's line and falls back to the head measure's eye row when no pair was
    // found.
    double EyeRowInUse() const { return eyeLine.value_or(head.eyeRow); }
};

// Splits at each separator with getline, so a trailing separator adds no empty field and an empty
// line gives no fields: "a,b," becomes {"a", "b"}, ",a" becomes {"", "a"}.
std::vector<std::string> Split(const std::string& line, char sep)
{
    std::vector<std::string> out;
    std::stringstream in(line);
    std::string field;
    while (std::getline(in, field, sep))
        out.push_back(field);
    return out;
}

struct Quantiles {
    size_t n = 0;
    double median = 0, p90 = 0;
};

// Takes the values by copy, makes them absolute and sorts them, then picks the nearest rank
// p·(n−1) rounded; with 11 values the median is index 5 and p90 index 9. An empty list gives n = 0
// and zero quantiles.
Quantiles AbsQuantiles(std::vector<double> v)
{
    Quantiles q;
    q.n = v.size();
    if (v.empty())
        return q;
    for (double& x : v)
        x = std::abs(x);
    std::ranges::sort(v);
    auto at = [&](double p) { return v[size_t(std::lround(p * double(v.size() - 1)))]; };
    q.median = at(0.5);
    q.p90 = at(0.9);
    return q;
}

// For an even count this takes the upper of the two middle values, so {1, 2, 3, 4} gives 3; an
// empty list gives 0.
double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::ranges::sort(v);
    return v[v.size() / 2];
}

// Minimum, 5th percentile, median, 95th percentile and maximum, ranked as in AbsQuantiles; "-" for
// no values.
std::string Spread(std::vector<double> v)
{
    if (v.empty())
        return "-";
    std::ranges::sort(v);
    auto at = [&](double p) { return v[size_t(std::lround(p * double(v.size() - 1)))]; };
    char text[96];
    std::snprintf(text, sizeof text, "%.3f %.3f %.3f %.3f %.3f", at(0), at(0.05), at(0.5), at(0.95), at(1));
    return text;
}

bool OffStandard(const std::string& kind)
{
    // Only these four kinds are pooled as off-standard; "standard" and "cut" are tallied under
    // their own keys.
    return kind == "small" || kind == "large" || kind == "cropped" || kind == "low";
}

// The verdict of the face stage with the head rule beside the four face-box bounds.
bool Accepted(const Photo& p, const HeadBounds& b)
{
    // The head rule is consulted only after the detector found one face and the box placement
    // passed, so any other photo is refused outright.
    if (p.faces != 1 || !p.boxAccepted)
        return false;
    // A crown that cannot be found is passed on, never guessed: the face box alone decides then.
    return HeadReasons(p.head, b).empty();
}

// The TSV's verdict column: 0 accepted, 1 crown cut, 2 head too small, 3 too large, 4 crown too
// close to the top, 5 too far from it, 6 crown not assessed.
int VerdictCode(const HeadMeasure& head, const HeadBounds& bounds)
{
    // The crown state is checked before the bounds, so a cut or unclear crown gets codes 1 or 6
    // whatever its shares are.
    if (head.crown == CrownState::CutOff)
        return 1;
    if (head.crown == CrownState::Unclear)
        return 6;
    const std::vector<Reason> reasons = HeadReasons(head, bounds);
    if (reasons.empty())
        return 0;
    // Only the first reason is coded, and any finding other than the three named ones becomes 5.
    switch (reasons.front().finding) {
    case Finding::HeadTooSmall: return 2;
    case Finding::HeadTooLarge: return 3;
    case Finding::CrownTooClose: return 4;
    default: return 5;
    }
}

// Counts photos and how many got the verdict their class wants; Percent gives 0 for an empty class
// instead of dividing by zero.
struct Rate {
    int n = 0, wanted = 0;
    double Percent() const { return n ? 100.0 * wanted / n : 0.0; }
};

// Rates over photos with exactly one face: standard accepted, the others refused.
enum class Subset { HairLine, Intact, All };

// HairLine keeps photos whose bench crown came from the mask, Intact keeps photos whose framed
// head kept its top, All keeps every photo.
bool InSubset(const Photo& p, Subset s)
{
    return s == Subset::All || (s == Subset::HairLine ? p.crownFrom == "mask" : p.Intact());
}

// Tallies one group (held or tuning), judged either by the face box alone or with the head rule
// too; photos without exactly one face or outside the subset are skipped.
std::map<std::string, Rate> Rates(const std::vector<Photo>& photos, const HeadBounds& b, bool held, bool withHead,
                                  Subset subset)
{
    std::map<std::string, Rate> out;
    for (const Photo& p : photos) {
        if (p.held != held || p.faces != 1 || !InSubset(p, subset))
            continue;
        // A photo is wanted when its verdict matches its class: a standard photo accepted, or any
        // other kind refused.
        const bool accepted = withHead ? Accepted(p, b) : p.boxAccepted;
        const bool standard = p.kind == "standard";
        auto count = [&](const std::string& key) {
            ++out[key].n;
            out[key].wanted += accepted == standard;
        };
        count(p.kind);
        // A photo can count under up to three keys: its kind, the off-standard pool, and a corner
        // cell, the last whatever its kind.
        if (OffStandard(p.kind))
            count("all off-standard");
        if (p.cell == "0.62/0.030" || p.cell == "0.72/0.120")
            count("corners " + p.cell);
    }
    return out;
}

void PrintTable(const std::vector<Photo>& photos, const HeadBounds& b, Subset subset)
{
    std::printf("\n%s:\n", subset == Subset::HairLine ? "People whose crown the bench took from the hair line on their mask"
                             : subset == Subset::Intact
                                 ? "All people, photos whose framed head kept its top (mask top within 2 % of the"
                                   " placed crown, or above the edge for crowns placed above it)"
                                 : "All people, all photos (for many the bench's crown is a landmark estimate, and the"
                                   " framed head lost its top with the source picture or the mask)");
    std::printf("\n| Class | want | face box only: tuning | held apart | with the head rule: tuning | held apart |\n"
                "|---|---|---|---|---|---|\n");
    // Four tallies per subset: tuning and held apart, each with the box alone and with the head
    // rule added.
    const auto t0 = Rates(photos, b, false, false, subset), h0 = Rates(photos, b, true, false, subset);
    const auto t1 = Rates(photos, b, false, true, subset), h1 = Rates(photos, b, true, true, subset);
    for (const std::string kind : {"standard", "corners 0.62/0.030", "corners 0.72/0.120", "small", "large",
                                   "cropped", "low", "all off-standard", "cut"}) {
        auto cell = [&](const std::map<std::string, Rate>& m) {
            const auto it = m.find(kind);
            char text[64];
            // Classes with no photos in the subset print "-" instead of 0/0.
            if (it == m.end())
                return std::string("-");
            std::snprintf(text, sizeof text, "%d/%d %.1f %%", it->second.wanted, it->second.n, it->second.Percent());
            return std::string(text);
        };
        // Only the printed "want" label depends on this; the counts themselves compare the verdict
        // with the photo's kind.
        const bool standard = kind == "standard" || kind.starts_with("corners");
        std::printf("| %s | %s | %s | %s | %s | %s |\n", kind.c_str(), standard ? "accepted" : "refused",
                    cell(t0).c_str(), cell(h0).c_str(), cell(t1).c_str(), cell(h1).c_str());
    }
}

}  // namespace

int main(int argc, char** argv)
{
    // At least the photos folder and the settings file are needed; everything after them is an
    // option.
    if (argc < 3) {
        std::fprintf(stderr,
                     "usage: %s <photos folder> <setting.ini> [--held NAME,...] [--bounds HMIN,HMAX,CMIN,CMAX]"
                     " [--tsv FILE] [--time]\n",
                     argv[0]);
        return 2;
    }
    const fs::path folder = argv[1];
    CheckSettings settings;
    if (!ReadCheckSettingsFile(argv[2], settings)) {
        std::fprintf(stderr, "%s: not a usable settings file\n", argv[2]);
        return 1;
    }
    std::set<std::string> held;
    // Default bounds: head height 0.60 to 0.76 and crown margin 0.01 to 0.15; --bounds replaces
    // all four at once.
    HeadBounds bounds{0.60f, 0.76f, 0.01f, 0.15f};
    fs::path tsvOut;
    bool timing = false;
    // An option missing its value falls through to the unknown-argument branch and ends the run
    // with code 2.
    for (int i = 3; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--held" && i + 1 < argc) {
            for (const std::string& name : Split(argv[++i], ','))
                held.insert(name);
        } else if (arg == "--bounds" && i + 1 < argc) {
            const auto v = Split(argv[++i], ',');
            if (v.size() != 4)
                return 2;
            bounds = {std::stof(v[0]), std::stof(v[1]), std::stof(v[2]), std::stof(v[3])};
        } else if (arg == "--tsv" && i + 1 < argc) {
            tsvOut = argv[++i];
        } else if (arg == "--time") {
            timing = true;
        } else {
            std::fprintf(stderr, "%s: unknown argument\n", arg.c_str());
            return 2;
        }
    }

    // One thread, so the timing pass measures per-photo cost without OpenCV's internal
    // parallelism.
    cv::setNumThreads(1);
    // Both cascades are read from this fixed system folder rather than from a program folder.
    const fs::path cascades = "/usr/share/opencv4/haarcascades";
    std::optional<FaceDetector> faceDetector = FaceDetector::Load(cascades / kFaceCascadeFileName);
    std::optional<EyeFinder> eyeFinder = EyeFinder::Load(cascades / "haarcascade_eye.xml");
    if (!faceDetector || !eyeFinder) {
        std::fprintf(stderr, "%s: the face and eye cascades are needed\n", cascades.c_str());
        return 1;
    }

    // The first line of heads.tsv is a header and is skipped; rows with fewer than 13 fields are
    // skipped silently.
    std::ifstream list(folder / "heads.tsv");
    std::string line;
    std::getline(list, line);
    std::vector<Photo> photos;
    std::vector<cv::Mat> normals;
    while (std::getline(list, line)) {
        const auto f = Split(line, '\t');
        if (f.size() < 13)
            continue;
        Photo p;
        p.file = f[0];
        p.person = f[1];
        p.kind = f[3];
        p.cell = f[4];
        p.headShare = std::stod(f[6]);
        p.crownShare = std::stod(f[7]);
        p.crownFrom = f[8];
        p.crownRow = std::stod(f[9]);
        p.eyeRow = std::stod(f[10]);
        p.chinRow = std::stod(f[11]);
        p.visibleCrownRow = std::stod(f[12]);
        p.held = held.contains(p.person);
        const cv::Mat photo = cv::imread((folder / p.file).string(), cv::IMREAD_COLOR);
        // A photo listed in the table but unreadable stops the whole run, so every table row that
        // is kept has its measures.
        if (photo.empty()) {
            std::fprintf(stderr, "%s: cannot read\n", p.file.c_str());
            return 1;
        }
        cv::Mat normal;
        // Every photo is resized to the settings' target size, so all rows and shares refer to the
        // same normalised photo.
        cv::resize(photo, normal, cv::Size(settings.dst_width, settings.dst_height), 0, 0, cv::INTER_LINEAR);
        // Detection runs with the precision from the settings file, as the check does.
        const std::vector<cv::Rect> faces = faceDetector->Detect(normal, settings.jc_precision);
        p.faces = faces.size();
        if (p.faces == 1) {
            p.box = faces.front();
            // The head measure, eye line and chin edge are taken even when placement refuses the
            // box, so the error tables also cover refused boxes.
            p.boxAccepted = PlaceFace(p.box, settings).wellPlaced;
            p.head = MeasureHead(normal, p.box);
            p.eyeLine = eyeFinder->FindEyeLine(normal, p.box);
            p.chinEdge = FindChinEdge(normal, p.box);
        }
        photos.push_back(p);
        // Kept in the same order as photos, so index i of normals belongs to photos[i] in the
        // timing pass.
        normals.push_back(normal);
    }
    std::printf("%zu photos, %zu held apart (%zu people)\n", photos.size(),
                size_t(std::ranges::count_if(photos, [](const Photo& p) { return p.held; })), held.size());

    // Where the eye line and the chin lie in the face box, fitted on the tuning people.
    std::vector<double> eyeShares, chinShares, chinBelowEyes;
    for (const Photo& p : photos)
        if (!p.held && p.faces == 1 && p.chinRow < settings.dst_height) {
            // Shares count from the box top in box heights: box y 100, height 200 and eye row 180
            // give 0.4.
            eyeShares.push_back((p.eyeRow - p.box.y) / p.box.height);
            chinShares.push_back((p.chinRow - p.box.y) / p.box.height);
            // Only cascade eye lines are used here, so chinBelowEyesShare measures the chin from a
            // found pair of eyes.
            if (p.eyeLine.has_value())
                chinBelowEyes.push_back((p.chinRow - p.EyeRowInUse()) / p.box.height);
        }
    // Becomes 0 when no tuning photo had a cascade pair.
    const double chinBelowEyesShare = Median(chinBelowEyes);
    std::printf("\nFitted on the tuning people (median, share of the box height from its top): eye line %.3f,"
                " chin %.3f; chin below the cascade's eye line %.3f (in use: eye line %.3f, chin %.3f)\n",
                Median(eyeShares), Median(chinShares), chinBelowEyesShare, kEyeLineInBoxShare, kChinInBoxShare);

    std::printf("\nErrors in rows of the %d-row photo, |measured - landmarks| (n, median, p90), photos with one "
                "face:\n\n| Measure | tuning | held apart |\n|---|---|---|\n",
                settings.dst_height);
    // Collects one signed error per usable one-face photo, split by group, and prints the count,
    // median and p90 of the absolute errors.
    auto row = [&](const char* title, auto error, auto usable) {
        std::vector<double> tuning, apart;
        for (const Photo& p : photos)
            if (p.faces == 1 && usable(p))
                (p.held ? apart : tuning).push_back(error(p));
        const Quantiles a = AbsQuantiles(tuning), b = AbsQuantiles(apart);
        std::printf("| %s | %zu, %.1f, %.1f | %zu, %.1f, %.1f |\n", title, a.n, a.median, a.p90, b.n, b.median, b.p90);
    };
    // Keeps photos whose true chin lies above the last row of the normalised photo.
    auto chinInside = [&](const Photo& p) { return p.chinRow < settings.dst_height - 1; };
    auto any = [](const Photo&) { return true; };
    row("eye line from the box", [](const Photo& p) { return p.box.y + kEyeLineInBoxShare * p.box.height - p.eyeRow; },
        any);
    row("eye line from the eye cascade (where a pair is found)", [](const Photo& p) { return p.EyeRowInUse() - p.eyeRow; },
        [](const Photo& p) { return p.eyeLine.has_value(); });
    row("eye line in use (cascade, else box)", [](const Photo& p) { return p.EyeRowInUse() - p.eyeRow; }, any);
    row("chin from the box", [](const Photo& p) { return p.box.y + kChinInBoxShare * p.box.height - p.chinRow; },
        chinInside);
    row("chin in use (edge, else box)", [](const Photo& p) { return p.head.chinRow - p.chinRow; }, chinInside);
    row("chin from the eye line in use",
        [&](const Photo& p) {
            // Without a cascade pair the eye line is the box estimate, so the gap between the
            // box's chin and eye shares is used instead of the fitted one.
            const double below = p.eyeLine.has_value() ? chinBelowEyesShare : kChinInBoxShare - kEyeLineInBoxShare;
            return p.EyeRowInUse() + below * p.box.height - p.chinRow;
        },
        chinInside);
    row("chin, old rule (box centre + 0.75 box)",
        [](const Photo& p) {
            // The box centre share plus the chin-below-centre share, both taken as shares of the
            // box height from its top.
            return p.box.y + (kFaceCentreShare + kChinBelowCentreShare) * p.box.height - p.chinRow;
        },
        chinInside);
    // The dereference only happens for photos where usable found a chin edge.
    row("chin edge in the image (where one is found)", [](const Photo& p) { return *p.chinEdge - p.chinRow; },
        [&](const Photo& p) { return p.chinEdge && chinInside(p); });
    // Compares crowns only where the bench's crown came from the mask, lies at least 2 rows down,
    // and the measure found one.
    auto crownTrue = [](const Photo& p) {
        return p.crownFrom == "mask" && p.crownRow >= 2 && p.head.crown == CrownState::Found;
    };
    row("crown (found, crown inside, hair line from the mask)",
        [](const Photo& p) { return p.head.crownRow - p.crownRow; }, crownTrue);
    row("crown against the mask's top in the photo (found, inside)",
        [](const Photo& p) { return p.head.crownRow - p.visibleCrownRow; },
        [](const Photo& p) { return p.visibleCrownRow >= 2 && p.head.crown == CrownState::Found; });
    row("head height (found, as crown)",
        [](const Photo& p) { return (p.head.chinRow - p.head.crownRow) - (p.chinRow - p.crownRow); },
        [&](const Photo& p) { return crownTrue(p) && chinInside(p); });

    std::printf("\nCrown states (photos with one face): found / cut / could not assess\n\n"
                "| Truth | tuning | held apart |\n|---|---|---|\n");
    for (const char* truth : {"inside (mask top >= 2 rows down)", "at the top edge (mask reaches it)"}) {
        // Indexed by group (0 tuning, 1 held) and by the crown state's number; the three columns
        // follow that enumeration's order.
        int count[2][3] = {};
        for (const Photo& p : photos) {
            // The label's first letter picks the truth: "inside" wants a mask top at row 2 or
            // lower, the edge row wants any known value above that.
            if (p.faces != 1 || p.visibleCrownRow == -2 || (p.visibleCrownRow >= 2) != (truth[0] == 'i'))
                continue;
            ++count[p.held][int(p.head.crown)];
        }
        std::printf("| %s | %d / %d / %d | %d / %d / %d |\n", truth, count[0][0], count[0][1], count[0][2], count[1][0],
                    count[1][1], count[1][2]);
    }

    std::printf("\nMeasured shares, tuning people, heads that kept their top, crown found (min p5 median p95 max):\n\n"
                "| Class | n | head | crown margin | eye line |\n|---|---|---|---|---|\n");
    // Tuning people only, heads that kept their top, crown found, so the spreads describe shares
    // the bounds can act on.
    for (const std::string kind : {"standard", "small", "large", "cropped", "low", "cut"}) {
        std::vector<double> head, crown, eyes;
        for (const Photo& p : photos)
            if (!p.held && p.Intact() && p.kind == kind && p.faces == 1 &&
                p.head.crown == CrownState::Found) {
                head.push_back(p.head.headShare);
                crown.push_back(p.head.crownMargin);
                eyes.push_back(p.head.eyeShare);
            }
        std::printf("| %s | %zu | %s | %s | %s |\n", kind.c_str(), head.size(), Spread(head).c_str(),
                    Spread(crown).c_str(), Spread(eyes).c_str());
    }

    // All four bounds hold values here, either from the defaults or from --bounds.
    std::printf("\nBounds: head_h %.3f-%.3f, crown %.3f-%.3f\n", double(*bounds.head_h_min), double(*bounds.head_h_max),
                double(*bounds.crown_min), double(*bounds.crown_max));
    PrintTable(photos, bounds, Subset::HairLine);
    PrintTable(photos, bounds, Subset::Intact);
    PrintTable(photos, bounds, Subset::All);

    // Each bound swept with the others held, on the tuning people's photos that kept their head
    // top: standard accepted, clearly off-standard refused, crowns cut by 3-8 % refused, and the
    // standard corners the head rule alone refuses.
    std::printf("\nSweeps on the tuning people (heads that kept their top): bound, standard accepted %%,"
                " off-standard refused %%, cut refused %%, corner photos refused by the head rule\n");
    // Each bound is stepped from its start: head_h_min 0.50 to 0.63 and head_h_max 0.74 to 0.87 by
    // 0.01, crown_min 0 to 0.03 by 0.005, crown_max 0.12 to 0.23 by 0.01.
    for (int key = 0; key < 4; ++key) {
        const char* names[] = {"head_h_min", "head_h_max", "crown_min", "crown_max"};
        const double from[] = {0.50, 0.74, 0.0, 0.12}, step[] = {0.01, 0.01, 0.005, 0.01};
        const int steps[] = {14, 14, 7, 12};
        std::printf("\n%s:", names[key]);
        for (int i = 0; i < steps[key]; ++i) {
            HeadBounds b = bounds;
            // A reference into the copy, so only this one bound moves while the others keep their
            // values from bounds.
            std::optional<float>& bound = key == 0 ? b.head_h_min : key == 1 ? b.head_h_max : key == 2 ? b.crown_min : b.crown_max;
            const double value = from[key] + i * step[key];
            bound = static_cast<float>(value);
            const auto r = Rates(photos, b, false, true, Subset::Intact);
            int cornerRefused = 0;
            // Counts corner-cell photos whose box placement passed but the head rule refused,
            // whatever their kind.
            for (const Photo& p : photos)
                if (!p.held && p.Intact() && p.faces == 1 && p.boxAccepted &&
                    (p.cell == "0.62/0.030" || p.cell == "0.72/0.120") && !Accepted(p, b))
                    ++cornerRefused;
            // A class absent from the tally prints as 0 %.
            auto pc = [&](const char* k) { return r.contains(k) ? r.at(k).Percent() : 0.0; };
            std::printf("\n  %.3f  %.1f  %.1f  %.1f  %d", value, pc("standard"), pc("all off-standard"), pc("cut"),
                        cornerRefused);
        }
        std::printf("\n");
    }

    // The per-photo table is written only when --tsv named a file.
    if (!tsvOut.empty()) {
        std::ofstream tsv(tsvOut);
        tsv << "photo\tperson\tkind\tcell\tcrown_from\theld\tfaces\tbox_ok\tcrown_state\tcrown_row\teye_row\teyes_found\tchin_row\t"
               "true_crown\ttrue_eye\ttrue_chin\tverdict\tvisible_crown\tbox_y\tbox_h\n";
        for (const Photo& p : photos) {
            char text[480];
            // Photos without exactly one face get verdict -1, since they have no head measure to
            // judge.
            std::snprintf(text, sizeof text,
                          "%s\t%s\t%s\t%s\t%s\t%d\t%zu\t%d\t%d\t%d\t%.1f\t%d\t%.1f\t%.1f\t%.1f\t%.1f\t%d\t%.1f\t%d\t%d\n",
                          p.file.c_str(), p.person.c_str(), p.kind.c_str(), p.cell.c_str(), p.crownFrom.c_str(), p.held, p.faces,
                          p.boxAccepted, int(p.head.crown), p.head.crownRow, p.EyeRowInUse(), p.eyeLine.has_value(),
                          p.head.chinRow, p.crownRow, p.eyeRow, p.chinRow,
                          p.faces == 1 ? VerdictCode(p.head, bounds) : -1, p.visibleCrownRow, p.box.y,
                          p.box.height);
            tsv << text;
        }
    }

    if (timing) {
        // The head measure with the eye cascade, the crown alone, and the measure as the check makes
        // it (eye line from the box), its face box already found; three rounds.
        double total = 0, crownTotal = 0, boxEyesTotal = 0;
        int measured = 0, crowns = 0;
        volatile int sink = 0;  // keeps both calls
        for (int round = 0; round < 3; ++round)
            for (size_t i = 0; i < photos.size(); ++i) {
                if (photos[i].faces != 1)
                    continue;
                // The first timing covers the head measure and the eye cascade together, the cost
                // of the measure with a cascade eye line.
                auto start = std::chrono::steady_clock::now();
                const HeadMeasure m = MeasureHead(normals[i], photos[i].box);
                const std::optional<double> eyes = eyeFinder->FindEyeLine(normals[i], photos[i].box);
                total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
                ++measured;
                start = std::chrono::steady_clock::now();
                // The crown search alone, timed separately so its share of the head measure can be
                // reported.
                const CrownFinding c = FindCrown(normals[i], photos[i].box);
                crownTotal += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
                ++crowns;
                start = std::chrono::steady_clock::now();
                // The head measure alone, which estimates the eye line from the box as the check
                // does.
                const HeadMeasure withoutCascade = MeasureHead(normals[i], photos[i].box);
                boxEyesTotal += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
                // Each result feeds the volatile sum, so none of the timed calls can be dropped as
                // unused.
                sink = sink + withoutCascade.crownRow;
                sink = sink + m.crownRow + c.row + (eyes ? 1 : 0);
            }
        std::printf("\nCost per normalised photo (one thread, %d measures): head measure %.3f ms, of it the crown"
                    " %.3f ms; without the eye cascade (eye line from the box) %.3f ms\n",
                    measured, total / measured, crownTotal / crowns, boxEyesTotal / measured);
    }
    return 0;
}
