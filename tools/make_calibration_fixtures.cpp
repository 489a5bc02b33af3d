// Calibration fixtures for setting.ini: real portraits framed at standard and at clearly wrong
// head geometry on plain backgrounds, and on cluttered scenes; and the measurement that
// runs the shipped checks over them.
//
//   make_calibration_fixtures generate <sources folder> <output folder>
//   make_calibration_fixtures measure <fixtures folder> <setting.ini> [<cascade folder>]
//   make_calibration_fixtures bench <people list> <unpacked packages> <setting.ini>...
//   make_calibration_fixtures faces <picture>...
//
// The bench is run by scripts/calibration_bench.sh; `faces` lists the faces of a group photo
// with the point that picks each one in the people list.
// The sources folder holds faces/*.jpg (one frontal portrait each) and scenes/*.jpg (real
// scenes without people). Faces are placed from dlib's 68-point landmarks; every random
// choice comes from a seeded generator, so the same sources and libraries give the same files.
// No threshold of the checks enters the generation: each file's class follows from geometry.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <numbers>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include <dlib/image_processing.h>
#include <dlib/image_processing/frontal_face_detector.h>
#include <dlib/opencv.h>
#include <opencv2/core.hpp>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "calibration_manifest.h"
#include "rules/background.h"
#include "rules/face.h"
#include "velmora/photo_checker.h"
#include "velmora/settings.h"

namespace fs = std::filesystem;
using namespace velmora;

