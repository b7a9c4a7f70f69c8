/*
 * Builds text from a format with numbered items such as "{0,8:N2}" and appends it to a string.
 * AppendArgs copies the plain text, parses each item and hands its argument to AppendItem, then
 * pads what was written to the requested width. Numbers first become a Number, a row of decimal
 * digits with a scale, so that the fixed, general and custom writers share one rounding routine
 * and do no floating-point arithmetic. Malformed formats end in Fail, which throws; text appended
 * before that point stays in the output.
 */
#include "ui/CompositeFormat.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <stdexcept>
#include <type_traits>

namespace Quillmoor {

namespace {

// Items, alignments and precisions beyond these are content mistakes, not
// texts to build: refusing them keeps a bad table from asking for gigabytes.
constexpr int kMaxIndex = 1'000'000;
constexpr int kMaxWidth = 1'000'000;

// `at` is a byte offset into the format, counted from zero. Being noreturn lets callers treat a
// failed check as the end of their path.
[[noreturn]] void Fail(std::string_view format, std::size_t at, const char* what) {
    std::string message = "Invalid composite format \"";
    message.append(format);
    message += "\" at ";
    message += std::to_string(at);
    message += ": ";
    message += what;
    throw std::invalid_argument(message);
}

// A number as significant decimal digits: value = 0.d1d2d3... x 10^scale,
// without leading or trailing zeros. Zero has no digits.
struct Number {
    // Room for the 20 digits of the largest 64-bit integer and the 17 of a double; rounding up
    // does not lengthen the row. 1234.5 is "12345" with scale 4, and 0.05 is "5" with scale -1.
    char digits[32];
    int count = 0;
    int scale = 0;
    bool negative = false;
    bool integer = true;
};

void StripTrailingZeros(Number& n) {
    while (n.count > 0 && n.digits[n.count - 1] == '0') --n.count;
    // Scale is otherwise left alone, as it counts from the front: 1200 becomes "12" with scale 4.
    // Zero gets one fixed form.
    if (n.count == 0) n.scale = 0;
}

Number FromUnsigned(std::uint64_t v, bool negative) {
    Number n;
    n.negative = negative && v != 0;
    if (v == 0) return n;
    auto r = std::to_chars(n.digits, n.digits + sizeof n.digits, v);
    n.count = static_cast<int>(r.ptr - n.digits);
    // Must be set before the zeros are stripped, while the count is still the number of integer
    // digits.
    n.scale = n.count;
    StripTrailingZeros(n);
    return n;
}

// Shortest digits that read back as the same value.
template <class F> Number FromFloating(F v) {
    Number n;
    n.integer = false;
    // Also true for negative zero, which is therefore written without a sign. Infinity and NaN
    // must not get here; AppendItem writes them itself.
    if (v == 0) return n;
    n.negative = std::signbit(v);
    char buf[48];
#ifdef __EMSCRIPTEN__
    // The browser toolchain's libc++ has no floating-point to_chars: the
    // fewest correctly rounded digits that read back as the same value are
    // the digits to_chars gives.
    const int most = std::numeric_limits<F>::max_digits10;
    int length = 0;
    for (int digits = 1; digits <= most; ++digits) {
        length = std::snprintf(buf, sizeof buf, "%.*e", digits - 1, static_cast<double>(std::fabs(v)));
        // A float has to be read back as a float: "0.1" read as a double differs from the widened
        // 0.1f, and the loop would go on to needless digits.
        const bool same = std::is_same_v<F, float> ? std::strtof(buf, nullptr) == std::fabs(v)
                                                   : std::strtod(buf, nullptr) == std::fabs(v);
        if (same) break;
    }
    const char* p = buf;
    const char* end = buf + length;
#else
    auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific);
    const char* p = buf;
    const char* end = r.ptr;
#endif
    // Collects the mantissa without its point: 1234.5 arrives as "1.2345e+03" and leaves "12345".
    for (; p < end && *p != 'e'; ++p)
        if (*p != '.') n.digits[n.count++] = *p;
    int exponent = 0;
    // from_chars rejects a leading plus sign, so it is stepped over; a minus is accepted.
    if (p < end) std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), end, exponent);
    // Scientific notation has one digit before the point and Number has none, hence the extra one:
    // exponent 3 gives scale 4.
    n.scale = exponent + 1;
    StripTrailingZeros(n);
    return n;
}

