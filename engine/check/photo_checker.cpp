/*
 * Checks a photo through fixed stages in order (JPEG signature, stamp, file length, decoded
 * dimensions, background, face), each writing its verdict flag and stopping at the first that
 * fails. Rejecting sets a tip picture taken from a per-checker cache; after a rejection, later
 * stages that can still be measured add advice to `further` without touching the verdict.
 * PhotoChecker keeps the settings, program folder, optional detector, stamp trust and tip cache in
 * State. Each Check or CheckBytes builds a short-lived Run over that State and the photo's bytes,
 * then moves its outcome out.
 */
#include "velmora/photo_checker.h"

#include <map>
#include <string>
#include <utility>

#include "advice/advisories.h"
#include "check/stages.h"
#include "jpeg/decode.h"
#include "jpeg/exif_orientation.h"
#include "io/file_bytes.h"
#include "rules/file_tests.h"

namespace velmora {

namespace {

// The photo's bytes as the stages need them: both ends for the signature and the stamp,
// and the whole file for decoding when it was not too large to read.
struct PhotoBytes {
    // The file's full length, kept even when `whole` is empty.
    std::uintmax_t length = 0;
    std::span<const std::uint8_t> head;
    std::span<const std::uint8_t> tail;
    // Empty when the file was larger than kMaxPhotoBytes; Decode then reports TooManyBytes instead
    // of decoding.
    std::optional<std::span<const std::uint8_t>> whole;
};

}  // namespace

// Only flags this outcome wrote are copied, so stages it never reached keep the values already in
// `kept`. For example, a check that stopped at the signature wrote only `jpeg`, so `kept.stamped`
// and the others stay unchanged.
void CheckOutcome::MergeInto(CheckVerdict& kept) const
{
    // One lambda serves every flag by taking a pointer to the member.
    const auto merge = [&](bool CheckVerdict::*flag) {
        if (written.*flag)
            kept.*flag = verdict.*flag;
    };
    merge(&CheckVerdict::jpeg);
    merge(&CheckVerdict::stamped);
    merge(&CheckVerdict::sizeOk);
    merge(&CheckVerdict::dimsOk);
    merge(&CheckVerdict::backgroundOk);
    merge(&CheckVerdict::faceOk);
    merge(&CheckVerdict::positionOk);
}

// For example, a TipImage whose value is 3 gives tips/state3.jpg; Reject joins this to the program
// folder.
std::filesystem::path TipPicturePath(TipImage tip)
{
    return std::filesystem::path("tips") / ("state" + std::to_string(static_cast<int>(tip)) + ".jpg");
}

struct PhotoChecker::State {
    CheckSettings settings;
    std::filesystem::path programDir;
    std::optional<FaceDetector> detector;
    bool trustStamp = true;
    // An entry is added once per tip even when its picture fails to decode, so a missing picture
    // is not read again and stays empty.
    std::map<TipImage, Image> tips;  // decoded on first use

    // One check from the first stage to the verdict.
    class Run;
};

class PhotoChecker::State::Run {
public:
    // Holds references to the state and the bytes, so a Run must not outlive either; callers use
    // it as a temporary. fileBytes is set first, so even an unreadable file reports its length
    // (0).
    Run(State& state, const PhotoBytes& photo) : m_state(state), m_photo(photo) { m_outcome.fileBytes = photo.length; }

    CheckOutcome Finish()
    {
        Stages();
        // The note is added only when the stamp was found but ignored and no error (such as a
        // missing detector) ended the check.
        if (m_outcome.verdict.stamped && !m_state.trustStamp && m_outcome.error == CheckError::None)
            m_outcome.reasons.push_back(Plain(Finding::StampIgnored));
        // The outcome is moved out, so each Run yields only one result.
        return std::move(m_outcome);
    }

    CheckOutcome Unreadable()
    {
        // Nothing of the file could be read: answered like a file that is not a JPEG.
        m_outcome.error = CheckError::FileUnreadable;
        Write(&CheckVerdict::jpeg, false);
        Reject(TipImage::NotJpeg);
        return std::move(m_outcome);
    }

private:
    const CheckSettings& Settings() const { return m_state.settings; }

