// The cancellation rules as a table: a request and an approval answer per
// rule, and the cancellation telegram the rule must give (empty: none
// applies).  Shared by the request tests and the cancellation fuzz
// target's seeds.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace olvextest {
namespace cancelrows {

constexpr char kFs = '\x1C';

// Letters only: no digit, FS, CR or NUL that a rule could mistake.
inline std::string Pattern(size_t n, int seed) {
    // The letter moves by 7 per position and repeats only after 26, so a field copied from a
    // slightly wrong offset shows up in the comparison. Seed 1 starts B, I, P.
    std::string s(n, ' ');
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>('A' + (i * 7 + static_cast<size_t>(seed)) % 26);
    return s;
}
// Overwrites in place and keeps the length as long as the text ends inside s; a longer text would
// make the string grow.
inline void Put(std::string& s, size_t at, const std::string& text) { s.replace(at, text.size(), text); }
// Bytes a..b inclusive.
inline std::string Sub(const std::string& s, size_t a, size_t b) { return s.substr(a, b - a + 1); }
// Fills with zeros to four digits, so 96 becomes "0096". Values must stay below 10000, or a fifth
// digit shifts everything behind it.
inline std::string Digits4(size_t v) {
    char t[8];
    std::snprintf(t, sizeof t, "%04d", static_cast<int>(v));
    return t;
}
// A counted answer of n bytes in all.
inline std::string Answer(size_t n) {
    std::string a = Pattern(n, 3);
    // The count leaves out its own four digits, so Answer(100) starts with "0096".
    Put(a, 0, Digits4(n - 4));
    return a;
}

// kind selects the group of rules that req and ans are tried against. The texts may contain NUL
// bytes, so their length must come from the string and not from a terminator.
struct Row {
    const char* name;
    int32_t kind;
    std::string req, ans, cxl;  // cxl empty: no cancellation applies
};

// Each block fills a request and an answer with pattern letters, then sets just the bytes its rule
// looks at. The expected telegram is put together from fixed offsets of the two, so the table
// doubles as a description of the layouts.
inline std::vector<Row> Rows() {
    std::vector<Row> rows;
    {   // kind 1 "CA": layout 1 around the first FS
        std::string req = Pattern(300, 1), ans = Answer(100);
        // The literal is split because C is a hex digit and would otherwise be read as part of the
        // \x escape.
        Put(req, 0, "\x02" "CA");
        req[40] = kFs;
        // The approval mark; its offset differs between the kinds, and the six bytes behind it are
        // copied into the telegram.
        ans[27] = 'O';
        // The first byte after the separator at 40. The piece up to f - 1 therefore still includes
        // the separator, and the later pieces are counted from f.
        const size_t f = 41;
        std::string cxl = "\x02" "CC" + Sub(req, 3, f - 1) + req.substr(f, 38) + Sub(ans, 70, 77) +
                          Sub(ans, 28, 33) + req.substr(f + 38, 20) + req.substr(f + 128, 4) + "  \x03\r";
        rows.push_back({"kind 1 CA", 1, req, ans, cxl});
    }
    {   // kind 1 "bq": 273 bytes with the zero filler
        std::string req = Pattern(200, 2), ans = Answer(170);
        Put(req, 0, "\x02" "bq");
        ans[27] = 'O';
        // The pieces add up to 273: 3 + 101 + 9 + 12 + 6 + 77 + 1 + 60 + 4.
        std::string cxl = "\x02" "bs" + Sub(req, 3, 103) + Sub(ans, 71, 79) + Sub(ans, 147, 158) +
                          Sub(ans, 28, 33) + Sub(req, 104, 180) + " " + std::string(60, '\0') + "02\x03\r";
        rows.push_back({"kind 1 bq", 1, req, ans, cxl});
    }
    {   // kind 2 "NA": layout 2 with the request's tail
        std::string req = Pattern(260, 3), ans = Answer(90);
        Put(req, 0, "0256\x02NA");
        ans[31] = 'O';
        // The last piece depends on the request's own count: 256 - 198 gives 58 bytes from 202,
        // which ends exactly at byte 259. The body is then 202 bytes long, and its prefix is
        // counted from it.
        std::string body = "\x02" "NC" + Sub(req, 7, 107) + Sub(ans, 74, 81) + Sub(ans, 32, 37) +
                           Sub(req, 108, 127) + Sub(req, 194, 197) + "  " + req.substr(202, 256 - 198);
        rows.push_back({"kind 2 NA", 2, req, ans, Digits4(body.size()) + body});
    }
    {   // kind 3 "bq": 277 bytes, prefix 0273
        std::string req = Pattern(200, 4), ans = Answer(170);
        Put(req, 0, "0196\x02" "bq");
        ans[31] = 'O';
        // The same layout as the kind 1 telegram, but the four count digits in front of both
        // messages move every offset up by 4.
        std::string cxl = "0273\x02" "bs" + Sub(req, 7, 107) + Sub(ans, 75, 83) + Sub(ans, 151, 162) +
                          Sub(ans, 32, 37) + Sub(req, 108, 184) + " " + std::string(60, '\0') + "02\x03\r";
        rows.push_back({"kind 3 bq", 3, req, ans, cxl});
    }
    // Builds a 300-byte request whose count, 0296, is correct. The telegrams start as a copy of it
    // and change only bytes in place, so length and count stay right.
    auto kind4 = [](const char* code, const std::string& mark191, const std::string& at72) {
        std::string req = Pattern(300, 5);
        Put(req, 0, "0296\x02");
        Put(req, 5, code);
        Put(req, 191, mark191);
        Put(req, 72, at72);
        return req;
    };
    {
        std::string req = kind4("JA", "KKOM", "QQ"), ans = Answer(100), cxl = req;
        ans[33] = 'O';
        Put(cxl, 5, "JE");
        Put(cxl, 128, Sub(ans, 79, 90));
        Put(cxl, 140, Sub(ans, 34, 39));
        Put(cxl, 33, "T");
        rows.push_back({"kind 4 JA KKOM", 4, req, ans, cxl});
    }
    {
        std::string req = kind4("JG", "QQQQ", "QQ"), ans = Answer(100), cxl = req;
        ans[33] = 'O';
        Put(cxl, 5, "JI");
        Put(cxl, 72, "2");
        Put(cxl, 128, Sub(ans, 79, 90));
        Put(cxl, 140, Sub(ans, 34, 39));
        rows.push_back({"kind 4 JG", 4, req, ans, cxl});
    }
    {
        std::string req = kind4("BI", "WXKR", "  "), ans = Answer(100), cxl = req;
        ans[33] = 'O';
        Put(cxl, 5, "BG");
        Put(cxl, 128, Sub(ans, 79, 90));
        Put(cxl, 140, Sub(ans, 34, 39));
        Put(cxl, 72, "FC");
        rows.push_back({"kind 4 BI WXKR", 4, req, ans, cxl});
    }
    {
        std::string req = kind4("CI", "QQQQ", "QQ"), ans = Answer(100);
        Put(req, 33, "10");
        // The mark for this code is at 35. The X at 33, where the other kind 4 rows have theirs,
        // proves that the right position is read.
        ans[33] = 'X';
        ans[35] = 'O';
        // Copied only after the request has its "10" at 33, which the next line turns into "20".
        std::string cxl = req;
        Put(cxl, 33, "20");
        Put(cxl, 251, Sub(ans, 80, 92));
        Put(cxl, 264, Sub(ans, 36, 41));
        rows.push_back({"kind 4 CI", 4, req, ans, cxl});
    }
    {
        std::string req = kind4("JA", "QQQQ", "QQ"), ans = Answer(100);
        // Differs from an approved answer only in this mark, so no cancellation may come out.
        ans[33] = 'X';
        rows.push_back({"kind 4 JA not approved", 4, req, ans, ""});
    }
    // The eight characters from 5 on hold the code, two digits and the message type, so the type
    // "0200" sits at 9 to 12, where most telegrams below get "0460".
    auto kind5 = [](const char* at5, size_t size) {
        std::string req = Pattern(size, 6);
        Put(req, 0, Digits4(size - 4) + "\x02");
        Put(req, 5, at5);
        return req;
    };
    {
        std::string req = kind5("AP010200", 300), ans = Answer(150), cxl = req;
        ans[40] = 'O';
        Put(cxl, 9, "0460");
        Put(cxl, 41, Sub(ans, 123, 142));
        // 30 bytes fill 162 to 191, and the next field follows directly at 192.
        Put(cxl, 162, Sub(ans, 93, 122));
        Put(cxl, 192, Sub(ans, 49, 54));
        rows.push_back({"kind 5 AP", 5, req, ans, cxl});
    }
    {
        // The answer is longer than in the other kind 5 rows because the rule reads up to byte
        // 365.
        std::string req = kind5("PC020200", 400), ans = Answer(400);
        Put(req, 335, "LPAY");
        ans[40] = 'O';
        std::string cxl = req;
        Put(cxl, 9, "0460");
        Put(cxl, 272, Sub(ans, 94, 105));
        Put(cxl, 284, Sub(ans, 49, 54));
        // 30 answer bytes and seven spaces overwrite 154 to 190.
        Put(cxl, 154, Sub(ans, 336, 365) + "       ");
        rows.push_back({"kind 5 PC LPAY", 5, req, ans, cxl});
    }
    {
        std::string req = kind5("MP250200", 300), ans = Answer(150), cxl = req;
        ans[40] = 'O';
        // Replaces the code, the two digits and the type in one go, from 5 to 12.
        Put(cxl, 5, "MS010460");
        Put(cxl, 272, Sub(ans, 94, 105));
        Put(cxl, 284, Sub(ans, 49, 54));
        rows.push_back({"kind 5 MP250200", 5, req, ans, cxl});
    }
    {
        std::string req = kind5("HK010200", 300), ans = Answer(150), cxl = req;
        ans[40] = 'O';
        Put(cxl, 9, "0460");
        Put(cxl, 272, Sub(ans, 94, 105));
        Put(cxl, 284, Sub(ans, 49, 54));
        Put(cxl, 192, "2");
        rows.push_back({"kind 5 HK", 5, req, ans, cxl});
    }
    {
        std::string req = Pattern(100, 7), ans = Answer(70);
        req[9] = 'a';
        // This kind has two zeros as its approval sign instead of an O.
        Put(ans, 39, "00");
        std::string cxl = req;
        cxl[9] = 'y';
        Put(cxl, 69, Sub(ans, 26, 31));
        Put(cxl, 75, Sub(ans, 50, 61));
        rows.push_back({"kind 6 a", 6, req, ans, cxl});
    }
    {   // kind 6 "I": three length-byte fields from 26, then the run after the fifth FS
        std::string req = Pattern(120, 8), ans = Answer(100);
        req[9] = 'I';
        req[26] = '\x03';
        req[31] = '\x02';
        req[34] = '\x04';
        Put(ans, 26, "OO");
        for (size_t at : {45, 50, 55, 60, 65}) ans[at] = kFs;
        // Ends the run that starts after the fifth separator, so bytes 66 to 74 are copied.
        ans[75] = kFs;
        std::string cxl = req;
        cxl[9] = 'K';
        Put(cxl, 76, Sub(ans, 66, 74));
        Put(cxl, 88, Sub(ans, 28, 33));
        // A length byte of 3 with its three characters, split because C would extend the hex
        // escape.
        Put(cxl, 94, "\x03" "CC1");
        rows.push_back({"kind 6 I", 6, req, ans, cxl});
    }
    {
        std::string req = Pattern(50, 9), ans = Answer(40);
        Put(req, 11, "B1=");
        Put(ans, 33, "0000");
        std::string cxl = req;
        // Only the third character changes, so "B1=" becomes "B1R".
        Put(cxl, 13, "R");
        Put(cxl, 1, "$$");
        rows.push_back({"kind 7 B1=", 7, req, ans, cxl});
    }
    {
        std::string req = Pattern(250, 10), ans = Answer(80);
        Put(req, 2, "D1");
        Put(ans, 26, "0000");
        std::string cxl = req;
        Put(cxl, 2, "D2");
        Put(cxl, 209, Sub(ans, 70, 77));
        Put(cxl, 217, Sub(ans, 14, 19));
        rows.push_back({"kind 8 D1", 8, req, ans, cxl});
        // The same answer cut to 60 bytes, with a matching count of 56. It ends before bytes 70 to
        // 77, which the rule has to copy, so nothing applies.
        rows.push_back({"kind 8 D1 short answer", 8, req, Digits4(56) + ans.substr(4, 56), ""});
    }
    {
        std::string req = Pattern(250, 11), ans = Answer(80);
        Put(req, 2, "H1");
        Put(ans, 26, "0000");
        std::string cxl = req;
        Put(cxl, 2, "H4");
        // The four fields lie end to end, from 231 to 246.
        Put(cxl, 231, Sub(ans, 38, 39));
        Put(cxl, 233, Sub(ans, 70, 76));
        Put(cxl, 240, Sub(ans, 14, 19));
        Put(cxl, 246, "2");
        rows.push_back({"kind 8 H1", 8, req, ans, cxl});
    }
    // An 80-byte request with separators at 50 and 70 and a closing CR, which the rules require.
    auto kind9 = [](const char* code) {
        std::string req = Pattern(80, 12);
        Put(req, 0, "0076");
        Put(req, 23, code);
        req[50] = kFs;
        req[70] = kFs;
        req[79] = '\r';
        return req;
    };
    {
        std::string req = kind9("10"), ans = Answer(60);
        Put(ans, 41, "00");
        // Keeps everything up to and including the second separator.
        std::string body = req.substr(0, 71);
        Put(body, 23, "15");
        body += std::string(18, ' ') + "OXCAN\r";
        // The count can be set only once the body is complete: 71 + 18 + 6 bytes make 95, so it
        // reads 0091.
        Put(body, 0, Digits4(body.size() - 4));
        rows.push_back({"kind 9 10", 9, req, ans, body});
        std::string noCr = req;
        noCr[79] = 'X';
        rows.push_back({"kind 9 without CR", 9, noCr, ans, ""});
    }
    {
        std::string req = kind9("01"), ans = Answer(110);
        Put(ans, 41, "00");
        ans[65] = kFs;
        // The reference is the run between two separators in the answer; in the telegram it is
        // filled with spaces to 12 characters.
        Put(ans, 66, "REF12345");
        ans[74] = kFs;
        std::string body = req.substr(0, 71);
        Put(body, 23, "02");
        Put(body, 7, "0420");
        body += std::string(39, ' ') + "CACN" + Sub(ans, 44, 51) + "REF12345    " + "1\r";
        Put(body, 0, Digits4(body.size() - 4));
        rows.push_back({"kind 9 01", 9, req, ans, body});
    }
    {
        std::string req = Pattern(260, 3), ans = Answer(90);
        // The request is like the kind 2 row above, but a count of 150 is below the 198 that is
        // taken off for the tail, so no telegram can be built even though the answer is approved.
        Put(req, 0, "0150\x02NA");
        ans[31] = 'O';
        rows.push_back({"kind 2 NA with a short count", 2, req, ans, ""});
    }
    return rows;
}

}  // namespace cancelrows
}  // namespace olvextest
