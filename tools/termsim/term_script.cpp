/*
 * Turns one received telegram into one fixed-position answer and plays that exchange on a
 * connection. The script from MakeScript reads the request, applies the chosen fault or delay, and
 * sends what FieldAnswer builds. FieldAnswer echoes some request fields and asks OrderOf for the
 * networks to choose from. Offsets count from the first prefix digit, in requests and answers
 * alike. Nothing is shared between conversations except the script's own copy of the options.
 */
#include "term_script.h"

#include <cstdio>
#include <cstdlib>

namespace termsim {

namespace {
// Replaces as many bytes as it inserts, so later offsets stay valid as long as the text fits
// inside s.
void Put(std::string& s, size_t at, const std::string& text) { s.replace(at, text.size(), text); }

bool IsCodeChar(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

bool IsCardTelegram(const std::string& request) { return request.size() > 6 && request.compare(5, 2, "CI") == 0; }

// The telegram: four digits counting the bytes after them, or whatever
// came in the first second when it has no such prefix.
std::string ReadTelegram(olvextest::PeerConn& conn) {
    std::string head = conn.Recv(4, 10000);
    if (head.size() < 4) return head;
    for (char c : head)
        if (c < '0' || c > '9') return head + conn.Recv(4096, 300);
    // Four digits give at most 9999, so atoi cannot overflow. The prefix stays in front because
    // the field offsets include it.
    return head + conn.Recv(static_cast<size_t>(std::atoi(head.c_str())), 10000);
}
}  // namespace

bool ParseFault(const std::string& name, Fault* out) {
    if (name == "none") *out = Fault::kNone;
    else if (name == "close") *out = Fault::kClose;
    else if (name == "silent") *out = Fault::kSilent;
    else if (name == "split") *out = Fault::kSplit;
    else if (name == "refuse") *out = Fault::kRefuse;
    else return false;
    return true;
}

std::string OrderOf(const std::string& request) {
    const bool card = IsCardTelegram(request);
    // The marker lies before the first order byte, so the single size check below covers both
    // reads.
    const size_t marker = card ? 167 : 81, from = card ? 168 : 98, width = card ? 15 : 16;
    if (request.size() <= from || request[marker] != 'V') return "";
    std::string order;
    for (size_t i = from; i < request.size() && i < from + width && IsCodeChar(request[i]); ++i) order += request[i];
    // Keeps whole three-character codes only: 7 characters give 6, and 2 give an empty order.
    return order.substr(0, order.size() / 3 * 3);
}

std::string FieldAnswer(const std::string& request, const Options& o) {
    std::string req = request;
    // Padding keeps the fixed-offset reads below in range for a short request; substr would throw
    // past the end.
    if (req.size() < 456) req.resize(456, ' ');
    std::string a(458 + o.rest.size(), ' ');
    char prefix[16];
    // With no extra text the answer is 458 bytes and the prefix reads 0454.
    std::snprintf(prefix, sizeof prefix, "%04d", static_cast<int>(a.size() - 4));
    Put(a, 0, prefix);
    a[4] = '\x02';
    const bool card = IsCardTelegram(request);
    Put(a, 5, card ? std::string("CJ") : req.substr(5, 2));
    Put(a, 7, req.substr(7, 2));
    Put(a, 9, "0210");
    a[13] = req[13];
    Put(a, 14, req.substr(14, 10));  // the terminal's id echoed
    a[40] = o.decline ? 'X' : 'O';
    if (card) {
        Put(a, 33, o.decline ? "99" : "10");
        a[35] = o.decline ? 'X' : 'O';
    }
    Put(a, 49, "000012345678");       // approval number
    Put(a, 291, o.decline ? "E0001" : "00000");
    Put(a, 296, o.decline ? "DECLINED" : "APPROVED");
    const std::string order = OrderOf(request);
    if (!order.empty()) {
        std::string served = order.substr(0, 3), mark = "   ";
        if (o.leaveFirst) {
            // An order of one network has no second, so the first still serves but is marked ERR.
            if (order.size() >= 6) served = order.substr(3, 3);
            mark = "ERR";
        }
        Put(a, card ? 242 : 360, served + mark + "  ");
    }
    // The extra text ends just before the last two bytes, which take ETX and CR.
    Put(a, 456, o.rest);
    a[a.size() - 2] = '\x03';
    a[a.size() - 1] = '\r';
    return a;
}

olvextest::PeerScript MakeScript(const Options& o) {
    // Captures the options by value, so the script may outlive the caller's object.
    return [o](olvextest::PeerConn& conn, int index) {
        std::string request = ReadTelegram(conn);
        if (!o.quiet) {
            std::string order = OrderOf(request);
            std::printf("terminal %d: telegram of %zu bytes%s%s\n", index, request.size(),
                        order.empty() ? "" : ", network order ", order.c_str());
            std::fflush(stdout);
        }
        if (o.fault == Fault::kClose || request.empty()) {
            conn.Close();
            return;
        }
        if (o.fault == Fault::kSilent) {
            conn.RecvUntilClosed(24 * 3600 * 1000);
            conn.Close();
            return;
        }
        if (o.delayMs > 0) olvextest::SleepMs(o.delayMs);
        const std::string answer = FieldAnswer(request, o);
        if (o.fault == Fault::kSplit) {
            // A step of 0 would never advance the loop. With 100, a 458-byte answer goes out as
            // four full pieces and one of 58.
            const size_t step = o.splitBytes > 0 ? o.splitBytes : 1;
            for (size_t at = 0; at < answer.size(); at += step) {
                if (!conn.Send(answer.substr(at, step))) break;
                if (at + step < answer.size()) olvextest::SleepMs(100);
            }
        } else {
            conn.Send(answer);
        }
        conn.RecvUntilClosed(10000);  // the library closes after the answer
        conn.Close();
    };
}

}  // namespace termsim