    void Write(bool CheckVerdict::*flag, bool value)
    {
        m_outcome.verdict.*flag = value;
        m_outcome.written.*flag = true;
    }

    // Reject adds no reason and does not stop the stages; callers push their reason first and
    // return right after.
    void Reject(TipImage tip)
    {
        m_outcome.accepted = false;
        m_outcome.tip = tip;
        // A tip picture that cannot be read leaves the preview empty; the verdict stands.
        auto [cached, added] = m_state.tips.try_emplace(tip);
        // Only the first insertion reads the file; later rejections with the same tip reuse the
        // cached image.
        if (added)
            cached->second = DecodeJpegFile(m_state.programDir / TipPicturePath(tip));
        // A copy, so that nobody who draws on the display changes the next rejection's tip.
        m_outcome.display = cached->second.clone();
    }

    void Accept(const Image& photo, Finding finding)
    {
        m_outcome.accepted = true;
        m_outcome.tip.reset();
        m_outcome.display = photo;
        // Inserted at the front, so the acceptance comes before the stretch and face notes added
        // earlier.
        m_outcome.reasons.insert(m_outcome.reasons.begin(), Plain(finding));
    }

    // Decodes the whole file; an empty image (and the reason) when it cannot.
    Image Decode()
    {
        if (!m_photo.whole) {
            m_outcome.decodeFailure = DecodeFailure::TooManyBytes;
            return {};
        }
        DecodedJpeg decoded = DecodeJpegStrict(*m_photo.whole);
        m_outcome.decodeFailure = decoded.failure;
        // storedSize is set only when a decode succeeds.
        if (!decoded.image.empty())
            m_outcome.storedSize = decoded.image.size();
        return std::move(decoded.image);
    }

    void RejectUndecodable()
    {
        m_outcome.reasons.push_back(Plain(Finding::Undecodable));
        Reject(TipImage::BadDimensions);
    }

    void Note(const std::vector<Reason>& notes)
    {
        m_outcome.reasons.insert(m_outcome.reasons.end(), notes.begin(), notes.end());
    }

    void NoteStretch(cv::Size stored)
    {
        if (auto note = StretchNote(stored, Settings()))
            m_outcome.reasons.push_back(*note);
    }

    // ---- Further findings: after the verdict is fixed, the later stages that can still be
    // measured run for advice only. They write no flag and no measurement of the verdict's.

    void Further(const std::vector<Reason>& reasons)
    {
        m_outcome.further.insert(m_outcome.further.end(), reasons.begin(), reasons.end());
    }

    void FurtherFace(const Image& normalised)
    {
        // Without a detector, no further face findings are given.
        if (m_state.detector)
            Further(JudgeFace(*m_state.detector, normalised, Settings()).reasons);
    }

    void FurtherBackgroundAndFace(const Image& normalised)
    {
        BackgroundFindings background = JudgeBackground(normalised, Settings());
        // Plain is also false when the walk examined nothing; a fault is kept only when one was
        // described.
        if (!background.Plain()) {
            m_outcome.further.push_back(Plain(Finding::BackgroundNotPlain));
            if (background.fault)
                m_outcome.backgroundFault = std::move(background.fault);
        }
        FurtherFace(normalised);
    }

    // After the file length failed: the photo is decoded only when the check would have read it
    // whole, under the same limits; one that cannot be decoded has nothing further to tell.
    void FurtherAfterFileSize()
    {
        if (!m_photo.whole)
            return;
        Image decoded = DecodeJpegStrict(*m_photo.whole).image;
        if (decoded.empty())
            return;
        m_outcome.storedSize = decoded.size();
        Further(DimensionReasons(decoded.size(), Settings()));
        Image normalised = Normalise(decoded, Settings());
        // Frees the full-size pixels before the background and face stages run on the normalised
        // copy.
        decoded.release();
        FurtherBackgroundAndFace(normalised);
    }