// Keeps `pos` digits, rounding half away from zero. A result of zero loses its sign.
void Round(Number& n, int pos) {
    // `pos` may be negative or beyond the last digit. Negative gives zero, and too large changes
    // nothing.
    int i = 0;
    while (i < pos && i < n.count) ++i;
    // Decides on the shortest decimal digits, not the binary value, so 2.675 to two places gives
    // 2.68. At pos 0 the first digit itself decides: 0.6 to no places becomes 1.
    if (i == pos && i < n.count && n.digits[i] >= '5') {
        while (i > 0 && n.digits[i - 1] == '9') --i;
        if (i > 0) {
            ++n.digits[i - 1];
        } else {
            // The carry ran through every kept digit: 9.96 to one place is "996" with scale 1, and
            // becomes "1" with scale 2, which is 10.
            ++n.scale;
            n.digits[0] = '1';
            i = 1;
        }
    } else {
        while (i > 0 && n.digits[i - 1] == '0') --i;
    }
    if (i == 0) {
        n.scale = 0;
        n.negative = false;
    }
    n.count = i;
}

// Positions outside the row read as zero, which supplies both stripped trailing zeros and the
// zeros between the point and a small fraction.
char DigitAt(const Number& n, int index) { return index >= 0 && index < n.count ? n.digits[index] : '0'; }

// Integer part (grouped by three with commas when asked) and `precision` fraction digits.
void AppendFixed(std::string& out, Number n, int precision, bool grouped) {
    // Rounding comes before the sign and the digit count are read, as it can change both: -0.004
    // with two places prints "0.00", and 9.99 with one place gains an integer digit.
    Round(n, n.scale + precision);
    if (n.negative) out += '-';
    const int intDigits = n.scale > 0 ? n.scale : 0;
    if (intDigits == 0) out += '0';
    for (int k = 0; k < intDigits; ++k) {
        // A comma goes in when a multiple of three digits remains: in 1234 that is before the
        // digit at k = 1.
        if (grouped && k > 0 && (intDigits - k) % 3 == 0) out += ',';
        out += DigitAt(n, k);
    }
    if (precision > 0) {
        out += '.';
        for (int k = 0; k < precision; ++k) out += DigitAt(n, n.scale + k);
    }
}

// The general format: fixed notation, or d.dddE+XX when the exponent is at
// least `limit` or below -4.
void AppendGeneral(std::string& out, Number n, int precision, int limit, char exponentChar) {
    if (precision > 0) {
        Round(n, precision);
        // A given precision also becomes the limit for exponents: 1234 with G2 rounds to "12", its
        // exponent 3 is at least 2, and the result is 1.2E+03. Precision 0 keeps all digits and
        // the caller's limit.
        limit = precision;
    }
    if (n.negative) out += '-';
    if (n.count == 0) {
        out += '0';
        return;
    }
    const int exponent = n.scale - 1;
    if (exponent >= limit || exponent < -5 + 1) {
        out += n.digits[0];
        if (n.count > 1) {
            out += '.';
            out.append(n.digits + 1, static_cast<std::size_t>(n.count - 1));
        }
        out += exponentChar;
        out += exponent < 0 ? '-' : '+';
        const int e = exponent < 0 ? -exponent : exponent;
        // The exponent has at least two digits.
        if (e < 10) out += '0';
        out += std::to_string(e);
        return;
    }
    if (n.scale <= 0) {
        out += '0';
    } else {
        for (int k = 0; k < n.scale; ++k) out += DigitAt(n, k);
    }
    // More digits than integer places means there is a fraction. For 0.00012 the scale is -3, so
    // three zeros precede "12"; for 1200 the scale 4 exceeds the two digits and no point is
    // written.
    if (n.count > n.scale) {
        out += '.';
        for (int k = n.scale < 0 ? n.scale : 0; k < 0; ++k) out += '0';
        for (int k = n.scale > 0 ? n.scale : 0; k < n.count; ++k) out += n.digits[k];
    }
}

