/*
 * Judges each message by its number minus its position, compared with base_, the offset expected
 * so far. Add moves base_ down for duplicates and up for losses, so one event is not counted again
 * at every later message.
 */
#include "seq_tally.h"

namespace olvexsoak {

Step SeqTally::Add(uint64_t seq) {
    ++t_.messages;
    const uint64_t index = index_++;
    // Numbers 100, 101 at positions 0, 1 both give offset 100; 103 at position 2 gives 101, a lead
    // of 1.
    const int64_t offset = static_cast<int64_t>(seq) - static_cast<int64_t>(index);
    if (!started_) {
        started_ = true;
        t_.first = t_.last = seq;
        base_ = offset;
        return Step::kFirst;
    }
    if (seq > t_.last) t_.last = seq;
    if (offset < base_ && index < confirm_) {
        // The first message itself was overtaken: the count starts lower.
        base_ = offset;
        run_ = 0;
        return Step::kInStep;
    }
    if (offset < base_) {
        // Older than this message's own reply: never a refilled buffer.
        t_.duplicated += static_cast<uint64_t>(base_ - offset);
        base_ = offset;
        run_ = 0;
        return Step::kDuplicated;
    }
    if (offset == base_) {
        run_ = 0;
        return Step::kInStep;
    }
    const int64_t lead = offset - base_;
    // The least lead is what the whole run has in common: leads 3, 1, 2 with confirm_ at 3 count
    // one reply lost and raise base_ by 1.
    runLead_ = run_ == 0 || lead < runLead_ ? lead : runLead_;
    ++t_.overtaken;
    if (++run_ >= confirm_) {
        // Never caught up: the replies behind the least lead made no message.
        t_.lost += static_cast<uint64_t>(runLead_);
        base_ += runLead_;
        run_ = 0;
    }
    return Step::kOvertaken;
}

Step SeqTally::Unreadable() {
    ++t_.messages;
    ++t_.unreadable;
    // The position still advances, so the next number lines up; run_ stays, so this neither ends
    // nor lengthens a run ahead.
    ++index_;
    return Step::kUnreadable;
}

Tally SeqTally::Get() const {
    Tally t = t_;
    t.aheadAtEnd = run_;
    return t;
}

bool FindNumber(const std::string& data, char tag, uint64_t* seq) {
    for (size_t at = data.find(tag); at != std::string::npos; at = data.find(tag, at + 1)) {
        // A tag and eight digits take nine bytes, and any later tag has fewer left, so the search
        // can end.
        if (data.size() - at < 9) return false;
        uint64_t v = 0;
        size_t i = 1;
        for (; i < 9; ++i) {
            char c = data[at + i];
            if (c < '0' || c > '9') break;
            v = v * 10 + static_cast<uint64_t>(c - '0');
        }
        if (i == 9) {
            *seq = v;
            return true;
        }
    }
    return false;
}

}  // namespace olvexsoak
