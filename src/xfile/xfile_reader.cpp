// X-file reader (see xfile_reader.h).
//
// Sections: decompression, the two lexers (text, binary) behind one set of
// calls, the parser templated on the lexer, and the merge into one mesh.
#include "xfile_reader.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <string_view>
#include <unordered_map>

#include "platform/math/d3dx_math.h"
#include "platform/os/sjis_bytes.h"
#include "platform/os/tr_text.h"

namespace {

// Counts the calls to ReadXFile, failed ones included; it is atomic so that readers on several
// threads can add to it while XFilesParsed reads it.
std::atomic<uint64_t> gParsed{0};

// ---------------------------------------------------------------- helpers

std::string Num(uint64_t v) { return std::to_string(v); }

// Folds only ASCII letters, so bytes of 0x80 and above must match exactly: "MESH" equals "mesh",
// while names of different lengths fail at once without a byte being looked at.
bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// Printable form of a name for messages: ASCII kept, the rest shown as '?'.
std::string Shown(std::string_view s) {
    std::string r;
    for (char c : s.substr(0, 40)) r += (c >= 0x20 && c < 0x7F) ? c : '?';
    return r;
}

// ---------------------------------------------------------------- MSZIP

// Compressed X files: after the 16-byte header a 32-bit total size, then
// blocks of (uncompressed size, compressed size, "CK", raw deflate data). Each
// block may refer back into the output of the blocks before it.
bool Inflate(const unsigned char* data, size_t size, std::string* out, std::string* why) {
    // Blocks start after the 16-byte header and the 4-byte total size; the total is never read,
    // since each block states its own sizes.
    size_t at = 20;
    if (size < at) {
        *why = KavTr("XFileReader", "圧縮データの長さがありません");
        return false;
    }
    // Cleared first because every byte already in *out serves as the dictionary of the next block.
    out->clear();
    z_stream zs{};
    // A negative window size selects raw deflate with no zlib header or checksum; each block
    // carries "CK" before its data instead.
    if (inflateInit2(&zs, -MAX_WBITS) != Z_OK) {
        *why = KavTr("XFileReader", "展開の準備に失敗しました");
        return false;
    }
    // Ends the stream however this returns, out of memory included.
    struct End {
        z_stream* z;
        ~End() { inflateEnd(z); }
    } end{&zs};
    bool ok = true;
    while (at < size) {
        // A block header is four bytes: two 16-bit little-endian sizes.
        if (size - at < 4) {
            *why = KavTr("XFileReader", "圧縮ブロックの見出しが途中で切れています");
            ok = false;
            break;
        }
        // Both sizes are 16 bits, so one block expands to at most 65535 bytes and holds at most
        // 65535 compressed bytes, "CK" included.
        const size_t plain = size_t(data[at]) | size_t(data[at + 1]) << 8;
        const size_t packed = size_t(data[at + 2]) | size_t(data[at + 3]) << 8;
        at += 4;
        // `packed` counts the two "CK" bytes, so it is at least 2, and it must lie wholly inside
        // what is left of the data.
        if (packed < 2 || packed > size - at || data[at] != 'C' || data[at + 1] != 'K') {
            *why = FillArgs(KavTr("XFileReader", "圧縮ブロックが壊れています (位置 %1)"), {Num(at)});
            ok = false;
            break;
        }
        // Checked before the resize, so the string never grows past kXMaxInflated even for a file
        // that claims more.
        if (out->size() + plain > kXMaxInflated) {
            *why = KavTr("XFileReader", "展開後のデータが大きすぎます");
            ok = false;
            break;
        }
        // Every block is a deflate stream of its own that ends with Z_STREAM_END; the reset starts
        // a new one while keeping the allocated state.
        inflateReset(&zs);
        if (!out->empty()) {
            // The last 32768 bytes (the deflate window) of the output so far become the
            // dictionary, so back-references into earlier blocks resolve; the first block has
            // none.
            const size_t dict = std::min<size_t>(out->size(), 32768);
            inflateSetDictionary(&zs, reinterpret_cast<const Bytef*>(out->data() + out->size() - dict),
                                 uInt(dict));
        }
        const size_t start = out->size();
        // The output grows by exactly the declared size, and inflate writes straight into that
        // room.
        out->resize(start + plain);
        // The data starts after "CK"; zlib's next_in is not const, though inflate only reads
        // through it.
        zs.next_in = const_cast<Bytef*>(data + at + 2);
        zs.avail_in = uInt(packed - 2);
        zs.next_out = reinterpret_cast<Bytef*>(out->data() + start);
        zs.avail_out = uInt(plain);
        const int r = inflate(&zs, Z_FINISH);
        // The block must end its stream and fill its declared size exactly: a block that yields
        // fewer bytes leaves avail_out above zero and is refused.
        if (r != Z_STREAM_END || zs.avail_out != 0) {
            *why = FillArgs(KavTr("XFileReader", "圧縮ブロックを展開できません (位置 %1)"), {Num(at)});
            ok = false;
            break;
        }
        // `at` had already passed the 4-byte header, so adding `packed` lands on the next block's
        // header.
        at += packed;
    }
    return ok;
}

// ---------------------------------------------------------------- lexers

enum class Tk { End, Name, OBrace, CBrace, Guid, Value, Template, Other };

// Text format: names, numbers, strings, braces, GUIDs in angle brackets;
// commas and semicolons only separate; '#' and '//' start comments.
class TextLex {
public:
    // b_ is kept only so that Fail can count the lines before the cursor.
    TextLex(const char* begin, const char* end, std::string* why)
        : b_(begin), p_(begin), e_(end), why_(why) {}
    // The least bytes one number can take in text (a single digit), used by Fits to bound counts
    // against what is left of the file.
    static constexpr size_t kMinValueBytes = 1;

    size_t Remaining() const { return size_t(e_ - p_); }
    // Keeps only the first reason: the callers' unwinding after a failure cannot overwrite it. The
    // line is the count of newlines before the cursor plus one.
    bool Fail(const std::string& what) {
        if (why_->empty())
            *why_ = FillArgs(KavTr("XFileReader", "%1 (%2 行目)"),
                             {what, Num(size_t(std::count(b_, p_, '\n')) + 1)});
        return false;
    }