// Start of section `section` (0, 1 or 2) of a custom pattern, or 0 when that
// section is missing or empty.
std::size_t FindSection(std::string_view f, int section) {
    // Zero is also where the first section starts, so a caller that gets it falls back to that
    // section.
    if (section == 0) return 0;
    std::size_t src = 0;
    while (src < f.size()) {
        const char ch = f[src++];
        if (ch == '\'' || ch == '"') {
            // Quoted and escaped characters are passed over so that a semicolon among them does
            // not split the pattern. An unclosed quote runs to the end.
            while (src < f.size() && f[src++] != ch) {
            }
        } else if (ch == '\\') {
            if (src < f.size()) ++src;
        } else if (ch == ';') {
            if (--section != 0) continue;
            if (src < f.size() && f[src] != ';') return src;
            return 0;
        }
    }
    return 0;
}

// Works in two passes over one section of the pattern: the first counts placeholders, commas and
// percent signs, so that the number can be scaled and rounded; the second writes digits and
// literals from left to right.
void AppendCustom(std::string& out, Number n, std::string_view f) {
    std::size_t section = FindSection(f, n.count == 0 ? 2 : (n.negative ? 1 : 0));
    int digitCount, decimalPos, firstDigit, lastDigit, thousandPos, scaleAdjust;
    bool thousandSeps;
    // Goes round a second time at most, when a number rounds to zero and another section takes
    // over. By then the digit count is zero, so the scale is not adjusted twice.
    for (;;) {
        digitCount = 0;
        decimalPos = -1;
        firstDigit = INT_MAX;
        lastDigit = 0;
        thousandPos = -1;
        thousandSeps = false;
        scaleAdjust = 0;
        std::size_t src = section;
        while (src < f.size()) {
            const char ch = f[src++];
            if (ch == ';') break;
            switch (ch) {
                case '#': ++digitCount; break;
                case '0':
                    if (firstDigit == INT_MAX) firstDigit = digitCount;
                    ++digitCount;
                    lastDigit = digitCount;
                    break;
                case '.':
                    if (decimalPos < 0) decimalPos = digitCount;
                    break;
                case ',':
                    // Commas between digits group; commas right before the
                    // point (or the end) divide by a thousand each.
                    if (digitCount > 0 && decimalPos < 0) {
                        if (thousandPos >= 0) {
                            // A second comma at the same place divides. With "0,," this one and
                            // the check after the scan take 3 each from the scale, so 1234567
                            // prints as 1.
                            if (thousandPos == digitCount) {
                                scaleAdjust -= 3;
                                break;
                            }
                            thousandSeps = true;
                        }
                        thousandPos = digitCount;
                    }
                    break;
                // Multiplies by a hundred through the scale: 0.256 with "0%" becomes 25.6 and
                // rounds to 26%.
                case '%': scaleAdjust += 2; break;
                case '\'':
                case '"':
                    while (src < f.size() && f[src++] != ch) {
                    }
                    break;
                case '\\':
                    if (src < f.size()) ++src;
                    break;
                default: break;
            }
        }
        if (decimalPos < 0) decimalPos = digitCount;
        if (thousandPos >= 0) {
            if (thousandPos == decimalPos)
                scaleAdjust -= 3;
            else
                thousandSeps = true;
        }
        if (n.count != 0) {
            n.scale += scaleAdjust;
            // Keeps as many fraction digits as there are placeholders after the point.
            Round(n, n.scale + digitCount - decimalPos);
            if (n.count == 0) {
                // Rounded to zero: the zero section, when there is one, shows it.
                const std::size_t zero = FindSection(f, 2);
                // With "0;(0)" the value -0.4 starts in the second section and rounds to zero; as
                // there is no third section, it moves to the first and prints "0".
                if (zero != section) {
                    section = zero;
                    continue;
                }
            }
        } else {
            n.negative = false;
            n.scale = 0;
        }
        break;
    }

    // From here these two count from the point: the least number of integer digits, and minus the
    // least number of fraction digits. "#,##0.0#" gives 1 and -1.
    firstDigit = firstDigit < decimalPos ? decimalPos - firstDigit : 0;
    lastDigit = lastDigit > decimalPos ? decimalPos - lastDigit : 0;
    // digPos counts the integer places still to come, reaches 0 at the point and goes negative in
    // the fraction.
    int digPos = n.scale > decimalPos ? n.scale : decimalPos;
    // Positive means more integer digits than placeholders. Negative means that many placeholders
    // pass before the first real digit: 7 in "000" gives -2 and prints "007".
    int adjust = n.scale - decimalPos;

    // Digit positions (counted from the point) after which a comma goes.
    int separators[128];
    int separatorIndex = -1;
    if (thousandSeps) {
        const int totalDigits = digPos + (adjust < 0 ? adjust : 0);
        // Counts the digits that will be written, not the placeholders, so 12 in "#,##0" gets no
        // comma.
        const int numDigits = firstDigit > totalDigits ? firstDigit : totalDigits;
        // Stored smallest first and used from the end, because writing starts at the highest
        // digits: seven digits store 3 and 6, and 6 is used first.
        for (int group = 3; numDigits > group && separatorIndex + 1 < 128; group += 3) separators[++separatorIndex] = group;
    }
    const std::size_t start = out.size();
    // The second section supplies its own sign, so a minus is added here just for the first. With
    // scale 0 it waits until the end of the method, so that a pattern which writes nothing does
    // not leave a lone minus.
    if (n.negative && section == 0 && n.scale != 0) out += '-';

    int cur = 0;
    auto emit = [&](char c) {
        out += c;
        if (thousandSeps && digPos > 1 && separatorIndex >= 0 && digPos == separators[separatorIndex] + 1) {
            out += ',';
            --separatorIndex;
        }
    };
    bool decimalWritten = false;
    std::size_t src = section;
    while (src < f.size()) {
        const char ch = f[src++];
        if (ch == ';') break;
        // The point counts as well, for patterns without integer placeholders: 12.5 with ".00"
        // writes "12" on reaching the point.
        if (adjust > 0 && (ch == '#' || ch == '0' || ch == '.')) {
            // More integer digits than placeholders: they all go at the first one.
            while (adjust > 0) {
                emit(cur < n.count ? n.digits[cur++] : '0');
                --digPos;
                --adjust;
            }
        }
        switch (ch) {
            case '#':
            case '0': {
                char c;
                if (adjust < 0) {
                    ++adjust;
                    // A null character stands for "write nothing": a place left of the first '0'
                    // in the pattern stays empty.
                    c = digPos <= firstDigit ? '0' : '\0';
                } else {
                    // Once the digits run out, zeros follow down to the last '0' of the pattern:
                    // 1.5 with "0.00" prints "1.50", and with "0.0#" it prints "1.5".
                    c = cur < n.count ? n.digits[cur++] : (digPos > lastDigit ? '0' : '\0');
                }
                if (c != '\0') emit(c);
                --digPos;
                break;
            }
            case '.':
                if (digPos != 0 || decimalWritten) break;
                // The point appears if a '0' demands a fraction digit or digits remain for the
                // placeholders after it, so 3 with "0.##" prints "3".
                if (lastDigit < 0 || (decimalPos < digitCount && cur < n.count)) {
                    out += '.';
                    decimalWritten = true;
                }
                break;
            case '%': out += '%'; break;
            case ',': break;
            case '\'':
            case '"':
                while (src < f.size() && f[src] != ch) out += f[src++];
                if (src < f.size()) ++src;
                break;
            case '\\':
                if (src < f.size()) out += f[src++];
                break;
            default: out += ch; break;
        }
    }
    if (n.negative && section == 0 && n.scale == 0 && out.size() > start) out.insert(start, 1, '-');
}

