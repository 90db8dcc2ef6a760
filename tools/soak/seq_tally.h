// The soak run's count of one family's numbered replies, in the order the
// window took them.  When the library posts one message per reply, in
// order, the i-th message is reply first + i.  A reply's buffer is valid
// until the next reply of its kind (SPDCAT: until 16 more frames), so a
// window that falls behind reads a newer number there, or the buffer
// while it is refilled (no number): "overtaken", and harmless once the
// window catches up and reads first + i again.  A number below first + i
// means a message too many (a reply posted twice, or replies out of
// order): duplicated.  A window that stays ahead of first + i for
// `confirm` messages running has lost replies: first moves up by the
// least lead of that run.  (Replies come in batches of one read, some 40
// at 5 ms; a window can be behind for several batches, hence the long
// run: kConfirm by default.)  The first `confirm` messages only settle first (the very first
// may have been overtaken); a run ahead at the end is shown, not judged.
#pragma once
#include <cstdint>
#include <string>

namespace olvexsoak {

struct Tally {
    uint64_t messages = 0;    // messages of the numbered kind taken, readable or not
    uint64_t merged = 0;      // messages that held more than one number (counted as each)
    uint64_t unreadable = 0;  // of them, read while the buffer was refilled
    uint64_t overtaken = 0;   // of them, read after a newer reply had refilled the buffer
    uint64_t other = 0;       // messages of the family of another kind
    uint64_t lost = 0;        // replies that made no message
    uint64_t duplicated = 0;  // messages too many (posted twice or out of order)
    uint64_t aheadAtEnd = 0;  // messages of the last run ahead (not judged)
    uint64_t first = 0, last = 0;  // the numbers read first and highest
};

// What one message was to the ones before it.
enum class Step { kFirst, kInStep, kOvertaken, kUnreadable, kDuplicated };

class SeqTally {
public:
    static constexpr uint64_t kConfirm = 2000;
    explicit SeqTally(uint64_t confirm = kConfirm) : confirm_(confirm) {}
    // A message's number.
    Step Add(uint64_t seq);
    // A message that held several numbers (QR codes run together): each
    // counts as a message of its own.
    void Merged() { ++t_.merged; }
    // A message of the numbered kind whose data hold no number.
    Step Unreadable();
    void Other() { ++t_.other; }
    Tally Get() const;

private:
    const uint64_t confirm_;
    Tally t_;
    bool started_ = false;
    uint64_t index_ = 0;    // of the next message
    int64_t base_ = 0;      // first - index of the first message: number = base + index
    uint64_t run_ = 0;      // messages running that read ahead of base
    int64_t runLead_ = 0;   // the least lead in that run
};

// The number after tag in data: tag and eight digits, anywhere in the
// bytes.  False when there is none.
bool FindNumber(const std::string& data, char tag, uint64_t* seq);

}  // namespace olvexsoak
