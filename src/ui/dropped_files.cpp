#include "ui/dropped_files.h"

namespace dorvath {

void DroppedFiles::reset() {
    receiving_ = skipping_ = false;
    name_.clear();
    bytes_.clear();
    bytes_.shrink_to_fit();  // up to the bound each time: give it back
    next_ = 0;
}

DroppedFiles::Step DroppedFiles::add(const FileChunk& c) {
    Step s;
    s.dropEnds = c.last && c.rest == 0;
    const bool starts = c.valid && c.seq == 0;
    if (receiving_ && (starts || !c.valid || c.name != name_ || c.seq != next_)) {
        // A piece missing or out of place: what came of the file is not the file.
        if (!skipping_) s.refused = name_ + ": it did not arrive whole";
        reset();
    }
    if (!c.valid) {
        if (s.refused.empty() && !c.name.empty()) s.refused = c.name + ": it did not arrive whole";
        return s;
    }
    if (!receiving_) {
        if (!starts) return s;  // the rest of a file given up already
        receiving_ = true;
        name_ = c.name;
    }
    ++next_;
    if (!skipping_ && bytes_.size() + c.bytes.size() > maxBytes_) {
        s.refused = name_ + ": it is too large";
        skipping_ = true;
        bytes_.clear();
        bytes_.shrink_to_fit();
    }
    if (!skipping_) bytes_ += c.bytes;
    if (c.last) {
        if (!skipping_) s.whole = DroppedFile{name_, std::move(bytes_)};
        reset();
    }
    return s;
}

}  // namespace dorvath