    void Stages()
    {
        const CheckSettings& s = Settings();
        // The orientation can only be read from the whole file.
        if (m_photo.whole)
            m_outcome.orientation = ReadExifOrientation(*m_photo.whole);

        m_outcome.stage = CheckStage::Signature;
        Write(&CheckVerdict::jpeg, StartsWithJpegMarker(m_photo.head));
        if (!m_outcome.verdict.jpeg) {
            m_outcome.reasons.push_back(Plain(Finding::NotJpeg));
            return Reject(TipImage::NotJpeg);
        }

        // A photo this program saved has passed already: show it as stored.
        m_outcome.stage = CheckStage::Stamp;
        Write(&CheckVerdict::stamped, EndsWithCheckStamp(m_photo.tail));
        // A trusted stamp accepts the photo as stored, with no normalising and no later tests;
        // only a failed decode rejects it.
        if (m_outcome.verdict.stamped && m_state.trustStamp) {
            const Image stored = Decode();
            return stored.empty() ? RejectUndecodable() : Accept(stored, Finding::AcceptedStamped);
        }

        // Normalise-only skips the length, dimension, background and face tests; the only possible
        // note is the stretch.
        if (s.NormaliseOnly()) {
            m_outcome.stage = CheckStage::NormaliseOnly;
            const Image decoded = Decode();
            if (decoded.empty())
                return RejectUndecodable();
            NoteStretch(decoded.size());
            return Accept(Normalise(decoded, s), Finding::AcceptedNormalised);
        }

        m_outcome.stage = CheckStage::FileSize;
        Write(&CheckVerdict::sizeOk, IsFileLengthAccepted(m_photo.length, s));
        if (!m_outcome.verdict.sizeOk) {
            const auto length = static_cast<double>(m_photo.length);
            const double minimum = static_cast<double>(MinimumFileLength(s));
            const auto maximum = MaximumFileLength(s);
            // Lengths below the minimum ask to raise and use the key pic_min_size; anything else
            // that failed is above the maximum and asks to lower.
            Reason reason = length < minimum
                                ? Bound(Finding::FileTooSmall, length, minimum, maximum, Direction::Raise, "pic_min_size")
                                : Bound(Finding::FileTooLarge, length, minimum, maximum, Direction::Lower, "pic_max_size");
            // A length equal to either limit passes, so both bounds are reported as inclusive.
            reason.lowInclusive = reason.highInclusive = true;
            m_outcome.reasons.push_back(reason);
            Reject(TipImage::FileSizeOutsideWindow);
            // The rejection comes first, so the verdict is fixed before any further findings are
            // gathered.
            return FurtherAfterFileSize();
        }

        m_outcome.stage = CheckStage::Dimensions;
        Image normalised;
        cv::Size stored;
        {
            const Image decoded = Decode();
            if (decoded.empty()) {
                // Written as false so that MergeInto records the failure of an undecodable photo.
                Write(&CheckVerdict::dimsOk, false);
                return RejectUndecodable();
            }
            stored = decoded.size();
            auto reasons = DimensionReasons(stored, s);
            Write(&CheckVerdict::dimsOk, reasons.empty());
            if (!reasons.empty()) {
                // The reasons are replaced, which is safe because nothing has been added on this
                // path yet.
                m_outcome.reasons = std::move(reasons);
                Reject(TipImage::BadDimensions);
                // Normalised as the face stage would, so that a landscape group is told its faces.
                return FurtherBackgroundAndFace(Normalise(decoded, s));
            }
            normalised = Normalise(decoded, s);
        }  // the decoded source is released here

        m_outcome.stage = CheckStage::Background;
        BackgroundFindings background = JudgeBackground(normalised, s);
        // When no strip was examined, backgroundOk stays unwritten, but the photo is still
        // rejected below because Plain is false.
        if (background.walk.examined)
            Write(&CheckVerdict::backgroundOk, !background.walk.firstFailure);
        if (!background.Plain()) {
            m_outcome.backgroundFailure = background.walk.firstFailure;
            m_outcome.backgroundFault = std::move(background.fault);
            m_outcome.reasons.push_back(Plain(Finding::BackgroundNotPlain));
            Reject(TipImage::BackgroundNotPlain);
            return FurtherFace(normalised);
        }

        m_outcome.stage = CheckStage::Face;
        if (!m_state.detector) {
            // Without a detector no face can be found; the photo is not judged on it.
            m_outcome.error = CheckError::DetectorUnavailable;
            Write(&CheckVerdict::faceOk, false);
            return Reject(TipImage::NoSingleFace);
        }
        FaceFindings face = JudgeFace(*m_state.detector, normalised, s);
        m_outcome.faces = std::move(face.report.faces);
        m_outcome.placement = face.report.placement;
        m_outcome.head = face.head;
        // Advisories are measured whenever exactly one face is found, even if it is badly placed.
        if (m_outcome.faces.size() == 1)
            m_outcome.advisories = JudgeAdvisories(MeasureAdvisories(normalised, m_outcome.faces.front()));
        Write(&CheckVerdict::faceOk, face.verdict.faceOk);
        // NoSingleFace leaves positionOk unwritten, because there is no single face to place.
        switch (face.report.result) {
        case FaceResult::NoSingleFace:
            m_outcome.reasons = std::move(face.reasons);
            return Reject(TipImage::NoSingleFace);
        case FaceResult::BadlyPlacedFace:
            Write(&CheckVerdict::positionOk, false);
            m_outcome.reasons = std::move(face.reasons);
            Note(face.notes);
            return Reject(TipImage::FaceBadlyPlaced);
        case FaceResult::FaceAccepted:
            Write(&CheckVerdict::positionOk, true);
            break;
        }
        // Notes go in before Accept, which puts its finding ahead of them.
        NoteStretch(stored);
        Note(face.notes);
        Accept(normalised, Finding::Accepted);
    }

