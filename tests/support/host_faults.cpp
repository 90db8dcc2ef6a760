/*
 * Runs an export against a scripted peer that fails in one chosen way, then checks the result, the
 * buffers, the time taken and what was logged or printed. RunFaultMatrix sends each row through
 * RunRow and repeats the call against a good peer. FaultPeer hands each connection to Play, which
 * reads the request through the host kind's functions and then misbehaves as the fault asks. What
 * the peer learnt is stored under a lock when its script ends, so RunRow waits for the scripts
 * before it collects the session keys for the secret scan.
 */
#include "host_faults.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include <gtest/gtest.h>

#include "hexbytes.h"
#include "host_envelopes.h"
#include "host_keys.h"
#include "elapsed.h"
#include "scratch.h"

namespace olvextest {

namespace {
const char kGuardByte = '\xA5';
// Long enough for any call of the matrix to give up first.
const int kPeerPatienceMs = 30000;

// LogMark pairs its saved sizes with these names by index, so both of its methods must walk the
// list in the same order.
const char* const kApprovalLogs[] = {"olvexcomm.approval.", "olvexcomm.approvalaes.", "olvexcomm.approvalpg."};

std::string LogPath(const char* module) {
    return Join(Join(ScratchFolder(), "olvexcomm"), module + TodayStamp());
}

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

void Play(const HostKind& kind, HostFault fault, PeerConn& c, PeerSeen* seen) {
    // A request that did not come whole gets no reply in any fault, and its telegram stays empty,
    // which RunRow reports.
    if (!kind.read(c, seen)) return;
    switch (fault) {
    case HostFault::kSilent:
        // Holding the connection open makes the caller meet silence; returning at once would show
        // it a close instead.
        c.RecvUntilClosed(kPeerPatienceMs);
        return;
    case HostFault::kResetAfterRequest:
        c.Reset();
        return;
    case HostFault::kClosedMidAnswer: {
        const std::string a = kind.answer(*seen);
        c.Send(a.substr(0, a.size() / 2));
        return;
    }
    case HostFault::kLengthTooLong:
    case HostFault::kLengthNotDigits:
    case HostFault::kLengthNegative:
        c.Send(kind.badLength(*seen, fault));
        // The connection stays open after the bad answer, so the caller has to give up because of
        // the length field and not because the peer went away.
        c.RecvUntilClosed(kPeerPatienceMs);
        return;
    case HostFault::kTrickled:
        if (!SendTrickled(c, kind.answer(*seen))) return;
        break;
    default:
        if (!c.Send(kind.answer(*seen))) return;
        break;
    }
    // Only the trickled and the good answer come this far; a failed send has already returned.
    if (kind.after) kind.after(c);
}
}  // namespace

const char* HostFaultName(HostFault f) {
    switch (f) {
    case HostFault::kNone: return "good conversation";
    case HostFault::kRefused: return "connection refused";
    case HostFault::kSilent: return "accepted and silent";
    case HostFault::kClosedMidAnswer: return "closed mid-answer";
    case HostFault::kLengthTooLong: return "length prefix too long";
    case HostFault::kLengthNotDigits: return "length prefix not digits";
    case HostFault::kLengthNegative: return "length prefix negative";
    case HostFault::kTrickled: return "answer one byte at a time";
    case HostFault::kResetAfterRequest: return "reset after the request";
    }
    return "?";
}

HostKind EncryptedApprovalHost(const hostcipher::RsaKey& host, const std::string& plain, bool text) {
    HostKind k;
    k.read = [host, text](PeerConn& c, PeerSeen* s) {
        if (text && !c.Send("ENQ")) return false;
        EncryptedRequest seen;
        if (!ReadEncryptedRequest(c, 10000, host, &seen)) return false;
        s->telegram = seen.telegram;
        // The session key goes first because answer encrypts under secrets[0]. Play calls answer
        // only after read has succeeded, so the entry exists by then.
        s->secrets = {seen.key};
        return true;
    };
    k.answer = [plain](const PeerSeen& s) { return EncryptedAnswer(s.secrets[0], plain); };
    k.badLength = [](const PeerSeen&, HostFault f) {
        if (f == HostFault::kLengthTooLong) return "004091" + std::string(4091, 'Z');  // 4090 fit
        // Both fields keep the six-character width and five body bytes follow, so nothing but the
        // field's content is wrong.
        return std::string(f == HostFault::kLengthNotDigits ? "0000x5" : "-00005") + "ABCDE";
    };
    k.after = [text](PeerConn& c) {
        // Takes the caller's acknowledgement by length only, three bytes in the text handshake and
        // one otherwise, without checking what it says.
        c.Recv(text ? 3 : 1, 10000);
        c.Send(text ? "EOT" : "\x04");
        c.RecvUntilClosed(10000);
    };
    return k;
}

FaultPeer::FaultPeer(const HostKind& kind, HostFault fault) {
    if (fault == HostFault::kRefused) {
        // No peer is made in this case, so Connections gives 0 and WaitFor succeeds only for a
        // count of 0.
        port_ = UnusedPort();
        return;
    }
    // The script reaches lock_ and seen_ through this. Both are declared before peer_, so peer_ is
    // destroyed first; keep that order.
    peer_.reset(new TcpPeer([this, kind, fault](PeerConn& c, int) {
        PeerSeen seen;
        Play(kind, fault, c, &seen);
        std::lock_guard<std::mutex> hold(lock_);
        // Stored even when the read failed, so an incomplete request still counts as a
        // conversation. The order is that in which the scripts ended.
        seen_.push_back(seen);
    }));
    port_ = peer_->port();
}

std::vector<PeerSeen> FaultPeer::Seen() const {
    std::lock_guard<std::mutex> hold(lock_);
    return seen_;
}

bool SendTrickled(PeerConn& c, const std::string& bytes, int pauseMs) {
    for (char b : bytes) {
        if (!c.Send(std::string(1, b))) return false;
        SleepMs(pauseMs);
    }
    return true;
}

// The documented part is filled with the guard byte too, which is what lets Untouched tell that
// nothing was written there.
Guarded::Guarded(size_t size, size_t guard) : size_(size), bytes_(size + guard, kGuardByte) {}

bool Guarded::GuardIntact() const {
    return std::all_of(bytes_.begin() + static_cast<long>(size_), bytes_.end(),
                       [](char c) { return c == kGuardByte; });
}

bool Guarded::Untouched() const {
    return std::all_of(bytes_.begin(), bytes_.end(), [](char c) { return c == kGuardByte; });
}

LogMark::LogMark() {
    for (const char* m : kApprovalLogs) sizes_.push_back(ReadFile(LogPath(m)).size());
}

std::string LogMark::Since() const {
    std::string text;
    for (size_t i = 0; i < sizes_.size(); ++i) {
        const std::string all = ReadFile(LogPath(kApprovalLogs[i]));
        // A log no longer than at the mark adds nothing, and substr is never asked to start past
        // the end.
        if (all.size() > sizes_[i]) text += all.substr(sizes_[i]);
    }
    return text;
}

void RemoveApprovalLogs() {
    for (const char* m : kApprovalLogs) RemoveTree(LogPath(m));
}

std::string FoundSecret(const std::string& text, const std::vector<std::string>& secrets) {
    const std::string lower = Lower(text);
    for (const std::string& s : secrets) {
        // An empty secret would match any text and return "", which reads as "none found" and
        // would hide the secrets after it.
        if (s.empty()) continue;
        const std::string hex = ToHex(reinterpret_cast<const uint8_t*>(s.data()), s.size());
        if (text.find(s) != std::string::npos || lower.find(Lower(hex)) != std::string::npos) return hex;
    }
    return "";
}

namespace {
// One call against a peer playing fault; its cost in ms.
long RunRow(const FaultMatrix& m, const HostFaultRow& row) {
    SCOPED_TRACE(HostFaultName(row.fault));
    // The mark must be made before the call, or the call's own log lines would count as old text.
    const LogMark mark;
    FaultPeer peer(m.kind, row.fault);
    EXPECT_NE(peer.port(), 0);
    Guarded answer(m.answerSize), extra(m.extraSize);
    // Standard output is captured around the call alone, so the matrix's own progress lines stay
    // out of the scan.
    testing::internal::CaptureStdout();
    const Clock::time_point start = Clock::now();
    const int32_t r = m.call(peer.port(), answer, extra);
    const long ms = MsSince(start);
    const std::string out = testing::internal::GetCapturedStdout();

    EXPECT_EQ(r, row.result);
    EXPECT_TRUE(answer.GuardIntact()) << "written past the answer's " << m.answerSize << " bytes";
    EXPECT_TRUE(extra.GuardIntact()) << "written past the second buffer's " << m.extraSize << " bytes";
    if (row.answer.empty()) {
        EXPECT_TRUE(answer.Untouched()) << "answer buffer written";
    } else {
        EXPECT_EQ(answer.Head(row.answer.size()), row.answer);
    }
    if (m.checkExtra) m.checkExtra(row, extra);
    if (row.fault == HostFault::kSilent) {
        // With a wait of 1000 ms the silent row must take at least 700 ms and less than 15000 ms.
        EXPECT_GE(ms, m.waitMs * 7 / 10) << "gave up before its wait";
        EXPECT_LT(ms, m.waitMs * 10 + 5000) << "held the caller far beyond its wait";
    }
    std::vector<std::string> secrets = m.secrets;
    for (const std::string& k : KeyFileSecrets()) secrets.push_back(k);
    if (row.fault != HostFault::kRefused) {
        // The session keys are stored only when a script ends, so Seen has to come after this
        // wait. A refused row has no peer to wait for.
        EXPECT_TRUE(peer.WaitFor(row.conversations));
        const std::vector<PeerSeen> seen = peer.Seen();
        EXPECT_EQ(seen.size(), static_cast<size_t>(row.conversations));
        // The fault must come after a whole request, or the row tests nothing.
        for (const PeerSeen& s : seen) EXPECT_FALSE(s.telegram.empty()) << "the peer got no whole request";
        if (m.checkSeen) m.checkSeen(row, seen);
        for (const PeerSeen& s : seen)
            for (const std::string& k : s.secrets) secrets.push_back(k);
    }
    const std::string log = mark.Since();
    // Every export logs its exit: without it the scan below would see nothing.
    EXPECT_NE(log.find("OUT"), std::string::npos) << "the call left no log line";
    EXPECT_EQ(FoundSecret(log, secrets), "") << "in the log";
    EXPECT_EQ(FoundSecret(out, secrets), "") << "on standard output";
    // An empty row.answer marks a failing row here; rows with an expected answer need no
    // diagnostic.
    if (!m.failureSays.empty() && row.answer.empty()) {
        bool said = false;
        for (const std::string& text : m.failureSays) said = said || out.find(text) != std::string::npos;
        EXPECT_TRUE(said) << "no diagnostics captured: " << out;
    }
    return ms;
}
}  // namespace

std::vector<HostFaultRow> UniformRows(int32_t refused, int32_t failed, int32_t good, const std::string& answer) {
    // Each row keeps the default of one conversation. A host whose call connects again after a
    // failure needs rows of its own.
    return {
        {HostFault::kRefused, refused, ""},
        {HostFault::kSilent, failed, ""},
        {HostFault::kClosedMidAnswer, failed, ""},
        {HostFault::kLengthTooLong, failed, ""},
        {HostFault::kLengthNotDigits, failed, ""},
        {HostFault::kLengthNegative, failed, ""},
        {HostFault::kTrickled, good, answer},
        {HostFault::kResetAfterRequest, failed, ""},
    };
}

void RunFaultMatrix(const FaultMatrix& m, const std::vector<HostFaultRow>& rows) {
    for (const HostFaultRow& row : rows) {
        // The good conversation belongs in m.good. As a row it ends the matrix here, whereas the
        // checks inside RunRow let the remaining rows go on.
        ASSERT_NE(row.fault, HostFault::kNone);
        const long ms = RunRow(m, row);
        // The same call works again at once against a good peer.
        const long good = RunRow(m, m.good);
        std::printf("[ fault    ] %-28s %6ld ms, then the good call %5ld ms\n", HostFaultName(row.fault), ms, good);
    }
}

std::vector<std::string> KeyFileSecrets() {
    std::vector<std::string> out;
    const std::string& text = HostKeysText();
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        const size_t eq = line.find('=');
        // Section headings and other lines without "=" carry no value. Sections are not told
        // apart: the values of all of them count as secret.
        if (eq == std::string::npos) continue;
        std::string hex = line.substr(eq + 1);
        while (!hex.empty() && (hex.back() == '\r' || hex.back() == ' ')) hex.pop_back();
        // Exponents such as 010001 are no secret and would match anywhere.
        if (hex.size() < 32 || hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) continue;
        // Padded as in HexBytes, so that the bytes searched for equal those the host works with
        // and FromHex does not abort.
        if (hex.size() % 2 != 0) hex.insert(0, "0");
        const Bytes b = FromHex(hex);
        out.emplace_back(b.begin(), b.end());
    }
    return out;
}

}  // namespace olvextest