namespace {

constexpr const char* kLandmarkModel = "/usr/share/dlib/shape_predictor_68_face_landmarks.dat";

// False, and says why, when dlib's 68-point model cannot be read.
bool LoadLandmarkModel(dlib::shape_predictor& predictor)
{
    try {
        dlib::deserialize(kLandmarkModel) >> predictor;
        return true;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s (Debian: libdlib-data)\n", kLandmarkModel, e.what());
        return false;
    }
}

// ---------------------------------------------------------------------------------------------
// Where the head is in a source portrait.

// The head's axis from the landmarks. dlib's chin point (8) is the lowest point of the jaw;
// the eye line is the mean of the twelve eye-contour points (36-47). The crown is placed as
// far above the eye line as the chin lies below it: eyes at half the head height is the
// classical proportion, and adult head tables give vertex-to-pupil and pupil-to-chin of about
// 11-12 cm each. That is the skull; PlaceCrownOnMask moves the crown up to the top of the hair.
struct Head {
    cv::Point2d chin;
    cv::Point2d eyes;
    cv::Point2d crown;
    double height = 0;     // crown to chin
    double faceWidth = 0;  // jaw point 0 to 16
    cv::Point2d down;      // unit vector from crown to chin
    std::vector<cv::Point> outline;  // jaw and brows, for the sure-foreground seed
};

struct Portrait {
    std::string name;
    cv::Mat image;  // upscaled where the source is small
    Head head;
};

dlib::full_object_detection Landmarks(const cv::Mat& image, const dlib::rectangle& face,
                                      const dlib::shape_predictor& predictor)
{
    return predictor(dlib::cv_image<dlib::bgr_pixel>(image), face);
}

Head HeadFromLandmarks(const dlib::full_object_detection& shape);

// The largest face, or with `near` the face whose box centre lies nearest that point (a person
// picked out of a group photo).
std::optional<Head> FindHead(const cv::Mat& image, dlib::frontal_face_detector& detector,
                             const dlib::shape_predictor& predictor,
                             std::optional<cv::Point2d> near = std::nullopt)
{
    const dlib::cv_image<dlib::bgr_pixel> view(image);
    const std::vector<dlib::rectangle> faces = detector(view);
    if (faces.empty())
        return std::nullopt;
    auto distance = [&](const dlib::rectangle& r) {
        const dlib::point c = dlib::center(r);
        return std::hypot(double(c.x()) - near->x, double(c.y()) - near->y);
    };
    const dlib::rectangle chosen =
        near ? *std::ranges::min_element(faces, {}, distance)
             : *std::ranges::max_element(faces, {}, [](const dlib::rectangle& r) { return r.area(); });
    if (near && distance(chosen) > double(chosen.width()))
        return std::nullopt;  // no face where the person was picked
    return HeadFromLandmarks(Landmarks(image, chosen, predictor));
}

Head HeadFromLandmarks(const dlib::full_object_detection& shape)
{
    auto at = [&](unsigned long i) { return cv::Point2d(double(shape.part(i).x()), double(shape.part(i).y())); };

    Head head;
    head.chin = at(8);
    for (unsigned long i = 36; i <= 47; ++i)
        head.eyes += at(i) / 12.0;
    const cv::Point2d eyeToChin = head.chin - head.eyes;
    head.crown = head.eyes - eyeToChin;
    head.height = 2 * cv::norm(eyeToChin);
    head.down = eyeToChin / cv::norm(eyeToChin);
    head.faceWidth = cv::norm(at(16) - at(0));
    for (unsigned long i = 0; i <= 26; ++i)
        head.outline.emplace_back(cv::Point(cvRound(at(i).x), cvRound(at(i).y)));
    return head;
}

// Sources with small faces are enlarged first: the landmark detector wants faces of about
// 80 pixels and more, and the framed photos need the head a few hundred pixels high.
std::optional<Portrait> LoadPortrait(const fs::path& file, dlib::frontal_face_detector& detector,
                                     const dlib::shape_predictor& predictor)
{
    cv::Mat image = cv::imread(file.string(), cv::IMREAD_COLOR);
    if (image.empty())
        return std::nullopt;
    if (image.rows < 400) {
        const double factor = 400.0 / image.rows;
        cv::resize(image, image, {}, factor, factor, cv::INTER_CUBIC);
    }
    const auto head = FindHead(image, detector, predictor);
    if (!head)
        return std::nullopt;
    return Portrait{file.stem().string(), image, *head};
}

// ---------------------------------------------------------------------------------------------
// Separating the person from the backdrop.

cv::RotatedRect HeadEllipse(const Head& h, double heightScale, double widthScale)
{
    const cv::Point2d centre = (h.crown + h.chin) * 0.5;
    const double angle = std::atan2(h.down.y, h.down.x) * 180 / std::numbers::pi - 90;
    return {cv::Point2f(centre), cv::Size2f(float(h.faceWidth * widthScale), float(h.height * heightScale)),
            float(angle)};
}

// Neck and shoulders: a trapezoid from below the chin, widening to the bottom of the picture.
std::vector<cv::Point> Torso(const Head& h, const cv::Size& size, double topWidth, double bottomWidth,
                             double startBelowChin)
{
    const cv::Point2d across(-h.down.y, h.down.x);
    const cv::Point2d top = h.chin + h.down * (startBelowChin * h.height);
    const cv::Point2d bottom = h.chin + h.down * (2.0 * h.height + size.height);
    auto p = [](const cv::Point2d& q) { return cv::Point(cvRound(q.x), cvRound(q.y)); };
    return {p(top - across * (topWidth * h.faceWidth / 2)), p(top + across * (topWidth * h.faceWidth / 2)),
            p(bottom + across * (bottomWidth * h.faceWidth / 2)),
            p(bottom - across * (bottomWidth * h.faceWidth / 2))};
}

// The person's alpha (0..1, CV_32F): GrabCut seeded by the landmarks, sure foreground on the
// face and the middle of the chest, sure background well outside a head-and-shoulders shape.
cv::Mat PersonAlpha(const Portrait& p)
{
    const Head& h = p.head;
    cv::Mat mask(p.image.size(), CV_8UC1, cv::Scalar(cv::GC_BGD));
    cv::Mat outer(p.image.size(), CV_8UC1, cv::Scalar(0));
    cv::ellipse(outer, HeadEllipse(h, 1.45, 2.0), cv::Scalar(255), cv::FILLED);
    cv::fillConvexPoly(outer, Torso(h, p.image.size(), 1.4, 6.0, 0.05), cv::Scalar(255));
    mask.setTo(cv::GC_PR_BGD, outer);

    cv::Mat likely(p.image.size(), CV_8UC1, cv::Scalar(0));
    cv::ellipse(likely, HeadEllipse(h, 1.12, 1.3), cv::Scalar(255), cv::FILLED);
    cv::fillConvexPoly(likely, Torso(h, p.image.size(), 0.7, 3.0, 0.0), cv::Scalar(255));
    mask.setTo(cv::GC_PR_FGD, likely);

    std::vector<cv::Point> hull;
    cv::convexHull(h.outline, hull);
    cv::fillConvexPoly(mask, hull, cv::Scalar(cv::GC_FGD));
    cv::fillConvexPoly(mask, Torso(h, p.image.size(), 0.5, 1.5, 0.45), cv::Scalar(cv::GC_FGD));
    // The neck joins the two, so that a collar GrabCut leaves out cannot cut the body off.
    cv::fillConvexPoly(mask, Torso(h, p.image.size(), 0.4, 0.4, -0.05), cv::Scalar(cv::GC_FGD));

    cv::theRNG().state = 0x5eed;  // GrabCut's colour models start from k-means
    cv::Mat background, foreground;
    cv::grabCut(p.image, mask, cv::Rect(), background, foreground, 5, cv::GC_INIT_WITH_MASK);

    cv::Mat person = (mask == cv::GC_FGD) | (mask == cv::GC_PR_FGD);
    // Keep the part joined to the face, and close small gaps in hair and collar.
    cv::Mat labels;
    cv::connectedComponents(person, labels, 8, CV_32S);
    const int faceLabel = labels.at<int>(cv::Point(h.eyes));
    if (faceLabel > 0)
        person = labels == faceLabel;
    const int k = std::max(3, int(h.height / 40) | 1);
    cv::morphologyEx(person, person, cv::MORPH_CLOSE, cv::getStructuringElement(cv::MORPH_ELLIPSE, {k, k}));
    cv::Mat alpha;
    person.convertTo(alpha, CV_32F, 1.0 / 255);
    cv::GaussianBlur(alpha, alpha, {k, k}, 0);
    return alpha;
}

// Photo rules measure the head to the top of the hair (or of whatever covers it). Walking up
// the head's axis from the eyes, the crown is where the person's mask ends; the landmark
// estimate stands in where the mask runs off the top of the source or ends implausibly close
// to or far from the eyes (hair adds up to about half the eye-to-chin distance).
// True when the crown was found on the mask, false when the estimate stands.
bool PlaceCrownOnMask(Head& h, const cv::Mat& alpha)
{
    const double eyeToChin = cv::norm(h.chin - h.eyes);
    std::optional<cv::Point2d> top;
    for (double d = 0; d < 2.0 * eyeToChin; d += 0.5) {
        const cv::Point2d q = h.eyes - h.down * d;
        const cv::Point pixel(cvRound(q.x), cvRound(q.y));
        if (!cv::Rect(0, 0, alpha.cols, alpha.rows).contains(pixel)) {
            top.reset();  // still on the person at the edge: the crown is not in the picture
            break;
        }
        if (alpha.at<float>(pixel) < 0.5f)
            break;
        top = q;
    }
    if (!top)
        return false;
    const double above = cv::norm(*top - h.eyes) / eyeToChin;
    if (above < 0.9 || above > 1.6)
        return false;
    h.crown = *top;
    h.height = cv::norm(h.chin - h.crown);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Framing.

// Where the head goes in the photo, as shares of the photo's height and width.
struct Framing {
    cv::Size size;
    double headShare;   // crown to chin over photo height
    double crownShare;  // crown's distance from the top over photo height; negative: cut off
    double shiftShare;  // head centre's offset from the middle, over photo width
    double tiltDegrees;
    bool mirror;
};

// Maps the source so that the head stands upright (plus the framing's tilt) with its crown
// where the framing puts it.
cv::Matx23d FramingMap(const Head& h, const Framing& f)
{
    const double scale = f.headShare * f.size.height / h.height;
    const double roll = std::atan2(h.down.x, h.down.y);  // head axis away from vertical
    const double turn = roll + f.tiltDegrees * std::numbers::pi / 180;
    const double c = std::cos(turn) * scale;
    const double s = std::sin(turn) * scale;
    const cv::Point2d target(f.size.width * (0.5 + f.shiftShare), f.crownShare * f.size.height);
    // out = R * (in - crown) + target, R rotating the head axis onto the vertical
    return {c, -s, target.x - (c * h.crown.x - s * h.crown.y),  //
            s, c, target.y - (s * h.crown.x + c * h.crown.y)};
}

// A framing may reach beyond the source. Below and beside it the body goes on (the edge
// rows repeated); above it there is only backdrop, so a crown at the source's top edge
// does not grow a column of hair.
struct Padded {
    cv::Mat image;
    cv::Mat alpha;
    int pad = 0;

    // The map of source coordinates, for the padded picture.
    cv::Matx23d Map(const cv::Matx23d& m) const
    {
        cv::Matx23d out = m;
        out(0, 2) -= (m(0, 0) + m(0, 1)) * pad;
        out(1, 2) -= (m(1, 0) + m(1, 1)) * pad;
        return out;
    }
};

Padded Pad(const cv::Mat& image, const cv::Mat& alpha)
{
    Padded p;
    p.pad = image.rows;
    cv::copyMakeBorder(image, p.image, p.pad, p.pad, p.pad, p.pad, cv::BORDER_REPLICATE);
    cv::Mat sides;
    cv::copyMakeBorder(alpha, sides, 0, p.pad, p.pad, p.pad, cv::BORDER_REPLICATE);
    cv::copyMakeBorder(sides, p.alpha, p.pad, 0, 0, 0, cv::BORDER_CONSTANT, cv::Scalar(0));
    return p;
}

cv::Mat Warp(const cv::Mat& in, const cv::Matx23d& map, const Framing& f, int flags)
{
    cv::Mat out;
    cv::warpAffine(in, out, map, f.size, flags, cv::BORDER_REPLICATE);
    if (f.mirror)
        cv::flip(out, out, 1);
    return out;
}

// ---------------------------------------------------------------------------------------------
// Backdrops.

enum class Backdrop { White, Blue, Red };

const char* BackdropName(Backdrop b)
{
    switch (b) {
    case Backdrop::White: return "white";
    case Backdrop::Blue: return "blue";
    case Backdrop::Red: return "red";
    }
    return "?";
}

// Studio colours (BGR) as photo shops use them: white and off-white; the common ID blue
// RGB (67, 142, 219) with a lighter and a deeper variant; pure and darker reds.
cv::Scalar StudioColour(Backdrop b, cv::RNG& rng)
{
    static const std::map<Backdrop, std::vector<cv::Scalar>> kColours = {
        {Backdrop::White, {{255, 255, 255}, {250, 250, 250}, {244, 245, 246}, {238, 240, 240}}},
        {Backdrop::Blue, {{219, 142, 67}, {220, 140, 60}, {235, 170, 100}, {200, 110, 20}}},
        {Backdrop::Red, {{0, 0, 255}, {40, 30, 220}, {30, 20, 200}, {50, 40, 230}}},
    };
    const auto& list = kColours.at(b);
    return list[size_t(rng.uniform(0, int(list.size())))];
}

// A studio backdrop is never perfectly flat: a lighting gradient, vignetting and sensor
// noise, each drawn at random (none, one or several).
cv::Mat StudioBackdrop(const cv::Size& size, const cv::Scalar& colour, cv::RNG& rng, std::string& notes)
{
    cv::Mat gain(size, CV_32F, cv::Scalar(1));
    if (rng.uniform(0, 2)) {
        const double amount = rng.uniform(0.03, 0.08);
        const double angle = rng.uniform(0.0, 2 * std::numbers::pi);
        for (int y = 0; y < size.height; ++y)
            for (int x = 0; x < size.width; ++x) {
                const double t = ((x - size.width / 2.0) * std::cos(angle) + (y - size.height / 2.0) * std::sin(angle)) /
                                 std::max(size.width, size.height);
                gain.at<float>(y, x) *= float(1 - amount * (t + 0.5));
            }
        notes += " gradient";
    }
    if (rng.uniform(0, 2)) {
        const double amount = rng.uniform(0.04, 0.10);
        const double r = std::hypot(size.width / 2.0, size.height / 2.0);
        for (int y = 0; y < size.height; ++y)
            for (int x = 0; x < size.width; ++x) {
                const double d = std::hypot(x - size.width / 2.0, y - size.height / 2.0) / r;
                gain.at<float>(y, x) *= float(1 - amount * d * d);
            }
        notes += " vignette";
    }
    cv::Mat plane(size, CV_32FC3, colour);
    cv::Mat gain3;
    cv::merge(std::vector<cv::Mat>(3, gain), gain3);
    plane = plane.mul(gain3);
    if (rng.uniform(0, 2)) {
        cv::Mat noise(size, CV_32FC3);
        const double sigma = rng.uniform(1.0, 3.0);
        rng.fill(noise, cv::RNG::NORMAL, cv::Scalar::all(0), cv::Scalar::all(sigma));
        plane += noise;
        notes += " noise";
    }
    if (notes.empty())
        notes = " flat";
    return plane;
}

cv::Mat SceneBackdrop(const cv::Mat& scene, const cv::Size& size, cv::RNG& rng)
{
    // A random window of the scene, enlarged to cover the photo.
    const double cover = std::max(double(size.width) / scene.cols, double(size.height) / scene.rows);
    const double zoom = cover * rng.uniform(1.0, 1.6);
    cv::Mat big;
    cv::resize(scene, big, {}, zoom, zoom, cv::INTER_LINEAR);
    const int x = rng.uniform(0, big.cols - size.width + 1);
    const int y = rng.uniform(0, big.rows - size.height + 1);
    cv::Mat out;
    big(cv::Rect(x, y, size.width, size.height)).convertTo(out, CV_32FC3);
    return out;
}

cv::Mat Composite(const cv::Mat& person, const cv::Mat& alpha, const cv::Mat& backdrop)
{
    cv::Mat p, a3;
    person.convertTo(p, CV_32FC3);
    cv::merge(std::vector<cv::Mat>(3, alpha), a3);
    cv::Mat out = p.mul(a3) + backdrop.mul(cv::Scalar::all(1) - a3);
    cv::Mat bytes;
    out.convertTo(bytes, CV_8UC3);
    return bytes;
}

// ---------------------------------------------------------------------------------------------
// The classes.

struct Fixture {
    std::string file;
    std::string kind;      // standard, small, large, cropped, low, cluttered
    std::string backdrop;  // white, blue, red, original, or the scene's name
    std::string source;
    Framing framing;
    int quality;
    std::string notes;
};

const std::array<cv::Size, 3> kPhotoSizes = {cv::Size(295, 413), cv::Size(354, 472), cv::Size(390, 567)};

Framing RandomFraming(cv::RNG& rng, double headLo, double headHi, double crownLo, double crownHi)
{
    Framing f;
    f.size = kPhotoSizes[size_t(rng.uniform(0, int(kPhotoSizes.size())))];
    f.headShare = rng.uniform(headLo, headHi);
    f.crownShare = rng.uniform(crownLo, crownHi);
    f.shiftShare = rng.uniform(-0.02, 0.02);
    f.tiltDegrees = rng.uniform(-4.0, 4.0);
    f.mirror = rng.uniform(0, 2) == 1;
    return f;
}

// Standard: crown to chin 62-72 % of the height, 3-10 % free above the crown, centred.
// Clearly wrong: the head at most half the height; at least 85 %; the crown cut off by a
// tenth of the height or more; a standard head sitting so low that the chin nearly touches
// the bottom edge (chin at 93-99 % of the height).
Framing FramingFor(const std::string& kind, cv::RNG& rng)
{
    if (kind == "small")
        return RandomFraming(rng, 0.40, 0.50, 0.05, 0.15);
    if (kind == "large")
        return RandomFraming(rng, 0.85, 0.95, 0.00, 0.04);
    if (kind == "cropped")
        return RandomFraming(rng, 0.62, 0.72, -0.20, -0.10);
    if (kind == "low") {
        Framing f = RandomFraming(rng, 0.62, 0.72, 0, 0);
        f.crownShare = rng.uniform(0.93, 0.99) - f.headShare;
        return f;
    }
    return RandomFraming(rng, 0.62, 0.72, 0.03, 0.10);
}

// The person's own lighting, apart from the backdrop's.
cv::Mat Relit(const cv::Mat& person, cv::RNG& rng)
{
    cv::Mat out;
    person.convertTo(out, -1, rng.uniform(0.9, 1.1), rng.uniform(-12.0, 12.0));
    return out;
}

bool WriteJpeg(const fs::path& file, const cv::Mat& photo, int quality)
{
    return cv::imwrite(file.string(), photo, {cv::IMWRITE_JPEG_QUALITY, quality});
}

std::vector<fs::path> JpegsIn(const fs::path& folder)
{
    std::vector<fs::path> files;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error))
        if (entry.path().extension() == ".jpg")
            files.push_back(entry.path());
    std::ranges::sort(files);
    return files;
}