    State& m_state;
    const PhotoBytes& m_photo;
    CheckOutcome m_outcome;
};

PhotoChecker::PhotoChecker(const CheckSettings& settings, std::filesystem::path programDir)
    : m_state(std::make_unique<State>())
{
    m_state->settings = settings;
    m_state->programDir = std::move(programDir);
    // If loading fails, the optional stays empty; checks still run, but the face stage rejects
    // with DetectorUnavailable.
    m_state->detector = FaceDetector::Load(m_state->programDir / kFaceCascadeFileName);
}

PhotoChecker::~PhotoChecker() = default;
PhotoChecker::PhotoChecker(PhotoChecker&&) noexcept = default;
PhotoChecker& PhotoChecker::operator=(PhotoChecker&&) noexcept = default;

bool PhotoChecker::HasFaceDetector() const noexcept { return m_state->detector.has_value(); }

const CheckSettings& PhotoChecker::Settings() const noexcept { return m_state->settings; }

const std::filesystem::path& PhotoChecker::ProgramDirectory() const noexcept { return m_state->programDir; }

void PhotoChecker::TrustStamp(bool trust) noexcept { m_state->trustStamp = trust; }

CheckOutcome PhotoChecker::Check(const std::filesystem::path& photo)
{
    // Files above kMaxPhotoBytes are still read for their ends and length, but not whole.
    const std::optional<PhotoFileData> data = ReadPhotoFile(photo, kMaxPhotoBytes);
    if (!data) {
        const PhotoBytes nothing;
        // With empty bytes the Run answers FileUnreadable, like a non-JPEG.
        return State::Run(*m_state, nothing).Unreadable();
    }
    PhotoBytes bytes{data->length, data->head, data->tail, std::nullopt};
    if (data->whole)
        bytes.whole = std::span<const std::uint8_t>(data->contents);
    return State::Run(*m_state, bytes).Finish();
}

CheckOutcome PhotoChecker::CheckBytes(std::span<const std::uint8_t> bytes)
{
    // For input shorter than kPhotoEndBytes, head and tail each cover all of it.
    const std::size_t ends = std::min(kPhotoEndBytes, bytes.size());
    const PhotoBytes photo{bytes.size(), bytes.first(ends), bytes.last(ends),
                           bytes.size() <= kMaxPhotoBytes ? std::optional(bytes) : std::nullopt};
    return State::Run(*m_state, photo).Finish();
}

}  // namespace velmora