Number ToNumber(const CompositeFormat::Arg& a) {
    using Kind = CompositeFormat::Arg::Kind;
    switch (a.kind) {
        case Kind::Int:
            // The negation is done in unsigned arithmetic, because the smallest signed value has
            // no positive counterpart and negating it as signed would overflow.
            return FromUnsigned(a.i < 0 ? 0 - static_cast<std::uint64_t>(a.i) : static_cast<std::uint64_t>(a.i), a.i < 0);
        case Kind::UInt: return FromUnsigned(a.u, false);
        case Kind::Float: return FromFloating(a.f);
        case Kind::Double: return FromFloating(a.d);
        case Kind::String: break;
    }
    return Number{};
}

// Appends one argument in the item's format `pattern`.
void AppendItem(std::string& out, const CompositeFormat::Arg& a, std::string_view pattern, std::string_view format,
                std::size_t at) {
    using Kind = CompositeFormat::Arg::Kind;
    // Text ignores any pattern; width still applies, as AppendArgs handles it.
    if (a.kind == Kind::String) {
        out.append(a.s);
        return;
    }
    const bool isFloating = a.kind == Kind::Float || a.kind == Kind::Double;
    const double value = a.kind == Kind::Float ? double(a.f) : a.d;
    if (isFloating && !std::isfinite(value)) {
        out.append(std::isnan(value) ? "NaN" : (value < 0 ? "-Infinity" : "Infinity"));
        return;
    }

    // A letter and at most two digits is a standard format.
    const bool standard = !pattern.empty() && pattern.size() <= 3 &&
                          ((pattern[0] >= 'A' && pattern[0] <= 'Z') || (pattern[0] >= 'a' && pattern[0] <= 'z')) &&
                          pattern.substr(1).find_first_not_of("0123456789") == std::string_view::npos;
    // Without a pattern a number keeps its shortest digits and turns to exponent form from 1E+07
    // for a float and 1E+15 for a double; whole numbers stay in plain digits.
    if (!standard) {
        if (pattern.empty())
            AppendGeneral(out, ToNumber(a), 0, a.kind == Kind::Float ? 7 : (isFloating ? 15 : INT_MAX), 'E');
        else
            AppendCustom(out, ToNumber(a), pattern);
        return;
    }
    const char letter = pattern[0];
    const bool hasPrecision = pattern.size() > 1;
    int precision = 0;
    // At most two digits get here, so the precision ends at 99. hasPrecision keeps "F", with its
    // default of two places, apart from "F0".
    if (hasPrecision) std::from_chars(pattern.data() + 1, pattern.data() + pattern.size(), precision);
    switch (letter) {
        case 'D':
        case 'd': {
            if (isFloating) Fail(format, at, "the format D takes whole numbers only");
            Number n = ToNumber(a);
            if (n.negative) out += '-';
            // For a whole number the scale is its digit count even after zeros were stripped, so
            // 1200 with D6 gives "001200". The sign is not counted: -5 with D3 gives "-005".
            const int digits = n.scale;
            for (int k = digits; k < precision; ++k) out += '0';
            if (digits == 0 && precision == 0) out += '0';
            for (int k = 0; k < digits; ++k) out += DigitAt(n, k);
            return;
        }
        case 'X':
        case 'x': {
            if (isFloating) Fail(format, at, "the format X takes whole numbers only");
            std::uint64_t v = a.kind == Kind::Int ? static_cast<std::uint64_t>(a.i) : a.u;
            // Cuts the sign extension back to the argument's own size in bytes: -1 of size 1 gives
            // FF. Size 8 is left out, as a shift by 64 bits is undefined.
            if (a.size < 8) v &= (std::uint64_t(1) << (a.size * 8)) - 1;
            char buf[24];
            auto r = std::to_chars(buf, buf + sizeof buf, v, 16);
            const int len = static_cast<int>(r.ptr - buf);
            for (int k = len; k < precision; ++k) out += '0';
            for (int k = 0; k < len; ++k) out += letter == 'X' && buf[k] >= 'a' ? char(buf[k] - 'a' + 'A') : buf[k];
            return;
        }
        case 'F':
        case 'f': AppendFixed(out, ToNumber(a), hasPrecision ? precision : 2, false); return;
        case 'N':
        case 'n': AppendFixed(out, ToNumber(a), hasPrecision ? precision : 2, true); return;
        case 'G':
        case 'g':
            AppendGeneral(out, ToNumber(a), precision, a.kind == Kind::Float ? 7 : (isFloating ? 15 : INT_MAX),
                          letter == 'G' ? 'E' : 'e');
            return;
        default: Fail(format, at, "unknown standard format");
    }
}