std::string Describe(const Framing& f)
{
    char text[160];
    std::snprintf(text, sizeof text, "%dx%d\t%.3f\t%.3f\t%+.3f\t%+.1f\t%d", f.size.width, f.size.height,
                  f.headShare, f.crownShare, f.shiftShare, f.tiltDegrees, f.mirror ? 1 : 0);
    return text;
}

// The folder's README: what the classes are and the class of every file.
void WriteReadme(const fs::path& file, const std::vector<Fixture>& fixtures)
{
    std::ofstream out(file);
    out << "# Calibration photos\n\n"
           "Written by `tools/make_calibration_fixtures` from the portraits and scenes in `sources/`\n"
           "(their origin and licences in `sources/LICENSES.md`); regenerate and measure as the main\n"
           "README's Settings section says. Each file's class follows from where the head was put,\n"
           "never from what the checks make of it. `manifest.tsv` holds the same list with every\n"
           "framing parameter (photo size, head and crown shares, shift, tilt, mirror, JPEG quality,\n"
           "backdrop effects).\n\n"
           "Head = crown (top of the hair) to chin, as a share of the photo height; crown = its\n"
           "distance from the top edge (negative: above the photo).\n\n"
           "| Class | Head | Crown | Meant for |\n|---|---|---|---|\n"
           "| `standard` | 0.62-0.72 | 0.03-0.10 | accepted: face stage, and the background stage on its plain backdrop |\n"
           "| `small` | 0.40-0.50 | 0.05-0.15 | refused by the face stage |\n"
           "| `large` | 0.85-0.95 | 0.00-0.04 | refused by the face stage |\n"
           "| `cropped` | 0.62-0.72 | -0.20 to -0.10 | refused by the face stage (crown cut off) |\n"
           "| `low` | 0.62-0.72 | chin at 0.93-0.99 | refused by the face stage (head sitting low) |\n"
           "| `cluttered` | standard | standard | refused by the background stage (a real scene behind) |\n"
           "| `original` | standard | standard | the portrait's own backdrop: measured, no expectation |\n\n"
           "| File | Class | Backdrop | Face | Size | Head | Crown |\n|---|---|---|---|---|---|---|\n";
    for (const Fixture& f : fixtures) {
        char row[256];
        std::snprintf(row, sizeof row, "| `%s` | %s | %s | %s | %dx%d | %.3f | %+.3f |\n", f.file.c_str(),
                      f.kind.c_str(), f.backdrop.c_str(), f.source.c_str(), f.framing.size.width,
                      f.framing.size.height, f.framing.headShare, f.framing.crownShare);
        out << row;
    }
}

