#include "dossier/logo_path.h"

#include <charconv>
#include <cmath>
#include <locale>
#include <sstream>
#include <string_view>

namespace qrn {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// ASCII only, whatever the process locale says about other bytes.
bool isLower(char c) { return c >= 'a' && c <= 'z'; }
bool isLetter(char c) { return isLower(c) || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
char upper(char c) { return isLower(c) ? static_cast<char>(c - 'a' + 'A') : c; }

// The value of name="..." from `from` on: the first place where a blank is followed by the name,
// '=' and a double quote; the value ends at the next double quote. Empty when not found or not
// closed. Single quotes and spacing around '=' are deliberately not recognised.
std::string attribute(const std::string& text, std::size_t from, std::string_view name)
{
    std::string key(name);
    key += "=\"";
    for (std::size_t at = text.find(key, from); at != std::string::npos; at = text.find(key, at + 1)) {
        if (at == 0 || at - 1 < from || !isBlank(text[at - 1]))
            continue;
        const std::size_t start = at + key.size();
        const std::size_t end = text.find('"', start);
        if (end == std::string::npos)
            return {};
        return text.substr(start, end - start);
    }
    return {};
}

// A stream that reads numbers the same way whatever the process locale is.
std::istringstream classicStream(const std::string& text)
{
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    return in;
}

class PathReader {
public:
    explicit PathReader(std::string_view d) : d_(d) {}

    bool atEnd()
    {
        skipSeparators();
        return i_ >= d_.size();
    }

    char peek() const { return d_[i_]; }
    void advance() { ++i_; }

    // A number as C's strtod reads one in the classic locale, started by a digit, a sign or a
    // point. A number that is not finite (1e999) cannot be drawn and fails the read.
    bool number(double& value)
    {
        skipSeparators();
        if (i_ >= d_.size())
            return false;
        std::size_t at = i_;
        const char first = d_[at];
        if (!(isDigit(first) || first == '+' || first == '-' || first == '.'))
            return false;
        // from_chars takes no leading '+'; a second sign after it would not be a number.
        if (first == '+') {
            ++at;
            if (at < d_.size() && (d_[at] == '+' || d_[at] == '-'))
                return false;
        }
        double v = 0.0;
        const auto r = std::from_chars(d_.data() + at, d_.data() + d_.size(), v, std::chars_format::general);
        if (r.ec != std::errc() || !std::isfinite(v))
            return false;
        value = v;
        i_ = static_cast<std::size_t>(r.ptr - d_.data());
        return true;
    }

    bool point(SvgPoint& p) { return number(p.x) && number(p.y); }

private:
    void skipSeparators()
    {
        while (i_ < d_.size() && (isBlank(d_[i_]) || d_[i_] == ',')) ++i_;
    }

    std::string_view d_;
    std::size_t i_ = 0;
};

bool readPathData(std::string_view d, SvgPath& path)
{
    PathReader in(d);
    char command = 0;
    SvgPoint current;
    SvgPoint start;
    for (;;) {
        if (in.atEnd())
            return !path.commands.empty();
        const char c = in.peek();
        if (isLetter(c)) {
            command = c;
            in.advance();
        } else if (command == 0 || command == 'Z' || command == 'z') {
            // Numbers with no command before them, or after a close-path that reads nothing:
            // repeating Z would consume nothing and never end.
            return false;
        }
        const bool relative = isLower(command);
        const SvgPoint base = relative ? current : SvgPoint{};
        switch (upper(command)) {
        case 'M':
        case 'L': {
            SvgPoint p;
            if (!in.point(p))
                return false;
            p = {p.x + base.x, p.y + base.y};
            current = p;
            const bool move = command == 'M' || command == 'm';
            path.commands.push_back({move ? 'M' : 'L', p, {}, {}});
            if (move) {
                start = current;
                command = relative ? 'l' : 'L';  // further pairs draw lines
            }
            break;
        }
        case 'H': {
            double x = 0.0;
            if (!in.number(x))
                return false;
            current.x = x + base.x;
            path.commands.push_back({'L', current, {}, {}});
            break;
        }
        case 'V': {
            double y = 0.0;
            if (!in.number(y))
                return false;
            current.y = y + base.y;
            path.commands.push_back({'L', current, {}, {}});
            break;
        }
        case 'C': {
            SvgPoint p1, p2, p3;
            if (!in.point(p1) || !in.point(p2) || !in.point(p3))
                return false;
            p1 = {p1.x + base.x, p1.y + base.y};
            p2 = {p2.x + base.x, p2.y + base.y};
            p3 = {p3.x + base.x, p3.y + base.y};
            path.commands.push_back({'C', p1, p2, p3});
            current = p3;
            break;
        }
        case 'Z':
            path.commands.push_back({'Z', {}, {}, {}});
            current = start;
            break;
        default:  // Q, T, S, A and anything else: outside the subset
            return false;
        }
    }
}

}  // namespace

bool parseLogo(const std::string& svg, SvgPath& path)
{
    path = SvgPath{};

    std::istringstream box = classicStream(attribute(svg, 0, "viewBox"));
    double minX = 0.0, minY = 0.0, width = 0.0, height = 0.0;
    if (!(box >> minX >> minY >> width >> height))
        return false;
    path.width = width;
    path.height = height;
    path.dx = -minX;
    path.dy = -minY;

    const std::string transform = attribute(svg, 0, "transform");
    const std::string_view translate = "translate(";
    if (transform.compare(0, translate.size(), translate) == 0) {
        std::string rest = transform.substr(translate.size());
        for (char& c : rest)
            if (c == ',' || c == ')')
                c = ' ';
        std::istringstream in = classicStream(rest);
        double tx = 0.0, ty = 0.0;
        if (!(in >> tx))
            tx = 0.0;
        if (!(in >> ty))
            ty = 0.0;
        path.dx += tx;
        path.dy += ty;
    }
    // Offsets that overflow cannot place a single point.
    if (!std::isfinite(path.dx) || !std::isfinite(path.dy))
        return false;

    const std::size_t element = svg.find("<path");
    if (element == std::string::npos)
        return false;
    const std::string d = attribute(svg, element, "d");
    if (d.empty())
        return false;
    return readPathData(d, path);
}

}  // namespace qrn
