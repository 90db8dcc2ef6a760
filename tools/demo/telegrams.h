// The telegrams the demo POS sends, the answers it asks the host simulator
// to give, and how it shows them: the demo's own layouts, laid out where the
// library reads and masks them.
#pragma once
#include <string>

namespace demo {

// Kind 2, plain framing: four digits counting the rest, STX, "NA", then
// terminal, time, amount and the track data at 38-68 (where the log masks).
std::string PlainTelegram(const std::string& track);
// Kind 6 credit ("HA"): STX, length, "0", entry mode, code, header, then the
// fields RequestEnc fills from the card block: the card number field at 107
// with its "1", 16 bytes, the 16-byte block value, F1 and the chip field.
std::string CardBlockTelegram();

// Answer bodies for olvex_hostsim --answer-hex.
std::string PlainAnswer();
// Kind 6 with "IC" at 6-7, response code at 10-11, approval number at
// 12-19, and after the field at 82 the three issuer data fields.
std::string ChipAnswer();

std::string ToHex(const std::string& bytes);
bool FromHex(const std::string& hex, std::string* bytes);

// Text fit to print: control bytes as '.', in every run of 12 or more
// digits all but the first 6 and last 4 as '*' (a run after '=' wholly),
// runs of spaces as one.
std::string Shown(const std::string& bytes);

// One line about a reader's card block: entry mode, masked card number,
// chip data; never its encrypted fields.  Track text is shown masked.
std::string DescribeCardBlock(const std::string& block);

}  // namespace demo