constexpr int kStandardPerBackdrop = 5;  // per face and backdrop colour
constexpr int kWrongPerKind = 3;         // per face and kind of wrong geometry

int Generate(const fs::path& sources, const fs::path& out)
{
    cv::setNumThreads(1);  // keeps GrabCut's and the resizers' results the same on every machine
    dlib::frontal_face_detector detector = dlib::get_frontal_face_detector();
    dlib::shape_predictor predictor;
    if (!LoadLandmarkModel(predictor))
        return 1;

    std::vector<Portrait> portraits;
    for (const fs::path& file : JpegsIn(sources / "faces")) {
        auto portrait = LoadPortrait(file, detector, predictor);
        if (!portrait) {
            std::fprintf(stderr, "%s: no face found, skipped\n", file.c_str());
            continue;
        }
        portraits.push_back(std::move(*portrait));
    }
    std::vector<std::pair<std::string, cv::Mat>> scenes;
    for (const fs::path& file : JpegsIn(sources / "scenes"))
        scenes.emplace_back(file.stem().string(), cv::imread(file.string(), cv::IMREAD_COLOR));
    if (portraits.empty() || scenes.empty()) {
        std::fprintf(stderr, "%s: needs faces/*.jpg and scenes/*.jpg\n", sources.c_str());
        return 1;
    }

    std::error_code error;
    fs::create_directories(out, error);
    std::vector<Fixture> fixtures;
    cv::RNG rng(20240611);
    auto emit = [&](Fixture f, const cv::Mat& photo) {
        if (!WriteJpeg(out / f.file, photo, f.quality)) {
            std::fprintf(stderr, "%s: cannot write\n", (out / f.file).c_str());
            std::exit(1);
        }
        fixtures.push_back(std::move(f));
    };

    for (Portrait& p : portraits) {
        const cv::Mat alpha = PersonAlpha(p);
        PlaceCrownOnMask(p.head, alpha);
        std::printf("%-10s crown to chin %.0f px, %.2f of the landmark estimate\n", p.name.c_str(), p.head.height,
                    p.head.height / (2 * cv::norm(p.head.chin - p.head.eyes)));
        const Padded padded = Pad(p.image, alpha);
        auto frame = [&](const Framing& f, const cv::Mat& backdrop) {
            const cv::Matx23d map = padded.Map(FramingMap(p.head, f));
            return Composite(Warp(Relit(padded.image, rng), map, f, cv::INTER_AREA),
                             Warp(padded.alpha, map, f, cv::INTER_LINEAR), backdrop);
        };
        auto plain = [&](const std::string& kind, Backdrop b, int n) {
            const Framing f = FramingFor(kind, rng);
            std::string notes;
            const cv::Mat backdrop = StudioBackdrop(f.size, StudioColour(b, rng), rng, notes);
            const int quality = rng.uniform(70, 96);
            emit({kind + "_" + p.name + "_" + BackdropName(b) + "_" + std::to_string(n) + ".jpg", kind,
                  BackdropName(b), p.name, f, quality, notes.substr(1)},
                 frame(f, backdrop));
        };

        for (Backdrop b : {Backdrop::White, Backdrop::Blue, Backdrop::Red})
            for (int n = 1; n <= kStandardPerBackdrop; ++n)
                plain("standard", b, n);
        for (const std::string kind : {"small", "large", "cropped", "low"})
            for (int n = 1; n <= kWrongPerKind; ++n)
                plain(kind, Backdrop(n % 3), n);

        // The same standard framing over real scenes, and over the portrait's own backdrop.
        for (const auto& [name, scene] : scenes) {
            const Framing f = FramingFor("standard", rng);
            emit({"cluttered_" + p.name + "_" + name + ".jpg", "cluttered", name, p.name, f, 85, "scene"},
                 frame(f, SceneBackdrop(scene, f.size, rng)));
        }
        const Framing f = FramingFor("standard", rng);
        const cv::Mat own = Warp(p.image, FramingMap(p.head, f), f, cv::INTER_AREA);
        emit({"original_" + p.name + ".jpg", "original", "original", p.name, f, 90, "own backdrop"}, own);
    }

    WriteReadme(out / "README.md", fixtures);
    std::ofstream manifest(out / kCalibrationManifest);
    manifest << "file\tkind\tbackdrop\tsource\tsize\thead\tcrown\tshift\ttilt\tmirror\tquality\tnotes\n";
    for (const Fixture& f : fixtures)
        manifest << f.file << '\t' << f.kind << '\t' << f.backdrop << '\t' << f.source << '\t' << Describe(f.framing)
                 << '\t' << f.quality << '\t' << f.notes << '\n';
    std::printf("%zu fixtures from %zu faces and %zu scenes\n", fixtures.size(), portraits.size(), scenes.size());
    return manifest ? 0 : 1;
}

