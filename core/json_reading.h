#pragma once

// The JSON reading kit: a refusal carried from deep inside the reading steps to the reader's entry
// point, which turns it into a result, and typed member readers whose French messages name the
// place (`c`, "Point « p1 »") and the key. The description and drawing readers use all of it; the
// setup, memory, session and project readers, which fall back to defaults instead of refusing,
// only `find`. A Refusal never leaves the reader that throws it.

#include <initializer_list>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace qrn::json_reading {

using Json = nlohmann::json;

class Refusal : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

[[noreturn]] void refuse(const std::string& message);

// « text »: the text between guillemets, a plain space inside each.
std::string guillemets(const std::string& text);

bool isWhole(double v);

// The member, or null when it is missing or `holder` is no object.
const Json* find(const Json& holder, const std::string& key);
bool has(const Json& holder, const std::string& key);

// The member; refused when it is missing.
const Json& member(const Json& holder, const std::string& key, const std::string& c);

// A finite number; refused when missing (first form), of another type or not finite.
double number(const Json& holder, const std::string& key, const std::string& c);
double number(const Json& holder, const std::string& key, const std::string& c, double fallback);

// A text; refused when missing (first form) or of another type.
std::string text(const Json& holder, const std::string& key, const std::string& c);
std::string text(const Json& holder, const std::string& key, const std::string& c, const std::string& fallback);

// true or false; refused when of another type.
bool boolean(const Json& holder, const std::string& key, const std::string& c, bool fallback);

// One of `words`; refused, with the list of words, when it is another text.
std::string side(const Json& holder, const std::string& key, const std::string& c,
                 std::initializer_list<const char*> words, const char* fallback);

// A coordinate: a whole number of grid steps from -10000 to 10000.
double gridNumber(const Json& v, const std::string& c);

// A list of [x, y] grid points, each made as Point{x, y}.
template <typename Point>
std::vector<Point> gridPath(const Json& v, const std::string& c)
{
    if (!v.is_array())
        refuse(c + " : « path » doit être une liste de points [x, y].");
    std::vector<Point> path;
    path.reserve(v.size());
    for (const Json& bend : v) {
        if (!bend.is_array() || bend.size() != 2)
            refuse(c + " : chaque coude du tracé s'écrit [x, y].");
        const double x = gridNumber(bend[0], c);
        const double y = gridNumber(bend[1], c);
        path.push_back(Point{x, y});
    }
    return path;
}

// Refused, with the value and the bounds as "%g" and the unit after each, outside [lo, hi].
void checkRange(double v, double lo, double hi, const std::string& c, const std::string& unit = "");

}  // namespace qrn::json_reading
