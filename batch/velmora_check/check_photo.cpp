#include "check_photo.h"

#include "fix_photo.h"
#include "record_json.h"

namespace velmora_check {

using velmora::CheckOutcome;

CheckedPhoto CheckPhoto(CheckWorker& worker, const std::filesystem::path& photo)
{
    const CheckOutcome outcome = worker.checker.Check(photo);
    CheckedPhoto checked;
    checked.record = RecordOf(photo, outcome, worker.checker.Settings());
    if (worker.thumbnails && checked.record.normalisedSize) {
        // The accepted photo is at hand; a rejected one is decoded again, as the check keeps
        // only the tip picture.
        checked.record.thumbnail = outcome.accepted
                                       ? ThumbnailJpeg(outcome.display, *checked.record.normalisedSize)
                                       : worker.thumbnails->OfFile(photo, *checked.record.normalisedSize);
    }
    checked.json = JsonFields(checked.record, outcome);
    if (outcome.accepted) {
        checked.accepted = outcome.display;
        // Only a photo accepted as stored keeps its stamp; one checked in full is stamped anew.
        checked.stamped = outcome.reasons.front().finding == velmora::Finding::AcceptedStamped;
    }
    if (worker.fix) {
        // Made here, once the worker has its place in the run: the fixer keeps the checker's address.
        if (!worker.fixer)
            worker.fixer = std::make_unique<velmora::PhotoFixer>(worker.checker);
        checked.fix = FixOf(*worker.fixer, photo, outcome);
    }
    return checked;
}

}  // namespace velmora_check