// ---------------------------------------------------------------------------------------------
// Measurement: what the shipped checks make of each class.

struct Tally {
    int n = 0, faceAccepted = 0, backgroundPassed = 0;
    std::vector<float> ratioX, ratioY;
};

std::string Quantiles(std::vector<float> v)
{
    if (v.empty())
        return "-";
    std::ranges::sort(v);
    auto q = [&](double p) { return v[size_t(std::lround(p * double(v.size() - 1)))]; };
    char text[96];
    std::snprintf(text, sizeof text, "%.3f %.3f %.3f %.3f %.3f", double(q(0)), double(q(0.1)), double(q(0.5)),
                  double(q(0.9)), double(q(1)));
    return text;
}

int Measure(const fs::path& folder, const fs::path& settingsFile, const fs::path& cascadeDir)
{
    CheckSettings settings;
    if (!ReadCheckSettingsFile(settingsFile, settings)) {
        std::fprintf(stderr, "%s: not a usable settings file\n", settingsFile.c_str());
        return 1;
    }
    std::optional<FaceDetector> detector = FaceDetector::Load(cascadeDir / kFaceCascadeFileName);
    if (!detector) {
        std::fprintf(stderr, "%s: no readable %s\n", cascadeDir.c_str(), kFaceCascadeFileName.data());
        return 1;
    }
    std::map<std::string, Tally> byKind;
    std::map<std::string, Tally> byBackdrop;
    std::printf("file\tkind\tbackdrop\tfaces\tratio_x\tratio_y\tface_ok\tbackground_ok\n");
    for (const CalibrationEntry& row : ReadCalibrationManifest(folder)) {
        const cv::Mat photo = cv::imread((folder / row.file).string(), cv::IMREAD_COLOR);
        cv::Mat normal;
        cv::resize(photo, normal, cv::Size(settings.dst_width, settings.dst_height), 0, 0, cv::INTER_LINEAR);
        CheckVerdict verdict;
        const FaceReport face = InspectFace(*detector, normal, settings, verdict);
        const bool backgroundOk = !WalkBackground(normal, settings).firstFailure;
        const bool faceOk = face.result == FaceResult::FaceAccepted;

        Tally& k = byKind[row.kind];
        Tally& b = byBackdrop[row.kind == "standard" ? row.backdrop : row.kind];
        for (Tally* t : {&k, &b}) {
            ++t->n;
            t->faceAccepted += faceOk;
            t->backgroundPassed += backgroundOk;
        }
        if (face.placement) {
            k.ratioX.push_back(face.placement->ratioX);
            k.ratioY.push_back(face.placement->ratioY);
        }
        std::printf("%s\t%s\t%s\t%zu\t%.4f\t%.4f\t%d\t%d\n", row.file.c_str(), row.kind.c_str(), row.backdrop.c_str(),
                    face.faces.size(), face.placement ? double(face.placement->ratioX) : -1.0,
                    face.placement ? double(face.placement->ratioY) : -1.0, faceOk, backgroundOk);
    }
    std::printf("\nface stage by kind (ratios: min p10 median p90 max over single-face photos)\n");
    for (const auto& [kind, t] : byKind)
        std::printf("%-10s n %3d  face accepted %3d (%5.1f %%)  ratio_x %s  ratio_y %s\n", kind.c_str(), t.n,
                    t.faceAccepted, 100.0 * t.faceAccepted / t.n, Quantiles(t.ratioX).c_str(),
                    Quantiles(t.ratioY).c_str());
    std::printf("\nbackground stage (standard framings by backdrop; other kinds whole)\n");
    for (const auto& [name, t] : byBackdrop)
        std::printf("%-10s n %3d  background passed %3d (%5.1f %%)\n", name.c_str(), t.n, t.backgroundPassed,
                    100.0 * t.backgroundPassed / t.n);
    return 0;
}


// ---------------------------------------------------------------------------------------------
// The bench: many people's portraits, taken from the packages they ship in at run time (see
// scripts/calibration_bench.sh), framed in memory over the whole standard range and at clearly
// wrong geometry, and the face stage's ratios measured on each; then judged by one or more
// settings files. Nothing is written but the report (and, on request, the framed photos).

// One line of the people list: who, which picture, where in it (group photos), and the licence.
struct BenchSource {
    std::string person;
    fs::path file;  // relative to the unpacked packages' root
    std::optional<cv::Point2d> pick;
    std::string package;
    std::optional<cv::Rect> region;  // the person's own picture inside a collage
};

std::vector<BenchSource> ReadPeopleList(const fs::path& list)
{
    std::vector<BenchSource> sources;
    std::ifstream in(list);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> fields;
        std::istringstream split(line);
        for (std::string f; std::getline(split, f, '\t');)
            fields.push_back(f);
        if (fields.size() < 4)
            continue;
        BenchSource s{fields[0], fields[2], std::nullopt, fields[1], std::nullopt};
        if (fields[3] != "-") {
            double x = 0, y = 0;
            if (std::sscanf(fields[3].c_str(), "%lf,%lf", &x, &y) == 2)
                s.pick = cv::Point2d(x, y);
        }
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        if (fields.size() > 5 && std::sscanf(fields[5].c_str(), "%d,%d,%d,%d", &x0, &y0, &x1, &y1) == 4) {
            s.region = cv::Rect(cv::Point(x0, y0), cv::Point(x1, y1));
            if (s.pick)
                *s.pick -= cv::Point2d(x0, y0);
        }
        sources.push_back(std::move(s));
    }
    return sources;
}

// The person cut out of the source around the picked face, enlarged so that the landmarks and
// the framed photos have enough pixels: a face (jaw to jaw) of about 220 pixels.
std::optional<Portrait> LoadBenchPortrait(const fs::path& root, const BenchSource& source,
                                          dlib::frontal_face_detector& detector,
                                          const dlib::shape_predictor& predictor)
{
    cv::Mat image = cv::imread((root / source.file).string(), cv::IMREAD_COLOR);
    if (image.empty())
        return std::nullopt;
    if (source.region)
        image = image(*source.region & cv::Rect(0, 0, image.cols, image.rows)).clone();
    // dlib's detector wants faces of about 80 pixels: small pictures are doubled first.
    const double first = image.rows < 600 ? 2.0 : 1.0;
    cv::resize(image, image, {}, first, first, cv::INTER_CUBIC);
    std::optional<cv::Point2d> pick;
    if (source.pick)
        pick = *source.pick * first;
    auto head = FindHead(image, detector, predictor, pick);
    if (!head)
        return std::nullopt;
    const double w = head->faceWidth;
    const cv::Point2d c = (head->eyes + head->chin) * 0.5;
    const cv::Rect around = cv::Rect(cv::Point(cvRound(c.x - 2.2 * w), cvRound(c.y - 2.0 * w)),
                                     cv::Point(cvRound(c.x + 2.2 * w), cvRound(c.y + 3.0 * w))) &
                            cv::Rect(0, 0, image.cols, image.rows);
    cv::Mat cut = image(around).clone();
    const double factor = std::clamp(220.0 / w, 0.5, 6.0);
    cv::resize(cut, cut, {}, factor, factor, factor > 1 ? cv::INTER_CUBIC : cv::INTER_AREA);
    const cv::Point2d picked = (c - cv::Point2d(around.tl())) * factor;
    head = FindHead(cut, detector, predictor, picked);
    if (!head)
        return std::nullopt;
    return Portrait{source.person, cut, *head};
}