// Counts UTF-8 characters by leaving out continuation bytes (10xxxxxx), so a three-byte character
// takes one place of the alignment.
std::size_t CodePoints(std::string_view s) {
    std::size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

int ReadNumber(std::string_view f, std::size_t& i, int limit, const char* what) {
    if (i >= f.size() || f[i] < '0' || f[i] > '9') Fail(f, i, what);
    int v = 0;
    while (i < f.size() && f[i] >= '0' && f[i] <= '9') {
        v = v * 10 + (f[i] - '0');
        // The limit itself is refused, so 999,999 is the largest number accepted. Testing after
        // each digit also keeps the next multiplication far from overflow.
        if (v >= limit) Fail(f, i, "number too large");
        ++i;
    }
    return v;
}

void SkipSpaces(std::string_view f, std::size_t& i) {
    while (i < f.size() && f[i] == ' ') ++i;
}

}  // namespace

void CompositeFormat::AppendArgs(std::string& out, std::string_view f, std::span<const Arg> args) {
    std::size_t i = 0;
    while (i < f.size()) {
        const std::size_t brace = f.find_first_of("{}", i);
        if (brace == std::string_view::npos) {
            out.append(f.substr(i));
            return;
        }
        out.append(f.substr(i, brace - i));
        i = brace;
        if (f[i] == '}') {
            if (i + 1 < f.size() && f[i + 1] == '}') {
                out += '}';
                i += 2;
                continue;
            }
            Fail(f, i, "a closing brace without an opening one (write }} for a brace)");
        }
        // Tested before an item is parsed, so "{{0}}" comes out as the text "{0}".
        if (i + 1 < f.size() && f[i + 1] == '{') {
            out += '{';
            i += 2;
            continue;
        }
        const std::size_t itemStart = i;
        ++i;
        // No spaces are skipped before the number, so "{ 0}" fails; they are allowed around the
        // alignment. After the colon they belong to the pattern.
        const int index = ReadNumber(f, i, kMaxIndex, "expected an argument number");
        SkipSpaces(f, i);
        int width = 0;
        bool leftAlign = false;
        if (i < f.size() && f[i] == ',') {
            ++i;
            SkipSpaces(f, i);
            if (i < f.size() && f[i] == '-') {
                leftAlign = true;
                ++i;
            }
            width = ReadNumber(f, i, kMaxWidth, "expected an alignment");
            SkipSpaces(f, i);
        }
        std::string_view pattern;
        if (i < f.size() && f[i] == ':') {
            const std::size_t patternStart = ++i;
            // The first closing brace ends the pattern, even inside quotes.
            while (i < f.size() && f[i] != '}') {
                if (f[i] == '{') Fail(f, i, "an opening brace inside a format");
                ++i;
            }
            pattern = f.substr(patternStart, i - patternStart);
        }
        if (i >= f.size() || f[i] != '}') Fail(f, i, "an unclosed format item");
        ++i;
        // Checked once the item has parsed, so a syntax error is reported ahead of a missing
        // argument.
        if (static_cast<std::size_t>(index) >= args.size()) Fail(f, itemStart, "no argument for this number");

        const std::size_t itemOut = out.size();
        AppendItem(out, args[static_cast<std::size_t>(index)], pattern, f, itemStart);
        // Measured on the text just written, so the width covers sign, commas and literals. Longer
        // text is not cut. 42 with width 5 gets three spaces, in front or, for -5, behind.
        const std::size_t length = CodePoints(std::string_view(out).substr(itemOut));
        if (static_cast<std::size_t>(width) > length) {
            const std::size_t pad = static_cast<std::size_t>(width) - length;
            if (leftAlign)
                out.append(pad, ' ');
            else
                out.insert(itemOut, pad, ' ');
        }
    }
}

}  // namespace Quillmoor