    // Skips spaces, separators and comments, then classifies by the first byte without consuming
    // it. "template" counts as a keyword only when the whole run of name characters is those
    // eight, so "templates" is a Name.
    Tk Peek() {
        SkipSpace(true);
        if (p_ >= e_) return Tk::End;
        const unsigned char c = static_cast<unsigned char>(*p_);
        switch (c) {
            case '{':
                return Tk::OBrace;
            case '}':
                return Tk::CBrace;
            case '<':
                return Tk::Guid;
            case '"':
                return Tk::Value;
            case '[':
            case ']':
            case '(':
            case ')':
                return Tk::Other;
            default:
                break;
        }
        // '-' and '.' are name characters too, but this test comes first, so "-1" and ".5" are
        // values.
        if ((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.') return Tk::Value;
        // Bytes of 0x80 and above are name characters, so Shift-JIS names lex as one Name.
        if (IsNameChar(c)) {
            const char* q = p_;
            while (q < e_ && IsNameChar(static_cast<unsigned char>(*q))) ++q;
            if (q - p_ == 8 && std::memcmp(p_, "template", 8) == 0) return Tk::Template;
            return Tk::Name;
        }
        return Tk::Other;
    }

    // Reads and drops one name; the parser uses it for the word "template".
    void Keyword() {
        std::string k;
        Name(&k);
    }

    // Takes the run of name characters at the cursor; when the cursor is not at one, the result is
    // empty and nothing moves.
    void Name(std::string* s) {
        SkipSpace(true);
        const char* q = p_;
        while (p_ < e_ && IsNameChar(static_cast<unsigned char>(*p_))) ++p_;
        s->assign(q, p_);
    }

    // One brace, GUID or stray character.
    bool Consume() {
        SkipSpace(true);
        if (p_ >= e_) return Fail(KavTr("XFileReader", "ファイルが途中で終わっています"));
        // A GUID is skipped whole up to its '>'; any other token here is one byte.
        if (*p_ == '<') {
            const char* q = static_cast<const char*>(std::memchr(p_, '>', size_t(e_ - p_)));
            if (!q) return Fail(KavTr("XFileReader", "GUID が閉じていません"));
            p_ = q + 1;
            return true;
        }
        ++p_;
        return true;
    }

    // Digits only, with an optional '+'; a '-' is refused. The check after each digit keeps n far
    // inside 64 bits: "4294967296" fails on its last digit.
    bool U32(uint32_t* v) {
        SkipSpace(true);
        if (p_ < e_ && *p_ == '+') ++p_;
        if (p_ >= e_ || *p_ < '0' || *p_ > '9')
            return Fail(FillArgs(KavTr("XFileReader", "整数が必要な所に「%1」があります"), {Here()}));
        uint64_t n = 0;
        while (p_ < e_ && *p_ >= '0' && *p_ <= '9') {
            n = n * 10 + uint64_t(*p_ - '0');
            if (n > 0xFFFFFFFFu) return Fail(KavTr("XFileReader", "整数が大きすぎます"));
            ++p_;
        }
        // "3.000000" where a count is expected: accept an integral value.
        if (p_ < e_ && *p_ == '.') {
            ++p_;
            while (p_ < e_ && *p_ == '0') ++p_;
            // Only zeros may follow the point: "3.000000" gives 3 and "3." gives 3, while "3.010"
            // fails on its '1'.
            if (p_ < e_ && *p_ >= '1' && *p_ <= '9')
                return Fail(KavTr("XFileReader", "整数が必要な所に小数があります"));
        }
        *v = uint32_t(n);
        return true;
    }

    bool F32(float* v) {
        SkipSpace(true);
        // std::from_chars takes no leading '+', so it is stepped over first.
        if (p_ < e_ && *p_ == '+') ++p_;
        // On result_out_of_range, from_chars leaves *v unchanged; the branch below gives it a
        // value.
        const auto r = std::from_chars(p_, e_, *v);
        if (r.ec == std::errc::invalid_argument)
            return Fail(FillArgs(KavTr("XFileReader", "数値が必要な所に「%1」があります"), {Here()}));
        if (r.ec == std::errc::result_out_of_range) {
            // Out of float range: infinity or the nearest float towards zero,
            // as the C library reads it.
            double d = 0;
            // A number beyond float but inside double is read as a double and narrowed. One beyond
            // double is judged by its exponent: "1e400" becomes infinity and "1e-999" becomes
            // zero, given the sign of its '-' ("-1e-999" is -0).
            if (std::from_chars(p_, e_, d).ec == std::errc::result_out_of_range)
                d = DecimalExponent(p_, r.ptr) > 0 ? HUGE_VAL : 0.0;
            *v = float(*p_ == '-' ? -std::fabs(d) : d);
        }
        // r.ptr is past the whole number in both the valid and the out-of-range case.
        p_ = r.ptr;
        // Visual C++ writes "1.#QNAN0", "-1.#IND00", "1.#INF00".
        if (p_ < e_ && *p_ == '#') {
            const char* q = p_ + 1;
            while (q < e_ && ((*q >= 'A' && *q <= 'Z') || (*q >= '0' && *q <= '9'))) ++q;
            const std::string_view w(p_ + 1, size_t(q - p_ - 1));
            // "-1.#INF00" reads "-1." as -1, then "INF00" makes it negative infinity; any other
            // word after '#', such as "QNAN0" or "IND00", gives a quiet NaN.
            if (w.rfind("INF", 0) == 0)
                *v = std::signbit(*v) ? -INFINITY : INFINITY;
            else
                *v = std::numeric_limits<float>::quiet_NaN();
            p_ = q;
        }
        return true;
    }

    bool Str(std::string* s) {
        SkipSpace(true);
        if (p_ >= e_ || *p_ != '"')
            return Fail(FillArgs(KavTr("XFileReader", "文字列が必要な所に「%1」があります"), {Here()}));
        ++p_;
        s->clear();
        while (p_ < e_) {
            const unsigned char c = static_cast<unsigned char>(*p_);
            if (c == '"') {
                ++p_;
                return true;
            }
            if (IsSjisLeadByte(c) && p_ + 1 < e_) {
                s->append(p_, 2);
                p_ += 2;
                continue;
            }
            if (c == '\\' && p_ + 1 < e_ && (p_[1] == '\\' || p_[1] == '"')) ++p_;
            s->push_back(*p_++);
        }
        return Fail(KavTr("XFileReader", "文字列が閉じていません"));
    }

    // Skips a string whole, or else a run up to a space or a delimiter. At least one byte is
    // always passed, so the callers' loops cannot stall on a delimiter.
    bool SkipValue() {
        SkipSpace(true);
        if (p_ < e_ && *p_ == '"') {
            std::string s;
            return Str(&s);
        }
        // Start of the run, to tell whether it was empty.
        const char* q = p_;
        while (p_ < e_ && !IsSpace(*p_) && !std::strchr("{}<>;,\"", *p_)) ++p_;
        if (p_ == q) ++p_;
        return true;
    }

    // After an opening brace: skip up to and including the matching close.
    bool SkipBody() {
        // Called with the opening brace already consumed.
        int depth = 1;
        while (true) {
            // Comments are still skipped, so braces inside them do not count; strings are read
            // whole below for the same reason.
            SkipSpace(false);
            if (p_ >= e_) return Fail(KavTr("XFileReader", "閉じ括弧がありません"));
            const char c = *p_;
            if (c == '"') {
                std::string s;
                if (!Str(&s)) return false;
                continue;
            }
            ++p_;
            if (c == '{')
                ++depth;
            else if (c == '}' && --depth == 0)
                return true;
        }
    }

private:
    // The power of ten of the first significant digit of a number beyond the
    // range of double: positive for one too large, negative for one too small.
    static int64_t DecimalExponent(const char* p, const char* end) {
        // Example: "12345e400" has five digits before the point, so the result is 400 + 5 - 1 =
        // 404. "0.00012e-400" has three zeros after the point, so the result is -400 - 3 - 1 =
        // -404.
        if (p < end && (*p == '-' || *p == '+')) ++p;
        int64_t lead = 0;  // digits before the point, leading zeros left out
        bool seen = false;
        for (; p < end && *p >= '0' && *p <= '9'; ++p)
            if (seen || *p != '0') seen = true, ++lead;
        int64_t zeros = 0;  // zeros after the point before the first digit
        if (p < end && *p == '.') {
            for (++p; p < end && *p >= '0' && *p <= '9'; ++p)
                if (!seen && *p == '0')
                    ++zeros;
                else
                    seen = true;
        }
        int64_t exp = 0;
        if (p < end && (*p == 'e' || *p == 'E')) {
            ++p;
            const bool minus = p < end && *p == '-';
            if (p < end && (*p == '-' || *p == '+')) ++p;
            for (; p < end && *p >= '0' && *p <= '9'; ++p)
                exp = std::min<int64_t>(exp * 10 + (*p - '0'), int64_t(1) << 40);
            if (minus) exp = -exp;
        }
        // With digits before the point, the first of them has power exp + lead - 1. Otherwise the
        // first nonzero digit after the point has power exp - zeros - 1.
        return lead > 0 ? exp + lead - 1 : exp - zeros - 1;
    }

    static bool IsSpace(char c) {
        // A zero byte counts as space, so zero bytes between tokens are passed over.
        return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v' || c == 0;
    }
    static bool IsNameChar(unsigned char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
               c == '-' || c == '.' || c >= 0x80;
    }

    // With `separators` false, commas and semicolons stop the skip; SkipBody then steps over them
    // one byte at a time.
    void SkipSpace(bool separators) {
        while (p_ < e_) {
            const char c = *p_;
            if (IsSpace(c) || (separators && (c == ',' || c == ';'))) {
                ++p_;
            } else if (c == '#' || (c == '/' && p_ + 1 < e_ && p_[1] == '/')) {
                // A comment runs to the newline, which is left for the next pass of the loop to
                // skip.
                const void* nl = std::memchr(p_, '\n', size_t(e_ - p_));
                p_ = nl ? static_cast<const char*>(nl) : e_;
            } else {
                break;
            }
        }
    }

    // Up to 20 bytes up to the next space, made printable, for messages about an unexpected token.
    std::string Here() const {
        if (p_ >= e_) return KavTr("XFileReader", "ファイルの終わり");
        const char* q = p_;
        while (q < e_ && q - p_ < 20 && !IsSpace(*q)) ++q;
        return Shown(std::string_view(p_, size_t(q - p_)));
    }

    const char* b_;
    const char* p_;
    const char* e_;
    // The caller's reason string; the lexer writes to it only through Fail.
    std::string* why_;
};

// Binary format: 16-bit token codes, some followed by data.
enum : uint16_t {
    // Token codes, little-endian 16-bit. Names and strings carry a 32-bit length and then their
    // bytes; an integer carries one 32-bit value; a GUID 16 bytes; the lists a 32-bit count and
    // then that many values (floats of the header's size).
    kTokName = 1,
    kTokString = 2,
    kTokInteger = 3,
    kTokGuid = 5,
    kTokIntList = 6,
    kTokFloatList = 7,
    kTokOBrace = 10,
    kTokCBrace = 11,
    kTokComma = 19,
    kTokSemicolon = 20,
    kTokTemplate = 31,
};

class BinLex {
public:
    // floatBytes is 4 or 8, as the header's float size gives it.
    BinLex(const unsigned char* begin, const unsigned char* end, int floatBytes, std::string* why)
        : b_(begin), p_(begin), e_(end), fb_(floatBytes), why_(why) {}
    // The least bytes a number can take in the binary form (one integer), used by Fits.
    static constexpr size_t kMinValueBytes = 4;

    size_t Remaining() const { return size_t(e_ - p_); }
    // The position is the offset in the body plus the 16-byte header, so for an uncompressed file
    // it is the offset in the file.
    bool Fail(const std::string& what) {
        if (why_->empty())
            *why_ = FillArgs(KavTr("XFileReader", "%1 (位置 %2)"), {what, Num(size_t(p_ - b_) + 16)});
        return false;
    }

    Tk Peek() {
        // While a list still has numbers, the next thing is always one of them.
        if (left_) return Tk::Value;
        while (true) {
            // A body that ends in a single stray byte is taken as ended.
            if (e_ - p_ < 2) return Tk::End;
            switch (Tok()) {
                case kTokName:
                    return Tk::Name;
                case kTokString:
                case kTokInteger:
                    return Tk::Value;
                case kTokIntList:
                case kTokFloatList:
                    // An empty list is its code and a zero count, six bytes, skipped here like a
                    // separator.
                    if (e_ - p_ >= 6 && U32At(p_ + 2) == 0) {  // empty list
                        p_ += 6;
                        continue;
                    }
                    return Tk::Value;
                case kTokOBrace:
                    return Tk::OBrace;
                case kTokCBrace:
                    return Tk::CBrace;
                case kTokGuid:
                    return Tk::Guid;
                case kTokTemplate:
                    return Tk::Template;
                case kTokComma:
                case kTokSemicolon:
                    // Separators carry no data and are dropped here, so the parser never sees
                    // them.
                    p_ += 2;
                    continue;
                default:
                    return Tk::Other;
            }
        }
    }

    // "template" is one 2-byte token with no data.
    void Keyword() { p_ += 2; }

    void Name(std::string* s) {
        s->clear();
        // Not at a name: the result stays empty and nothing is consumed.
        if (Peek() != Tk::Name) return;
        // A name cut off by the end of the file ends the file: the callers'
        // loops then meet its end instead of this name again and again.
        if (e_ - p_ < 6) {
            p_ = e_;
            return;
        }
        const uint32_t n = U32At(p_ + 2);
        // The subtraction cannot wrap, since at least six bytes remain here.
        if (n > size_t(e_ - p_) - 6) {
            p_ = e_;
            return;
        }
        s->assign(reinterpret_cast<const char*>(p_ + 6), n);
        p_ += 6 + n;
    }

    // One whole token, whatever its kind, its size first checked against the end.
    bool Consume() {
        size_t n;
        if (!TokenSize(&n)) return false;
        p_ += n;
        return true;
    }

    bool U32(uint32_t* v) {
        if (!Next()) return false;
        // A number from a float list counts only if it is a whole number within 32 bits: 3.0 gives
        // 3, 2.5 and -1.0 fail, and NaN fails every comparison.
        if (listFloat_) {
            const double d = ReadFloat();
            if (!(d >= 0 && d <= 4294967295.0) || d != std::floor(d))
                return Fail(KavTr("XFileReader", "整数が必要な所に小数があります"));
            *v = uint32_t(d);
        } else {
            *v = U32At(p_);
            p_ += 4;
        }
        --left_;
        return true;
    }

    bool F32(float* v) {
        if (!Next()) return false;
        if (listFloat_) {
            *v = float(ReadFloat());
        } else {
            *v = float(U32At(p_));
            p_ += 4;
        }
        --left_;
        return true;
    }

    bool Str(std::string* s) {
        // Not in the middle of a list, and only a string token, never a name.
        if (left_ || Peek() != Tk::Value || Tok() != kTokString)
            return Fail(KavTr("XFileReader", "文字列が必要です"));
        if (e_ - p_ < 6) return Fail(KavTr("XFileReader", "ファイルが途中で終わっています"));
        const uint32_t n = U32At(p_ + 2);
        // Compared against what is left after the 6-byte head, so a length past the end is refused
        // before any copy.
        if (n > size_t(e_ - p_) - 6)
            return Fail(KavTr("XFileReader", "文字列の長さがファイルを超えています"));
        s->assign(reinterpret_cast<const char*>(p_ + 6), n);
        p_ += 6 + n;
        // The terminator (comma or semicolon token) follows.
        if (e_ - p_ >= 2 && (Tok() == kTokComma || Tok() == kTokSemicolon)) p_ += 2;
        // Some writers count the terminating zero.
        while (!s->empty() && s->back() == '\0') s->pop_back();
        return true;
    }

    bool SkipValue() {
        if (left_) {
            // The rest of the current list is passed in one step: `left_` numbers of fb_ bytes for
            // floats, or 4 for integers. Next checked that they lie inside the data.
            const size_t n = size_t(left_) * (listFloat_ ? size_t(fb_) : 4);
            p_ += n;
            left_ = 0;
            return true;
        }
        return Consume();
    }

    bool SkipBody() {
        // A list half read when the body is skipped is dropped first, so the scan starts on a
        // token code.
        if (left_ && !SkipValue()) return false;
        int depth = 1;
        while (true) {
            if (e_ - p_ < 2) return Fail(KavTr("XFileReader", "閉じ括弧がありません"));
            // Braces are counted token by token; every token's size is checked, so an unknown code
            // or an overlong token ends the skip with a failure.
            const uint16_t t = Tok();
            size_t n;
            if (!TokenSize(&n)) return false;
            p_ += n;
            if (t == kTokOBrace)
                ++depth;
            else if (t == kTokCBrace && --depth == 0)
                return true;
        }
    }

private:
    // Little-endian token code at the cursor; every caller has checked that two bytes remain.
    uint16_t Tok() const { return uint16_t(p_[0] | p_[1] << 8); }
    static uint32_t U32At(const unsigned char* q) {
        return uint32_t(q[0]) | uint32_t(q[1]) << 8 | uint32_t(q[2]) << 16 | uint32_t(q[3]) << 24;
    }
    double ReadFloat() {
        double d;
        if (fb_ == 8) {
            // A 64-bit float is read as its low then its high 32 bits; a 32-bit one is widened to
            // double, which keeps its value.
            uint64_t bits = uint64_t(U32At(p_)) | uint64_t(U32At(p_ + 4)) << 32;
            std::memcpy(&d, &bits, 8);
        } else {
            const uint32_t bits = U32At(p_);
            float f;
            std::memcpy(&f, &bits, 4);
            d = f;
        }
        p_ += fb_;
        return d;
    }

    // Size in bytes of the token at p_, checked against the end.
    bool TokenSize(size_t* n) {
        if (e_ - p_ < 2) return Fail(KavTr("XFileReader", "ファイルが途中で終わっています"));
        // Bytes after the token code, which its data must fit.
        const size_t room = size_t(e_ - p_) - 2;
        const uint16_t t = Tok();
        size_t body = 0;
        switch (t) {
            case kTokName:
            case kTokString:
                if (room < 4) return Fail(KavTr("XFileReader", "ファイルが途中で終わっています"));
                // Names and strings: a 4-byte length plus that many bytes, so "ab" takes 2 + 4 + 2
                // = 8 bytes in all.
                body = 4 + size_t(U32At(p_ + 2));
                break;
            case kTokInteger:
                body = 4;
                break;
            case kTokGuid:
                body = 16;
                break;
            case kTokIntList:
            case kTokFloatList:
                if (room < 4) return Fail(KavTr("XFileReader", "ファイルが途中で終わっています"));
                // Lists: a 4-byte count plus count × 4 bytes for integers or count × float size
                // for floats.
                body = 4 + size_t(U32At(p_ + 2)) * (t == kTokIntList ? 4 : size_t(fb_));
                break;
            default:
                // Codes without data are accepted as two bytes: the brace and separator range,
                // 40..53, and the template keyword; any other code is refused.
                if (!((t >= 10 && t <= 20) || (t >= 40 && t <= 53) || t == kTokTemplate))
                    return Fail(FillArgs(KavTr("XFileReader", "不明なトークン %1 があります"), {Num(t)}));
        }
        if (body > room) return Fail(KavTr("XFileReader", "データがファイルの終わりを超えています"));
        *n = 2 + body;
        return true;
    }

    // Makes the next number available from a list or a single integer.
    bool Next() {
        // Numbers are still left in the current list, and the cursor is on the next one.
        if (left_) return true;
        const Tk k = Peek();
        if (left_) return true;
        if (k != Tk::Value || Tok() == kTokString)
            return Fail(KavTr("XFileReader", "数値が必要な所に別のものがあります"));
        const uint16_t t = Tok();
        // A single integer is handled as a list of one: the code is passed, and its four bytes
        // (checked here) follow.
        if (t == kTokInteger) {
            if (e_ - p_ < 6) return Fail(KavTr("XFileReader", "ファイルが途中で終わっています"));
            p_ += 2;
            listFloat_ = false;
            left_ = 1;
            return true;
        }
        if (e_ - p_ < 6) return Fail(KavTr("XFileReader", "ファイルが途中で終わっています"));
        const uint32_t n = U32At(p_ + 2);
        const size_t each = t == kTokIntList ? 4 : size_t(fb_);
        // Checked by division so the product cannot overflow: with 46 bytes left, an integer list
        // may claim at most (46 - 6) / 4 = 10 numbers.
        if (size_t(n) > (size_t(e_ - p_) - 6) / each)
            return Fail(KavTr("XFileReader", "数の並びがファイルの終わりを超えています"));
        p_ += 6;
        // Whether the numbers now being read are floats; a single integer or an integer list sets
        // it false.
        listFloat_ = t == kTokFloatList;
        left_ = n;
        return true;
    }

    const unsigned char* b_;
    const unsigned char* p_;
    const unsigned char* e_;
    int fb_;
    std::string* why_;
    uint32_t left_ = 0;  // numbers left in the current list
    bool listFloat_ = false;
};

// ---------------------------------------------------------------- parser

struct FrameNode {
    // Index of the enclosing frame in the parser's frames, or -1 at the top level.
    int parent;
    // Local transform from FrameTransformMatrix, identity when the frame has none.
    D3DXMATRIX local;
};

// A material of a mesh's list: one the file defines (an index into the
// parser's definitions) or a reference by name, resolved after the whole
// file is read.
struct MaterialSlot {
    // UINT32_MAX means the slot holds a reference by name in `ref`.
    uint32_t def = UINT32_MAX;
    std::string ref;
};

struct RawMesh {
    // Index into the parser's frames, or -1 for a mesh outside every frame.
    int frame = -1;
    // Three floats per vertex.
    std::vector<float> pos;
    // Face f's corners are corners[faceStart[f]] up to corners[faceStart[f + 1]]: a triangle and a
    // quad give {0, 3, 7}.
    std::vector<uint32_t> faceStart;  // faces + 1 offsets into corners
    std::vector<uint32_t> corners;
    bool hasNormals = false;
    // Three floats per normal, indexed through normalCorners.
    std::vector<float> normals;
    std::vector<uint32_t> normalCorners;  // parallel to corners
    // Empty, or two floats for each of the mesh's vertices.
    std::vector<float> uv;
    // Set only once a MeshMaterialList was read whole and had all its materials.
    bool hasList = false;
    uint32_t numMaterials = 0;
    std::vector<uint32_t> faceMaterials;  // at most one per face
    std::vector<MaterialSlot> materials;  // at most numMaterials
};

// The same parser serves both lexers; each lexer offers the calls Peek, Name, Keyword, Consume,
// U32, F32, Str, SkipValue, SkipBody, Remaining, Fail and kMinValueBytes.
template <class Lex>
class Parser {
public:
    // Holds a reference, so the lexer must outlive the parser.
    Parser(Lex* lx) : lx_(*lx) {}

    // Top level: templates are skipped, named objects are parsed outside any frame at depth 1, and
    // nameless brace blocks and stray values are skipped. A stray '}' refuses the file; the end of
    // the data ends it.
    bool File() {
        while (true) {
            switch (lx_.Peek()) {
                case Tk::End:
                    return true;
                case Tk::Template:
                    if (!Template()) return false;
                    break;
                case Tk::Name: {
                    std::string type;
                    lx_.Name(&type);
                    if (!Object(type, -1, 1)) return false;
                    break;
                }
                case Tk::CBrace:
                    return lx_.Fail(KavTr("XFileReader", "対応する「{」のない「}」があります"));
                case Tk::OBrace:
                    // Peek saw a brace, so this consumes exactly it.
                    lx_.Consume();
                    if (!lx_.SkipBody()) return false;
                    break;
                case Tk::Value:
                    if (!lx_.SkipValue()) return false;
                    break;
                default:
                    if (!lx_.Consume()) return false;
            }
        }
    }

    std::vector<FrameNode> frames;
    std::vector<RawMesh> meshes;
    // Every material the file defines, once; lists refer to them by index.
    std::vector<XMaterialData> defs;
    // Texture names in the order met; XMaterialData::texture indexes this list.
    std::vector<std::string> textures;                // of defs
    // A later definition of a name replaces the earlier one here.
    std::unordered_map<std::string, uint32_t> named;  // name -> index into defs

private:
    // A template's body only describes types; it is skipped unread.
    bool Template() {
        lx_.Keyword();
        std::string name;
        if (lx_.Peek() == Tk::Name) lx_.Name(&name);
        if (lx_.Peek() != Tk::OBrace)
            return lx_.Fail(KavTr("XFileReader", "template の後に「{」がありません"));
        lx_.Consume();
        return lx_.SkipBody();
    }

    // Optional object name and GUID, then the opening brace.
    bool Open(std::string* name) {
        name->clear();
        Tk k = lx_.Peek();
        // A value in the name's place (a name made of digits) is skipped rather than kept.
        if (k == Tk::Name || k == Tk::Value) {
            if (k == Tk::Name)
                lx_.Name(name);
            else if (!lx_.SkipValue())
                return false;  // a name made of digits
            k = lx_.Peek();
        }
        if (k == Tk::Guid) {
            if (!lx_.Consume()) return false;
            k = lx_.Peek();
        }
        if (k != Tk::OBrace) return lx_.Fail(KavTr("XFileReader", "データオブジェクトの「{」がありません"));
        return lx_.Consume();
    }

    // The rest of an object after its data: nested objects (handed to `child`),
    // references (names to `refs` when given), stray data skipped.
    template <class F>
    bool Rest(int depth, F&& child) {
        // References are dropped where the caller has no use for them.
        return Rest(depth, child, [](std::string&&) {});
    }

    template <class F, class G>
    bool Rest(int depth, F&& child, G&& onRef) {
        while (true) {
            switch (lx_.Peek()) {
                case Tk::CBrace:
                    return lx_.Consume();
                case Tk::End:
                    return lx_.Fail(KavTr("XFileReader", "閉じ括弧「}」がありません"));
                case Tk::Name: {
                    std::string type;
                    lx_.Name(&type);
                    // The depth limit is checked before the child is read, so nesting cannot go
                    // past kXMaxDepth however the file is built.
                    if (depth + 1 > kXMaxDepth) return lx_.Fail(KavTr("XFileReader", "入れ子が深すぎます"));
                    if (!child(type, depth + 1)) return false;
                    break;
                }
                case Tk::OBrace: {
                    // A reference "{ Mat1 <guid> }" gives "Mat1". Only the first name counts; an
                    // empty reference "{}" gives an empty name.
                    lx_.Consume();
                    std::string ref, other;
                    while (true) {
                        const Tk k = lx_.Peek();
                        if (k == Tk::CBrace) break;
                        if (k == Tk::End) return lx_.Fail(KavTr("XFileReader", "参照が閉じていません"));
                        // A second name is passed over whole: one character at
                        // a time would scan its rest again for every character.
                        if (k == Tk::Name)
                            lx_.Name(ref.empty() ? &ref : &other);
                        else if (k == Tk::Value ? !lx_.SkipValue() : !lx_.Consume())
                            return false;
                    }
                    // The closing brace of the reference.
                    lx_.Consume();
                    onRef(std::move(ref));
                    break;
                }
                case Tk::Template:
                    if (!Template()) return false;
                    break;
                case Tk::Value:
                    if (!lx_.SkipValue()) return false;
                    break;
                default:
                    if (!lx_.Consume()) return false;
            }
        }
    }

    // An object of no interest: its name and GUID, then its whole body with every nested object
    // unread.
    bool Skip(int) {
        std::string name;
        return Open(&name) && lx_.SkipBody();
    }

    // For children to be skipped whatever their type.
    auto SkipChild() {
        return [this](const std::string&, int d) { return Skip(d); };
    }

    bool Object(const std::string& type, int frame, int depth) {
        // Type names are compared ignoring ASCII case. A Material here is defined (and named) for
        // later references, and its index is not used further.
        if (EqualsNoCase(type, "Frame")) return Frame(frame, depth);
        if (EqualsNoCase(type, "Mesh")) return Mesh(frame, depth);
        if (EqualsNoCase(type, "Material")) {
            uint32_t def;
            return Material(&def, depth);
        }
        if (EqualsNoCase(type, "FrameTransformMatrix")) return Matrix(frame, depth);
        return Skip(depth);
    }

    bool Frame(int parent, int depth) {
        std::string name;
        if (!Open(&name)) return false;
        // This frame's index, which its children take as their parent.
        const int me = int(frames.size());
        // Meshes are pushed only as they end, so a change in the count shows that one was read
        // somewhere below this frame.
        const size_t meshesBefore = meshes.size();
        FrameNode f;
        f.parent = parent;
        D3DXMatrixIdentity(&f.local);
        frames.push_back(f);
        if (!Rest(depth, [&](const std::string& type, int d) { return Object(type, me, d); })) return false;
        // A frame holding no mesh is needed by none: its nodes go, so that
        // empty frames cost no memory beyond their nesting.
        if (meshes.size() == meshesBefore) frames.resize(size_t(me));
        // When the frames are cut back, every frame from this one on goes; any of them that held a
        // mesh would have changed the count, so no kept mesh refers to one cut.
        return true;
    }

    bool Matrix(int frame, int depth) {
        std::string name;
        if (!Open(&name)) return false;
        D3DXMATRIX m;
        // Sixteen floats fill the matrix row by row.
        for (int i = 0; i < 16; ++i)
            if (!lx_.F32(&m.m[i / 4][i % 4])) return false;
        // A matrix outside every frame is read and dropped; a second one in the same frame
        // replaces the first.
        if (frame >= 0) frames[size_t(frame)].local = m;
        return Rest(depth, SkipChild());
    }

    // Checks that `count` items of `values` numbers each can still be in the file.
    bool Fits(uint64_t count, uint64_t values, const char* what) {
        // Refuses counts that the rest of the file cannot hold before any vector is sized by them.
        // For text with 10 bytes left, (10 + 1) / 1 + 1 = 12 numbers pass; for binary with 100
        // left, 101 / 4 + 1 = 26.
        if (count * values > (lx_.Remaining() + 1) / Lex::kMinValueBytes + 1)
            return lx_.Fail(FillArgs(KavTr("XFileReader", "%1の数 %2 がファイルの大きさに見合いません"),
                                     {KavTr("XFileReader", what), Num(count)}));
        return true;
    }

    // Refuses `count` beyond one of the ceilings of xfile_reader.h.
    bool Within(uint64_t count, uint64_t limit, const char* what) {
        // `limit` is one of the file-wide ceilings of xfile_reader.h.
        if (count <= limit) return true;
        return lx_.Fail(FillArgs(KavTr("XFileReader", "%1が多すぎます (%2 個、上限は %3 個)"),
                                 {KavTr("XFileReader", what), Num(count), Num(limit)}));
    }

    // `count` items of `each` numbers; only the first `keep` items are stored.
    bool Floats(std::vector<float>* v, uint32_t count, int each, const char* what,
                uint32_t keep = UINT32_MAX) {
        if (!Fits(count, uint64_t(each), what)) return false;
        // Texture coordinates keep only one pair per vertex; the rest are read and dropped.
        const uint32_t kept = std::min(count, keep);
        v->resize(size_t(kept) * size_t(each));
        for (float& f : *v)
            if (!lx_.F32(&f)) return false;
        float skipped;
        // The numbers not kept are still read one by one, so the lexer ends past the whole array.
        for (uint64_t i = uint64_t(kept) * uint64_t(each); i < uint64_t(count) * uint64_t(each); ++i)
            if (!lx_.F32(&skipped)) return false;
        return true;
    }

    // The mesh's faces: a count, then per face a corner count and that many
    // vertex indices below `limit`. Polygons and the triangles their fans
    // make count against the file's face ceiling.
    bool Faces(RawMesh* m, uint32_t limit) {
        uint32_t nf;
        // The polygon count is summed over every mesh of the file, so the ceiling bounds the whole
        // file, not each mesh.
        if (!lx_.U32(&nf) ||
            !Within(uint64_t(polygons_) + nf, kXMaxFaces, KAV_TR_NOOP("XFileReader", "面")) ||
            !Fits(nf, 1, KAV_TR_NOOP("XFileReader", "面")))
            return false;
        polygons_ += nf;
        // The leading 0 makes faceStart one longer than the number of faces, even for a mesh with
        // none.
        m->faceStart.assign(1, 0);
        m->faceStart.reserve(size_t(nf) + 1);
        m->corners.clear();
        for (uint32_t f = 0; f < nf; ++f) {
            uint32_t k;
            if (!lx_.U32(&k)) return false;
            // A fan of k corners makes k - 2 triangles: a pentagon adds 3. Faces of fewer than
            // three corners add none but still count as polygons.
            if (k > 2) {
                if (!Within(triangles_ + (k - 2), kXMaxFaces, KAV_TR_NOOP("XFileReader", "三角形")))
                    return false;
                triangles_ += k - 2;
            }
            // The corner count is checked against the data left before the corners are read.
            if (!Fits(k, 1, KAV_TR_NOOP("XFileReader", "面の角"))) return false;
            for (uint32_t c = 0; c < k; ++c) {
                uint32_t i;
                if (!lx_.U32(&i)) return false;
                // A corner must name one of this mesh's own vertices.
                if (i >= limit)
                    return lx_.Fail(FillArgs(KavTr("XFileReader", "頂点番号 %1 が頂点の数 %2 を超えています"),
                                             {Num(i), Num(limit)}));
                m->corners.push_back(i);
            }
            m->faceStart.push_back(uint32_t(m->corners.size()));
        }
        return true;
    }

    // The normals' faces: the mesh's faces again, corner for corner, with
    // normal indices below `limit`.
    bool NormalFaces(RawMesh* m, uint32_t limit) {
        // Faces has already run, so faceStart holds at least its leading 0.
        const size_t faces = m->faceStart.size() - 1;
        uint32_t nf;
        if (!lx_.U32(&nf)) return false;
        if (nf != faces)
            return lx_.Fail(FillArgs(KavTr("XFileReader", "法線の面 (%1) が面 (%2) と合いません"),
                                     {Num(nf), Num(faces)}));
        m->normalCorners.clear();
        m->normalCorners.reserve(m->corners.size());
        for (uint32_t f = 0; f < nf; ++f) {
            uint32_t k;
            if (!lx_.U32(&k)) return false;
            // Each normal face must have exactly as many corners as the face it matches, so
            // normalCorners stays parallel to corners.
            const uint32_t want = m->faceStart[f + 1] - m->faceStart[f];
            if (k != want)
                return lx_.Fail(
                    FillArgs(KavTr("XFileReader", "法線の面 %1 の角 (%2) が面の角 (%3) と合いません"),
                             {Num(f), Num(k), Num(want)}));
            for (uint32_t c = 0; c < k; ++c) {
                uint32_t i;
                if (!lx_.U32(&i)) return false;
                if (i >= limit)
                    return lx_.Fail(FillArgs(KavTr("XFileReader", "法線番号 %1 が法線の数 %2 を超えています"),
                                             {Num(i), Num(limit)}));
                m->normalCorners.push_back(i);
            }
        }
        return true;
    }

    bool Mesh(int frame, int depth) {
        std::string name;
        if (!Open(&name)) return false;
        RawMesh m;
        m.frame = frame;
        uint32_t nv;
        // The vertex ceiling is checked on the running sum before any position is read.
        if (!lx_.U32(&nv) ||
            !Within(uint64_t(vertices_) + nv, kXMaxVertices, KAV_TR_NOOP("XFileReader", "頂点")) ||
            !Floats(&m.pos, nv, 3, KAV_TR_NOOP("XFileReader", "頂点")))
            return false;
        vertices_ += nv;
        // The faces follow the positions directly, before any child object.
        if (!Faces(&m, nv)) return false;
        // Children the mesh uses are read into it; any other child is skipped.
        const bool ok = Rest(depth, [&](const std::string& type, int d) {
            if (EqualsNoCase(type, "MeshNormals")) return Normals(&m, d);
            if (EqualsNoCase(type, "MeshTextureCoords")) return TexCoords(&m, d);
            if (EqualsNoCase(type, "MeshMaterialList")) return MaterialList(&m, d);
            return Skip(d);
        });
        if (!ok) return false;
        // Every mesh gives the merged mesh its list's materials, or one white one.
        const uint32_t subsets = m.hasList && m.numMaterials > 0 ? m.numMaterials : 1;
        if (!Within(uint64_t(subsets_) + subsets, kXMaxMaterials, KAV_TR_NOOP("XFileReader", "材料")))
            return false;
        subsets_ += subsets;
        meshes.push_back(std::move(m));
        return true;
    }

    bool Normals(RawMesh* m, int depth) {
        std::string name;
        if (!Open(&name)) return false;
        uint32_t nn;
        // A second MeshNormals replaces the first, since both arrays are refilled.
        if (!lx_.U32(&nn) || !Floats(&m->normals, nn, 3, KAV_TR_NOOP("XFileReader", "法線"))) return false;
        if (!NormalFaces(m, nn)) return false;
        m->hasNormals = true;
        return Rest(depth, SkipChild());
    }

    bool TexCoords(RawMesh* m, int depth) {
        std::string name;
        if (!Open(&name)) return false;
        uint32_t nt;
        // Faces came first, so the vertex count is known here.
        const size_t nv = m->pos.size() / 3;
        if (!lx_.U32(&nt) ||
            !Floats(&m->uv, nt, 2, KAV_TR_NOOP("XFileReader", "テクスチャ座標"), uint32_t(nv)))
            return false;
        // Every vertex needs coordinates; a surplus was read and dropped above.
        if (nt < nv)
            return lx_.Fail(FillArgs(KavTr("XFileReader", "テクスチャ座標 (%1) が頂点 (%2) より少なすぎます"),
                                     {Num(nt), Num(nv)}));
        return Rest(depth, SkipChild());
    }

    bool MaterialList(RawMesh* m, int depth) {
        std::string name;
        if (!Open(&name)) return false;
        uint32_t nm, nfi;
        // The material count must be within the ceiling, and both counts must fit the data left,
        // before anything is sized by them.
        if (!lx_.U32(&nm) || !lx_.U32(&nfi) ||
            !Within(nm, kXMaxMaterials, KAV_TR_NOOP("XFileReader", "材料")) ||
            !Fits(nfi, 1, KAV_TR_NOOP("XFileReader", "材料番号")) ||
            !Fits(nm, 1, KAV_TR_NOOP("XFileReader", "材料")))
            return false;
        // Indices beyond the faces are checked but never used.
        const size_t faces = m->faceStart.size() - 1;
        // With fewer indices than faces, AppendMesh gives the later faces the last index: a list
        // of one index colours every face the same.
        m->faceMaterials.assign(std::min<size_t>(nfi, faces), 0);
        // Every index is read and checked against the material count, even those beyond the faces.
        for (uint32_t k = 0; k < nfi; ++k) {
            uint32_t i;
            if (!lx_.U32(&i)) return false;
            if (i >= nm)
                return lx_.Fail(FillArgs(KavTr("XFileReader", "材料番号 %1 が材料の数 %2 を超えています"),
                                         {Num(i), Num(nm)}));
            if (k < m->faceMaterials.size()) m->faceMaterials[k] = i;
        }
        // Inline materials and references { Name }, in the order written;
        // those beyond the count are read but not kept.
        const bool ok = Rest(
            depth,
            [&](const std::string& type, int d) {
                // Only Material children fill slots; other children are skipped.
                if (!EqualsNoCase(type, "Material")) return Skip(d);
                MaterialSlot s;
                if (!Material(&s.def, d)) return false;
                if (m->materials.size() < nm) m->materials.push_back(std::move(s));
                return true;
            },
            [&](std::string&& ref) {
                // References beyond the count are dropped.
                if (m->materials.size() >= nm) return;
                MaterialSlot s;
                s.ref = std::move(ref);
                m->materials.push_back(std::move(s));
            });
        if (!ok) return false;
        // Fewer materials than the list declares refuses the file.
        if (m->materials.size() < nm)
            return lx_.Fail(FillArgs(KavTr("XFileReader", "材料が %1 個のはずが %2 個しかありません"),
                                     {Num(nm), Num(m->materials.size())}));
        m->numMaterials = nm;
        m->hasList = true;
        return true;
    }

    // Reads a material into the definitions; *def is its index.
    bool Material(uint32_t* def, int depth) {
        std::string name;
        if (!Open(&name)) return false;
        XMaterialData data;
        D3DMATERIAL9& mt = data.material;
        // Zeroed, so Ambient stays black: the X material has no ambient colour.
        mt = D3DMATERIAL9{};
        // Diffuse RGBA, power, specular RGB and emissive RGB, in that order.
        float v[11];
        for (float& f : v)
            if (!lx_.F32(&f)) return false;
        mt.Diffuse = {v[0], v[1], v[2], v[3]};
        mt.Power = v[4];
        mt.Specular = {v[5], v[6], v[7], 1.0f};
        mt.Emissive = {v[8], v[9], v[10], 1.0f};
        std::string texture;
        bool hasTexture = false;
        // When a material has several TextureFilename children, the last one's name is kept.
        const bool ok = Rest(depth, [&](const std::string& type, int d) {
            if (!EqualsNoCase(type, "TextureFilename")) return Skip(d);
            std::string n;
            if (!Open(&n) || !lx_.Str(&texture)) return false;
            hasTexture = true;
            return Rest(d, SkipChild());
        });
        if (!ok) return false;
        // An empty name gives no texture: data.texture keeps XMaterialData's default.
        if (hasTexture && !texture.empty()) {
            // The ceiling is on the sum of all texture names in the file, not on each.
            if (textureBytes_ + texture.size() > kXMaxTextureNameBytes)
                return lx_.Fail(FillArgs(
                    KavTr("XFileReader", "テクスチャ名が長すぎます (合わせて %1 バイト、上限は %2 バイト)"),
                    {Num(textureBytes_ + texture.size()), Num(kXMaxTextureNameBytes)}));
            textureBytes_ += texture.size();
            data.texture = uint32_t(textures.size());
            textures.push_back(std::move(texture));
        }
        *def = uint32_t(defs.size());
        defs.push_back(data);
        if (!name.empty()) named[name] = *def;
        return true;
    }

    // Shared with the caller, who owns the lexer.
    Lex& lx_;
    // What the file has given so far, against the ceilings.
    uint32_t vertices_ = 0, polygons_ = 0, subsets_ = 0;
    // 64 bits, so adding a polygon's k - 2 to it cannot wrap before the ceiling check.
    uint64_t triangles_ = 0;
    // Sum of the bytes of the texture names kept so far.
    size_t textureBytes_ = 0;
};

// ---------------------------------------------------------------- merge

uint32_t CanonBits(float f) {
    // -0 compares equal to 0, so both become +0 and give the same bits; NaNs keep their own bits.
    if (f == 0.0f) f = 0.0f;  // -0 and +0 are one normal
    uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}

// A file vertex together with the exact bits of one of its normals: one key per split copy.
struct NormalKey {
    uint32_t vertex, x, y, z;
    bool operator==(const NormalKey& o) const {
        return vertex == o.vertex && x == o.x && y == o.y && z == o.z;
    }
};
struct NormalKeyHash {
    size_t operator()(const NormalKey& k) const {
        // Mixes the four fields by multiplications and a final xor-shift; equality still compares
        // every field.
        uint64_t h = k.vertex * 0x9E3779B97F4A7C15ull;
        h ^= (uint64_t(k.x) << 32 | k.y) * 0xC2B2AE3D27D4EB4Full;
        h ^= uint64_t(k.z) * 0x165667B19E3779F9ull;
        return size_t(h ^ (h >> 29));
    }
};

// The world matrix is the frame's local matrix times its parent's and so on up to the root, child
// first, as row vectors need. Frame -1 gives identity, and the walk stops after kXMaxDepth + 1
// steps.
D3DXMATRIX WorldOf(const std::vector<FrameNode>& frames, int f) {
    D3DXMATRIX w;
    D3DXMatrixIdentity(&w);
    for (int depth = 0; f >= 0 && depth <= kXMaxDepth; ++depth) {
        D3DXMatrixMultiply(&w, &w, &frames[size_t(f)].local);
        f = frames[size_t(f)].parent;
    }
    return w;
}

void Normalize3(float* n) {
    const float l = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    // A zero vector stays zero rather than becoming NaN.
    if (l > 0) {
        n[0] /= l;
        n[1] /= l;
        n[2] /= l;
    }
}

// The count reported is one past the ceiling, since the check trips at the first vertex that would
// exceed it.
std::string TooManyVertices() {
    return FillArgs(KavTr("XFileReader", "頂点が多すぎます (法線ごとに分けると %1 個以上、上限は %2 個)"),
                    {Num(uint64_t(kXMaxVertices) + 1), Num(kXMaxVertices)});
}

// Appends one file mesh to `out`: vertices split by normal, fans, subsets
// numbered from `firstMaterial`. False when the split vertices pass the
// ceiling.
bool AppendMesh(const RawMesh& m, const D3DXMATRIX& world, uint32_t firstMaterial, XMeshData* out,
                std::vector<uint32_t>* triMaterial, std::string* why) {
    const uint32_t nv = uint32_t(m.pos.size() / 3);
    // This mesh's vertices follow those of the meshes merged before it.
    const uint32_t base = uint32_t(out->vertices.size());
    // One output vertex per file vertex to start; split copies are appended after them.
    out->vertices.resize(size_t(base) + nv);
    for (uint32_t i = 0; i < nv; ++i) {
        XVertex& v = out->vertices[base + i];
        std::memcpy(v.pos, &m.pos[size_t(i) * 3], 12);
        v.normal[0] = v.normal[1] = v.normal[2] = 0;
        // Texture coordinates are copied when the mesh has them, else zero.
        v.uv[0] = m.uv.empty() ? 0.0f : m.uv[size_t(i) * 2];
        v.uv[1] = m.uv.empty() ? 0.0f : m.uv[size_t(i) * 2 + 1];
    }
    const size_t nf = m.faceStart.size() - 1;
    // Output vertex of each corner.
    std::vector<uint32_t> cornerOut(m.corners.size());
    if (m.hasNormals) {
        // The normal index each vertex first met, so corners with the same index need no bit
        // comparison.
        std::vector<uint32_t> firstNormal(nv, UINT32_MAX);
        std::unordered_map<NormalKey, uint32_t, NormalKeyHash> splits;
        for (size_t c = 0; c < m.corners.size(); ++c) {
            const uint32_t vi = m.corners[c], ni = m.normalCorners[c];
            const float* n = &m.normals[size_t(ni) * 3];
            // The first corner of a vertex gives it its normal.
            if (firstNormal[vi] == UINT32_MAX) {
                firstNormal[vi] = ni;
                std::memcpy(out->vertices[base + vi].normal, n, 12);
                cornerOut[c] = base + vi;
                continue;
            }
            const float* f = out->vertices[base + vi].normal;
            // Corners whose normal has the same index or the same bits share the vertex.
            if (ni == firstNormal[vi] ||
                (CanonBits(f[0]) == CanonBits(n[0]) && CanonBits(f[1]) == CanonBits(n[1]) &&
                 CanonBits(f[2]) == CanonBits(n[2]))) {
                cornerOut[c] = base + vi;
                continue;
            }
            // Otherwise the corner goes to a copy keyed by vertex and normal bits. A cube corner
            // met with three face normals keeps the vertex and gets two copies; later corners with
            // one of those normals reuse them.
            const NormalKey key{vi, CanonBits(n[0]), CanonBits(n[1]), CanonBits(n[2])};
            auto [it, fresh] = splits.try_emplace(key, uint32_t(out->vertices.size()));
            if (fresh) {
                // Checked before the copy is added, so the vertex list never passes the ceiling.
                if (out->vertices.size() >= kXMaxVertices) {
                    *why = TooManyVertices();
                    return false;
                }
                // The copy keeps the position and coordinates and takes the corner's normal.
                XVertex v = out->vertices[base + vi];
                std::memcpy(v.normal, n, 12);
                out->vertices.push_back(v);
            }
            cornerOut[c] = it->second;
        }
    } else {
        // Smooth normals: the sum of the faces' (area-weighted) normals. A
        // face's normal is the sum over its fan, added once to each corner,
        // so a face of k corners costs O(k).
        for (size_t c = 0; c < m.corners.size(); ++c) cornerOut[c] = base + m.corners[c];
        // The fan's cross products sum to twice the face's area along its normal. The unit square
        // (0,0,0) (1,0,0) (1,1,0) (0,1,0) gives (0,0,1) for each of its two triangles, so the sum
        // is (0,0,2).
        for (size_t f = 0; f < nf; ++f) {
            const uint32_t s = m.faceStart[f], e = m.faceStart[f + 1];
            float sum[3] = {0, 0, 0};
            for (uint32_t k = s + 1; k + 1 < e; ++k) {
                const float* a = out->vertices[cornerOut[s]].pos;
                const float* b = out->vertices[cornerOut[k]].pos;
                const float* c = out->vertices[cornerOut[k + 1]].pos;
                const float u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
                const float w[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
                sum[0] += u[1] * w[2] - u[2] * w[1];
                sum[1] += u[2] * w[0] - u[0] * w[2];
                sum[2] += u[0] * w[1] - u[1] * w[0];
            }
            // Faces of one or two corners add nothing.
            if (e - s < 3) continue;
            for (uint32_t q = s; q < e; ++q)
                for (int i = 0; i < 3; ++i) out->vertices[cornerOut[q]].normal[i] += sum[i];
        }
        // A vertex that no face uses keeps a zero normal.
        for (uint32_t i = 0; i < nv; ++i) Normalize3(out->vertices[base + i].normal);
        // Set only when this mesh has vertices; it is never cleared for the merged mesh.
        if (nv) out->normalsComputed = true;
    }
    // Triangles as fans around each face's first corner.
    for (size_t f = 0; f < nf; ++f) {
        // Faces are cut in file order, so triangles of one face stay together.
        const uint32_t s = m.faceStart[f], e = m.faceStart[f + 1];
        uint32_t mat = 0;
        // Past the end of the index list, the last index is reused.
        if (!m.faceMaterials.empty()) mat = m.faceMaterials[std::min(f, m.faceMaterials.size() - 1)];
        // Corners s, k, k + 1: a quad gives (0,1,2) and (0,2,3), with one material entry per
        // triangle, offset into the merged list by firstMaterial.
        for (uint32_t k = s + 1; k + 1 < e; ++k) {
            out->indices.push_back(cornerOut[s]);
            out->indices.push_back(cornerOut[k]);
            out->indices.push_back(cornerOut[k + 1]);
            triMaterial->push_back(firstMaterial + mat);
        }
    }
    // The frames' matrices: positions as points, normals by the inverse
    // transpose, keeping their length. Identity leaves values untouched.
    if (!D3DXMatrixIsIdentity(&world)) {
        D3DXMATRIX inv, nm;
        // Normals go by the inverse transpose; a singular matrix falls back to the matrix itself.
        if (D3DXMatrixInverse(&inv, nullptr, &world))
            D3DXMatrixTranspose(&nm, &inv);
        else
            nm = world;
        // From base to the end, so split copies are transformed too.
        for (size_t i = base; i < out->vertices.size(); ++i) {
            XVertex& v = out->vertices[i];
            D3DXVECTOR3 p(v.pos[0], v.pos[1], v.pos[2]), n(v.normal[0], v.normal[1], v.normal[2]), r;
            // TransformCoord divides by w, so a projective matrix maps points as points.
            D3DXVec3TransformCoord(&r, &p, &world);
            v.pos[0] = r.x, v.pos[1] = r.y, v.pos[2] = r.z;
            const float len = D3DXVec3Length(&n);
            D3DXVec3TransformNormal(&r, &n, &nm);
            const float rl = D3DXVec3Length(&r);
            // Each normal is scaled back to its former length: unit normals stay unit, and zero
            // normals stay zero.
            if (rl > 0 && len > 0) r = r * (len / rl);
            v.normal[0] = r.x, v.normal[1] = r.y, v.normal[2] = r.z;
        }
    }
    return true;
}

// Parses the whole file first, then merges every mesh; references to materials can thus name
// definitions written after them.
template <class Lex>
bool ParseAndMerge(Lex* lx, XMeshData* out, std::string* why) {
    Parser<Lex> ps(lx);
    if (!ps.File()) return false;
    // Counts every mesh read, whether or not it has faces.
    out->meshCount = int(ps.meshes.size());
    std::vector<uint32_t> triMaterial;
    // Materials refer to the file's texture names by index: a name is kept
    // once however many references share it.
    out->textures = std::move(ps.textures);
    for (const RawMesh& m : ps.meshes) {
        // This mesh's materials start after those of the meshes before it.
        const uint32_t first = uint32_t(out->materials.size());
        if (m.hasList && m.numMaterials > 0) {
            for (const MaterialSlot& s : m.materials) {
                if (s.def != UINT32_MAX) {
                    // Each slot copies its definition, so a definition used by two meshes appears
                    // twice in the merged list.
                    out->materials.push_back(ps.defs[s.def]);
                    continue;
                }
                // References match names exactly, case included, unlike type names; when a name is
                // defined twice, the later definition wins.
                auto it = ps.named.find(s.ref);
                if (it == ps.named.end()) {
                    *why = FillArgs(KavTr("XFileReader", "材料「%1」が見つかりません"), {Shown(s.ref)});
                    return false;
                }
                out->materials.push_back(ps.defs[it->second]);
            }
        } else {
            // No material list: one plain white material.
            XMaterialData d{};
            // White diffuse with black specular and emissive; ambient and power stay zero.
            d.material.Diffuse = {1, 1, 1, 1};
            d.material.Specular = {0, 0, 0, 1};
            d.material.Emissive = {0, 0, 0, 1};
            out->materials.push_back(d);
        }
        // One mesh with coordinates marks the whole merged mesh; meshes without them get zeros.
        if (!m.uv.empty()) out->hasTexCoords = true;
        if (!AppendMesh(m, WorldOf(ps.frames, m.frame), first, out, &triMaterial, why)) return false;
    }
    // A file of meshes without faces is refused, as is one without meshes.
    if (out->indices.empty()) {
        *why = ps.meshes.empty() ? KavTr("XFileReader", "メッシュがありません")
                                 : KavTr("XFileReader", "メッシュに面がありません");
        return false;
    }
    // Group the triangles by subset, keeping file order within each.
    const size_t nt = triMaterial.size(), nm = out->materials.size();
    // A counting sort by material. Example: triMaterial {1, 0, 1} with two materials counts {0, 1,
    // 2}, and the sums give starts {0, 1, 3}; triangle 1 goes to slot 0, and triangles 0 and 2 to
    // slots 1 and 2, each material keeping file order.
    std::vector<size_t> start(nm + 1, 0);
    for (uint32_t a : triMaterial) ++start[a + 1];
    for (size_t i = 0; i < nm; ++i) start[i + 1] += start[i];
    std::vector<uint32_t> sorted(nt * 3);
    out->attributes.resize(nt);
    for (size_t t = 0; t < nt; ++t) {
        const size_t at = start[triMaterial[t]]++;
        // Twelve bytes: the triangle's three 32-bit indices.
        std::memcpy(&sorted[at * 3], &out->indices[t * 3], 12);
        out->attributes[at] = triMaterial[t];
    }
    // attributes now holds one subset number per triangle, in the same order as the indices.
    out->indices = std::move(sorted);
    return true;
}

bool ReadBody(const unsigned char* data, size_t size, XMeshData* out, std::string* w) {
    // The 16-byte header: "xof ", four bytes that are not read, the format and the float size.
    if (size < 16 || std::memcmp(data, "xof ", 4) != 0) {
        *w = KavTr("XFileReader", "X ファイルではありません (先頭に \"xof \" がありません)");
        return false;
    }
    const std::string_view kind(reinterpret_cast<const char*>(data) + 8, 4);
    const std::string_view bits(reinterpret_cast<const char*>(data) + 12, 4);
    int fb;
    // Only "0032" and "0064" are known; they set the width of floats in binary lists.
    if (bits == "0032")
        fb = 4;
    else if (bits == "0064")
        fb = 8;
    else {
        *w = FillArgs(KavTr("XFileReader", "浮動小数点の大きさ \"%1\" には対応していません"), {Shown(bits)});
        return false;
    }
    // "tzip" and "bzip" are the compressed forms of the text and binary formats.
    const bool text = kind == "txt " || kind == "tzip";
    const bool zip = kind == "tzip" || kind == "bzip";
    if (!text && kind != "bin " && kind != "bzip") {
        *w = FillArgs(KavTr("XFileReader", "形式 \"%1\" には対応していません"), {Shown(kind)});
        return false;
    }
    out->format = std::string(text ? "text" : "binary") + (zip ? " (compressed)" : "");
    out->floatBits = fb * 8;
    std::string inflated;
    // Without compression, the body is the rest of the file past the header.
    const unsigned char* body = data + 16;
    size_t bodySize = size - 16;
    if (zip) {
        // Inflate gets the whole file, header included, and skips the header itself. `inflated`
        // lives until the parse ends, since the lexer points into it.
        if (!Inflate(data, size, &inflated, w)) return false;
        body = reinterpret_cast<const unsigned char*>(inflated.data());
        bodySize = inflated.size();
    }
    // Saved because a failure resets *out and then restores only the format name.
    const std::string format = out->format;
    bool ok;
    if (text) {
        TextLex lx(reinterpret_cast<const char*>(body), reinterpret_cast<const char*>(body) + bodySize, w);
        ok = ParseAndMerge(&lx, out, w);
    } else {
        BinLex lx(body, body + bodySize, fb, w);
        ok = ParseAndMerge(&lx, out, w);
    }
    // A failed read leaves no partial mesh, only the format name.
    if (!ok) {
        // For a failure that gave no reason of its own.
        if (w->empty()) *w = KavTr("XFileReader", "読み込めません");
        *out = XMeshData{};
        out->format = format;
        return false;
    }
    return true;
}

}  // namespace

uint64_t XFilesParsed() { return gParsed.load(); }

bool ReadXFile(const unsigned char* data, size_t size, XMeshData* out, std::string* why) {
    // Counted on every call, including refusals.
    ++gParsed;
    *out = XMeshData{};
    std::string reason;
    // The caller may pass no reason string; a local one takes its place.
    std::string* w = why ? why : &reason;
    w->clear();
    // Any allocation that fails anywhere in reading, zlib aside, ends here as a refusal.
    try {
        return ReadBody(data, size, out, w);
    } catch (const std::bad_alloc&) {
        // Everything the reader held is gone by now, so the reason fits.
        *out = XMeshData{};
        *w = KavTr("XFileReader", "メモリが足りないため読み込めません");
        return false;
    }
}