// The framings of one person. Standard: a grid over the whole range, head 62, 67 and 72 % of
// the height, crown 3, 7.5 and 12 % below the top edge, so that every corner (the largest heads
// sitting lowest, the smallest highest) is met by every person. Clearly wrong: heads of 40-50 %,
// heads of 85-95 %, crowns cut off by 10-20 % of the height, standard heads with the chin at
// 94-99 % of the height.
struct BenchFraming {
    std::string kind;
    std::string cell;  // the standard grid cell, "head/crown"
    Framing framing;
};

std::vector<BenchFraming> BenchFramings(cv::RNG& rng)
{
    std::vector<BenchFraming> out;
    auto jitter = [&](Framing f) {
        f.size = kPhotoSizes[size_t(rng.uniform(0, int(kPhotoSizes.size())))];
        f.shiftShare = rng.uniform(-0.02, 0.02);
        f.tiltDegrees = rng.uniform(-3.0, 3.0);
        f.mirror = rng.uniform(0, 2) == 1;
        return f;
    };
    for (double head : {0.62, 0.67, 0.72})
        for (double crown : {0.03, 0.075, 0.12}) {
            char cell[32];
            std::snprintf(cell, sizeof cell, "%.2f/%.3f", head, crown);
            out.push_back({"standard", cell, jitter(Framing{{}, head, crown, 0, 0, false})});
        }
    for (double head : {0.40, 0.44, 0.47, 0.50})
        out.push_back({"small", "", jitter(Framing{{}, head, rng.uniform(0.05, 0.15), 0, 0, false})});
    for (double head : {0.85, 0.95})
        out.push_back({"large", "", jitter(Framing{{}, head, rng.uniform(0.0, 0.04), 0, 0, false})});
    for (double crown : {-0.10, -0.20})
        out.push_back({"cropped", "", jitter(Framing{{}, rng.uniform(0.62, 0.72), crown, 0, 0, false})});
    for (double chin : {0.94, 0.99}) {
        const double head = rng.uniform(0.62, 0.72);
        out.push_back({"low", "", jitter(Framing{{}, head, chin - head, 0, 0, false})});
    }
    return out;
}

// Standard heads whose crown lies 3-8 % of the height above the top edge.
std::vector<BenchFraming> CutFramings(cv::RNG& rng)
{
    std::vector<BenchFraming> out;
    for (double crown : {-0.03, -0.05, -0.05, -0.08}) {
        Framing f{kPhotoSizes[size_t(rng.uniform(0, int(kPhotoSizes.size())))], rng.uniform(0.62, 0.72), crown,
                  rng.uniform(-0.02, 0.02), rng.uniform(-3.0, 3.0), rng.uniform(0, 2) == 1};
        out.push_back({"cut", "", f});
    }
    return out;
}

struct BenchResult {
    std::string person, kind, cell;
    Framing framing;
    size_t faces = 0;
    cv::Rect box;
    FacePlacement placement;
    bool backgroundOk = false;
};

bool Accepts(const CheckSettings& s, const BenchResult& r)
{
    return r.faces == 1 && PlaceFace(r.box, s).wellPlaced;
}

const char* ClassTitle(const std::string& kind)
{
    if (kind == "standard") return "standard (head 62-72 %, crown 3-12 %)";
    if (kind == "small") return "too small (head 40-50 %)";
    if (kind == "large") return "too large (head 85-95 %)";
    if (kind == "cropped") return "crown cut off by 10-20 %";
    if (kind == "low") return "sitting low (chin at 94-99 %)";
    return kind.c_str();
}

// Where the landmarks and the person's mask put a head point in the normalised photo: the
// row it lands on after framing, scaled to the normalised height (mirroring moves no row).
double NormalisedRow(const cv::Matx23d& map, const cv::Point2d& p, const Framing& f, int normalHeight)
{
    const double y = map(1, 0) * p.x + map(1, 1) * p.y + map(1, 2);
    return (y + 0.5) * normalHeight / f.size.height - 0.5;
}

// The top of the person as the framed photo shows it: walking up from the eye line through the
// crown's column, the last row still on the person's mask; -1 when the mask reaches the top
// edge. Where the source picture or the mask lost the top of the head, this lies below the
// crown the framing placed.
double VisibleCrownRow(const cv::Mat& framedAlpha, const cv::Matx23d& map, const Head& h, const Framing& f,
                       int normalHeight)
{
    auto at = [&](const cv::Point2d& q) {
        const double x = map(0, 0) * q.x + map(0, 1) * q.y + map(0, 2);
        const double y = map(1, 0) * q.x + map(1, 1) * q.y + map(1, 2);
        return cv::Point2d(f.mirror ? f.size.width - 1 - x : x, y);
    };
    const cv::Point2d eyes = at(h.eyes), crown = at(h.crown);
    const int column = std::clamp(int(std::lround(crown.x)), 0, framedAlpha.cols - 1);
    int y = std::clamp(int(std::lround(eyes.y)), 0, framedAlpha.rows - 1);
    if (framedAlpha.at<float>(y, column) < 0.5f)
        return -2;  // no person at the eye line's height in that column: not measurable
    while (y > 0 && framedAlpha.at<float>(y - 1, column) >= 0.5f)
        --y;
    if (y == 0)
        return -1;
    return (y + 0.5) * normalHeight / f.size.height - 0.5;
}

