#pragma once
// The value-line form of ecore.dat and settings.dat: one value a line, numbers
// framed by blanks, texts bare. Reading follows the lenient rules users' files
// have always been read with, so a hand-edited file still loads.

#include <string>
#include <string_view>

namespace quarvel {

struct Value {
    bool isNumber = true;
    double number = 0;
    std::string text;

    static Value ofNumber(double n) { return {true, n, {}}; }
    static Value ofText(std::string t) { return {false, 0, std::move(t)}; }
    // The value as a number: text that is not a number counts as 0.
    double asNumber() const { return isNumber ? number : 0; }
    std::string asText() const;
};

// Only the number 1 sets a flag; 2, text or an empty line do not.
inline bool IsSet(double flag) { return flag == 1; }

class ValueReader {
public:
    explicit ValueReader(std::string_view bytes) : s_(bytes) {}
    // A field read as a number: anything that is not one reads as 0.
    double number();
    // A field read as a value of either kind: a number stays a number,
    // anything else is text.
    Value any();

private:
    std::string_view token(bool stopAtBlank, bool& quoted);
    void endOfValue();
    std::string_view s_;
    size_t pos_ = 0;
};

class ValueWriter {
public:
    void number(double n);
    // Stored bare when it reads back whole, otherwise inside double quotes.
    void text(const std::string& t);
    const std::string& bytes() const { return out_; }

private:
    std::string out_;
};

// Whether a text can be stored at all: a double quote can never be read
// back whole, and a line end only inside quotes, which no address needs:
// the dialogs that store texts refuse both.
bool TextStoresWhole(std::string_view t);

std::string FormatNumber(double n);
bool ParseNumber(std::string_view t, double& out);

}  // namespace quarvel
