#include "store/ValueLines.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace quarvel {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

std::string_view TrimTrailingBlanks(std::string_view t) {
    while (!t.empty() && IsBlank(t.back())) t.remove_suffix(1);
    return t;
}

}  // namespace

std::string Value::asText() const { return isNumber ? FormatNumber(number) : text; }

bool ParseNumber(std::string_view t, double& out) {
    // Decimal numbers as the files hold them: sign, digits, optional
    // fraction and exponent. Nothing else may follow.
    size_t i = 0;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    size_t digits = 0;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++digits;
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        size_t j = i + 1;
        if (j < t.size() && (t[j] == '+' || t[j] == '-')) ++j;
        size_t expDigits = 0;
        while (j < t.size() && t[j] >= '0' && t[j] <= '9') ++j, ++expDigits;
        if (expDigits == 0) return false;
        i = j;
    }
    if (i != t.size()) return false;
    std::string copy(t);
    double v = std::strtod(copy.c_str(), nullptr);
    if (!std::isfinite(v)) return false;
    out = v;
    return true;
}

std::string FormatNumber(double n) {
    if (n == std::floor(n) && std::fabs(n) < 1e15) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.0f", n);
        return buf;
    }
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, n);
    return std::string(buf, r.ptr);
}

std::string_view ValueReader::token(bool stopAtBlank, bool& quoted) {
    quoted = false;
    while (pos_ < s_.size() && IsBlank(s_[pos_])) ++pos_;
    if (pos_ < s_.size() && s_[pos_] == '"') {
        quoted = true;
        size_t start = ++pos_;
        size_t end = s_.find('"', start);
        if (end == std::string_view::npos) end = s_.size();
        pos_ = end < s_.size() ? end + 1 : end;
        return s_.substr(start, end - start);
    }
    size_t start = pos_;
    while (pos_ < s_.size() && s_[pos_] != ',' && !IsLineEnd(s_[pos_]) &&
           !(stopAtBlank && IsBlank(s_[pos_])))
        ++pos_;
    return s_.substr(start, pos_ - start);
}

void ValueReader::endOfValue() {
    // Whatever stands between the value and its delimiter belongs to no value.
    while (pos_ < s_.size() && s_[pos_] != ',' && !IsLineEnd(s_[pos_])) ++pos_;
    if (pos_ >= s_.size()) return;
    if (s_[pos_] == ',') {
        ++pos_;
        // A comma that closes a line's last value leaves the line end behind it.
        size_t p = pos_;
        while (p < s_.size() && IsBlank(s_[p])) ++p;
        if (p < s_.size() && IsLineEnd(s_[p])) pos_ = p;
        else return;
    }
    if (s_[pos_] == '\r') ++pos_;
    if (pos_ < s_.size() && s_[pos_] == '\n') ++pos_;
}

double ValueReader::number() {
    bool quoted = false;
    std::string_view t = token(true, quoted);
    endOfValue();
    double v = 0;
    return ParseNumber(t, v) ? v : 0;
}

Value ValueReader::any() {
    bool quoted = false;
    std::string_view t = token(false, quoted);
    endOfValue();
    if (quoted) return Value::ofText(std::string(t));
    double v = 0;
    if (ParseNumber(TrimTrailingBlanks(t), v)) return Value::ofNumber(v);
    return Value::ofText(std::string(t));
}

void ValueWriter::number(double n) {
    if (!(n < 0)) out_ += ' ';
    out_ += FormatNumber(n);
    out_ += " \r\n";
}

void ValueWriter::text(const std::string& t) {
    // A text that looks like a number would come back as one, and "1.50"
    // as 1.5: quoting keeps it text. A quoted text read from a hand-edited
    // file may run over a line end; written bare it would end there and push
    // every later value down a line.
    double asNumber = 0;
    bool bare = t.find_first_of(",\r\n") == std::string::npos &&
                (t.empty() || (!IsBlank(t.front()) && t.front() != '"')) &&
                !ParseNumber(TrimTrailingBlanks(t), asNumber);
    if (bare) {
        out_ += t;
    } else {
        out_ += '"';
        out_ += t;
        out_ += '"';
    }
    out_ += "\r\n";
}

bool TextStoresWhole(std::string_view t) {
    for (char c : t)
        if (c == '"' || IsLineEnd(c)) return false;
    return true;
}

}  // namespace quarvel