int Bench(const fs::path& peopleList, const fs::path& root, const std::vector<fs::path>& settingsFiles,
          const fs::path& cascadeDir, const fs::path& tsvOut, const fs::path& photosOut, const fs::path& headsOut)
{
    cv::setNumThreads(1);
    std::vector<std::pair<std::string, CheckSettings>> settings;
    for (const fs::path& file : settingsFiles) {
        CheckSettings s;
        if (!ReadCheckSettingsFile(file, s)) {
            std::fprintf(stderr, "%s: not a usable settings file\n", file.c_str());
            return 1;
        }
        settings.emplace_back(file.string(), s);
    }
    std::optional<FaceDetector> faceDetector = FaceDetector::Load(cascadeDir / kFaceCascadeFileName);
    if (!faceDetector) {
        std::fprintf(stderr, "%s: no readable %s\n", cascadeDir.c_str(), kFaceCascadeFileName.data());
        return 1;
    }
    dlib::frontal_face_detector detector = dlib::get_frontal_face_detector();
    dlib::shape_predictor predictor;
    if (!LoadLandmarkModel(predictor))
        return 1;
    const CheckSettings& measuring = settings.front().second;
    if (!photosOut.empty()) {
        std::error_code error;
        fs::create_directories(photosOut, error);
    }

    std::vector<BenchResult> results;
    std::vector<std::string> people;
    // The head points of every framed photo, for tools/measure_heads: crown, eye line and chin rows
    // in the normalised photo, from dlib's landmarks and the person's mask.
    std::ofstream heads;
    if (!headsOut.empty()) {
        heads.open(headsOut);
        heads << "photo\tperson\tsource\tkind\tcell\tsize\thead\tcrown\tcrown_from\tcrown_row\teye_row\tchin_row\tvisible_crown_row\n";
    }
    cv::RNG rng(20261210);
    cv::RNG cutRng(20261213);
    int sourceIndex = 0;
    std::set<std::string> estimatedCrown;  // people with at least one crown from the landmarks
    for (const BenchSource& source : ReadPeopleList(peopleList)) {
        auto portrait = LoadBenchPortrait(root, source, detector, predictor);
        if (!portrait) {
            std::fprintf(stderr, "%s (%s): no face found, skipped\n", source.file.c_str(), source.person.c_str());
            continue;
        }
        Portrait& p = *portrait;
        const cv::Mat alpha = PersonAlpha(p);
        // Where the mask gives no crown (the hair at the picture's top edge, a neighbour behind)
        // the landmark estimate stands, as for the committed fixtures; the table says which.
        const bool crownOnMask = PlaceCrownOnMask(p.head, alpha);
        if (!crownOnMask)
            estimatedCrown.insert(source.person);
        if (std::ranges::find(people, source.person) == people.end())
            people.push_back(source.person);
        const Padded padded = Pad(p.image, alpha);
        int n = 0;
        ++sourceIndex;
        // Frames one photo with the draws of `draw`; writes it and its head rows when asked.
        auto frame = [&](const BenchFraming& bf, cv::RNG& draw) {
            const Framing& f = bf.framing;
            const Backdrop b = Backdrop(draw.uniform(0, 3));
            std::string notes;
            const cv::Mat backdrop = StudioBackdrop(f.size, StudioColour(b, draw), draw, notes);
            const cv::Matx23d map = padded.Map(FramingMap(p.head, f));
            const cv::Mat framedAlpha = Warp(padded.alpha, map, f, cv::INTER_LINEAR);
            const cv::Mat framed = Composite(Warp(Relit(padded.image, draw), map, f, cv::INTER_AREA), framedAlpha,
                                             backdrop);
            // Through a JPEG, as an applicant's photo arrives.
            std::vector<uchar> bytes;
            cv::imencode(".jpg", framed, bytes, {cv::IMWRITE_JPEG_QUALITY, draw.uniform(75, 96)});
            const std::string photoName =
                p.name + "_" + std::to_string(sourceIndex) + "_" + std::to_string(++n) + "_" + bf.kind + ".jpg";
            if (!photosOut.empty()) {
                std::ofstream(photosOut / photoName, std::ios::binary)
                    .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
            }
            if (heads.is_open()) {
                const cv::Matx23d direct = FramingMap(p.head, f);
                char row[360];
                std::snprintf(row, sizeof row, "%s\t%s\t%d\t%s\t%s\t%dx%d\t%.4f\t%.4f\t%s\t%.2f\t%.2f\t%.2f\t%.2f\n",
                              photoName.c_str(), source.person.c_str(), sourceIndex, bf.kind.c_str(),
                              bf.cell.empty() ? "-" : bf.cell.c_str(), f.size.width, f.size.height, f.headShare,
                              f.crownShare, crownOnMask ? "mask" : "landmarks",
                              NormalisedRow(direct, p.head.crown, f, measuring.dst_height),
                              NormalisedRow(direct, p.head.eyes, f, measuring.dst_height),
                              NormalisedRow(direct, p.head.chin, f, measuring.dst_height),
                              VisibleCrownRow(framedAlpha, direct, p.head, f, measuring.dst_height));
                heads << row;
            }
            return cv::imdecode(bytes, cv::IMREAD_COLOR);
        };
        for (const BenchFraming& bf : BenchFramings(rng)) {
            const Framing& f = bf.framing;
            const cv::Mat photo = frame(bf, rng);
            cv::Mat normal;
            cv::resize(photo, normal, cv::Size(measuring.dst_width, measuring.dst_height), 0, 0, cv::INTER_LINEAR);
            CheckVerdict verdict;
            const FaceReport face = InspectFace(*faceDetector, normal, measuring, verdict);
            BenchResult r{p.name, bf.kind, bf.cell, f, face.faces.size(), {}, {}, false};
            if (face.faces.size() == 1) {
                r.box = face.faces.front();
                r.placement = *face.placement;
            }
            r.backgroundOk = !WalkBackground(normal, measuring).firstFailure;
            results.push_back(r);
        }
        // Crowns just above the top edge, for the head measure only: drawn from a generator of
        // their own and kept out of the tables, so the figures above stay as they were.
        if (heads.is_open())
            for (const BenchFraming& bf : CutFramings(cutRng))
                frame(bf, cutRng);
    }

    if (!tsvOut.empty()) {
        std::ofstream tsv(tsvOut);
        tsv << "person\tkind\tcell\tsize\thead\tcrown\tfaces\tratio_x\tratio_y\tbackground_ok";
        for (const auto& [name, s] : settings)
            tsv << '\t' << fs::path(name).filename().string();
        tsv << '\n';
        for (const BenchResult& r : results) {
            char row[200];
            std::snprintf(row, sizeof row, "%s\t%s\t%s\t%dx%d\t%.3f\t%.3f\t%zu\t%.4f\t%.4f\t%d", r.person.c_str(),
                          r.kind.c_str(), r.cell.empty() ? "-" : r.cell.c_str(), r.framing.size.width,
                          r.framing.size.height, r.framing.headShare, r.framing.crownShare, r.faces,
                          r.faces == 1 ? double(r.placement.ratioX) : -1.0,
                          r.faces == 1 ? double(r.placement.ratioY) : -1.0, r.backgroundOk);
            tsv << row;
            for (const auto& [name, s] : settings)
                tsv << '\t' << Accepts(s, r);
            tsv << '\n';
        }
    }

    const std::vector<std::string> kinds = {"standard", "small", "large", "cropped", "low"};
    std::printf("%zu people, %zu framed photos\n\n", people.size(), results.size());
    std::printf("Face ratios over the photos where exactly one face is found (min p5 median p95 max):\n\n");
    std::printf("| Class | n | one face | ratio_x | ratio_y |\n|---|---|---|---|---|\n");
    for (const std::string& kind : kinds) {
        Tally t;
        for (const BenchResult& r : results)
            if (r.kind == kind) {
                ++t.n;
                if (r.faces == 1) {
                    t.ratioX.push_back(r.placement.ratioX);
                    t.ratioY.push_back(r.placement.ratioY);
                }
            }
        auto q = [](std::vector<float> v) {
            if (v.empty())
                return std::string("-");
            std::ranges::sort(v);
            auto at = [&](double p) { return double(v[size_t(std::lround(p * double(v.size() - 1)))]); };
            char text[96];
            std::snprintf(text, sizeof text, "%.3f %.3f %.3f %.3f %.3f", at(0), at(0.05), at(0.5), at(0.95), at(1));
            return std::string(text);
        };
        std::printf("| %s | %d | %zu | %s | %s |\n", ClassTitle(kind), t.n, t.ratioX.size(), q(t.ratioX).c_str(),
                    q(t.ratioY).c_str());
    }

    for (const auto& [name, s] : settings) {
        std::printf("\n### %s (ratio_x %.2f-%.2f, ratio_y %.2f-%.2f)\n\n", name.c_str(), double(s.ratio_x_min),
                    double(s.ratio_x_max), double(s.ratio_y_min), double(s.ratio_y_max));
        std::printf("| Class | one face | wanted | rate |\n|---|---|---|---|\n");
        int wantedAll[2] = {0, 0}, countAll[2] = {0, 0};
        for (const std::string& kind : kinds) {
            const bool standard = kind == "standard";
            int n = 0, wanted = 0;
            for (const BenchResult& r : results)
                if (r.kind == kind && r.faces == 1) {
                    ++n;
                    wanted += Accepts(s, r) == standard;
                }
            wantedAll[standard] += wanted;
            countAll[standard] += n;
            std::printf("| %s | %d | %d %s | %.1f %% |\n", ClassTitle(kind), n, wanted,
                        standard ? "accepted" : "refused", n ? 100.0 * wanted / n : 0.0);
        }
        std::printf("| **all clearly off-standard** | %d | %d refused | %.1f %% |\n", countAll[0], wantedAll[0],
                    countAll[0] ? 100.0 * wantedAll[0] / countAll[0] : 0.0);

        std::printf("\nStandard grid (accepted / one face), head share down, crown share across:\n\n");
        std::printf("| head \\ crown | 0.030 | 0.075 | 0.120 |\n|---|---|---|---|\n");
        for (const char* head : {"0.62", "0.67", "0.72"}) {
            std::printf("| %s |", head);
            for (const char* crown : {"0.030", "0.075", "0.120"}) {
                const std::string cell = std::string(head) + "/" + crown;
                int n = 0, ok = 0;
                for (const BenchResult& r : results)
                    if (r.cell == cell && r.faces == 1) {
                        ++n;
                        ok += Accepts(s, r);
                    }
                std::printf(" %d/%d |", ok, n);
            }
            std::printf("\n");
        }

        std::printf("\nPer person (standard accepted; off-standard refused; photos without exactly one face;\n"
                    "crown from the hair line on the person's mask, or estimated from the landmarks):\n\n");
        std::printf("| Person | standard | off-standard | not one face | crown |\n|---|---|---|---|---|\n");
        for (const std::string& person : people) {
            int sn = 0, sok = 0, on = 0, ook = 0, other = 0;
            for (const BenchResult& r : results) {
                if (r.person != person)
                    continue;
                if (r.faces != 1) {
                    ++other;
                    continue;
                }
                if (r.kind == "standard") {
                    ++sn;
                    sok += Accepts(s, r);
                } else {
                    ++on;
                    ook += !Accepts(s, r);
                }
            }
            std::printf("| %s | %d/%d | %d/%d | %d | %s |\n", person.c_str(), sok, sn, ook, on, other,
                        estimatedCrown.contains(person) ? "estimated" : "hair line");
        }
    }
    int standardBackground = 0, standardN = 0;
    for (const BenchResult& r : results)
        if (r.kind == "standard") {
            ++standardN;
            standardBackground += r.backgroundOk;
        }
    std::printf("\nBackground stage on the standard framings (plain studio backdrops): %d of %d passed\n",
                standardBackground, standardN);
    return 0;
}


// Every face dlib finds in a picture: the point that picks it, its width and how far it is
// turned (nose tip off the jaw's middle, share of the jaw width; frontal below about 0.08).
int ListFaces(const std::vector<fs::path>& files)
{
    dlib::frontal_face_detector detector = dlib::get_frontal_face_detector();
    dlib::shape_predictor predictor;
    if (!LoadLandmarkModel(predictor))
        return 1;
    for (const fs::path& file : files) {
        cv::Mat image = cv::imread(file.string(), cv::IMREAD_COLOR);
        if (image.empty())
            continue;
        const double first = image.rows < 600 ? 2.0 : 1.0;  // as the bench reads it
        cv::resize(image, image, {}, first, first, cv::INTER_CUBIC);
        const dlib::cv_image<dlib::bgr_pixel> view(image);
        for (const dlib::rectangle& r : detector(view)) {
            const dlib::full_object_detection shape = predictor(view, r);
            const double jawMid = double(shape.part(0).x() + shape.part(16).x()) / 2.0;
            const double jaw = double(shape.part(16).x() - shape.part(0).x());
            const dlib::point c = dlib::center(r);
            std::printf("%s\t%.0f,%.0f\twidth %.0f\tturn %+.2f\n", file.c_str(), double(c.x()) / first,
                        double(c.y()) / first, double(r.width()) / first, (double(shape.part(30).x()) - jawMid) / jaw);
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "generate" && argc == 4)
        return Generate(argv[2], argv[3]);
    if (mode == "bench" && argc >= 5) {
        // bench <people list> <unpacked root> <setting.ini>... [--cascades DIR] [--tsv FILE] [--photos DIR]
        std::vector<fs::path> settingsFiles;
        fs::path cascades = "/usr/share/opencv4/haarcascades", tsv, photos, heads;
        for (int i = 4; i < argc; ++i) {
            const std::string arg = argv[i];
            if ((arg == "--cascades" || arg == "--tsv" || arg == "--photos" || arg == "--heads") && i + 1 < argc)
                (arg == "--cascades" ? cascades : arg == "--tsv" ? tsv : arg == "--photos" ? photos : heads) = argv[++i];
            else
                settingsFiles.emplace_back(arg);
        }
        if (!settingsFiles.empty())
            return Bench(argv[2], argv[3], settingsFiles, cascades, tsv, photos, heads);
    }
    if (mode == "faces" && argc > 2)
        return ListFaces(std::vector<fs::path>(argv + 2, argv + argc));
    if (mode == "measure" && (argc == 4 || argc == 5))
        return Measure(argv[2], argv[3], argc == 5 ? fs::path(argv[4]) : fs::path("/usr/share/opencv4/haarcascades"));
    std::fprintf(stderr,
                 "usage: %s generate <sources folder> <output folder>\n"
                 "       %s measure <fixtures folder> <setting.ini> [<cascade folder>]\n"
                 "       %s bench <people list> <unpacked packages> <setting.ini>... [--cascades DIR] [--tsv FILE]"
                 " [--photos DIR] [--heads FILE]\n",
                 argv[0], argv[0], argv[0]);
    return 2;
}
