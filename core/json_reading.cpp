/*
 * Turns JSON members into checked C++ values. Lookups go through find, which answers null for an
 * absent key; readers without a fallback pass through member, which refuses the absence, while the
 * others return their fallback. A type check comes before each conversion, so a mismatch ends as a
 * French Refusal instead of the library's own exception. The first refusal abandons the reading
 * step under way.
 */
#include "core/json_reading.h"

#include <cmath>

#include "core/number_writer.h"

namespace qrn::json_reading {

namespace {

std::string missing(const std::string& key, const std::string& c)
{
    return c + " : la clé " + guillemets(key) + " manque.";
}

}  // namespace

void refuse(const std::string& message) { throw Refusal(message); }

std::string guillemets(const std::string& text) { return "« " + text + " »"; }

bool isWhole(double v) { return std::isfinite(v) && std::floor(v) == v; }

const Json* find(const Json& holder, const std::string& key)
{
    if (!holder.is_object())
        return nullptr;
    const auto it = holder.find(key);
    // The pointer refers into holder, so it is valid only while that value lives unchanged.
    return it == holder.end() ? nullptr : &*it;
}

bool has(const Json& holder, const std::string& key) { return find(holder, key) != nullptr; }

const Json& member(const Json& holder, const std::string& key, const std::string& c)
{
    const Json* v = find(holder, key);
    if (!v)
        refuse(missing(key, c));
    // refuse throws and never returns, so v is not null here.
    return *v;
}

namespace {

double finiteNumber(const Json& v, const std::string& key, const std::string& c)
{
    if (!v.is_number())
        refuse(c + " : " + guillemets(key) + " doit être un nombre.");
    const double d = v.get<double>();
    if (!std::isfinite(d))
        refuse(c + " : " + guillemets(key) + " n'est pas un nombre fini.");
    return d;
}

std::string textOf(const Json& v, const std::string& key, const std::string& c)
{
    if (!v.is_string())
        refuse(c + " : " + guillemets(key) + " doit être un texte.");
    return v.get<std::string>();
}

}  // namespace

double number(const Json& holder, const std::string& key, const std::string& c)
{
    return finiteNumber(member(holder, key, c), key, c);
}

double number(const Json& holder, const std::string& key, const std::string& c, double fallback)
{
    // Only an absent key takes the fallback: an explicit null is found, fails the number check and
    // is refused.
    const Json* v = find(holder, key);
    return v ? finiteNumber(*v, key, c) : fallback;
}

std::string text(const Json& holder, const std::string& key, const std::string& c)
{
    return textOf(member(holder, key, c), key, c);
}

std::string text(const Json& holder, const std::string& key, const std::string& c, const std::string& fallback)
{
    const Json* v = find(holder, key);
    return v ? textOf(*v, key, c) : fallback;
}

bool boolean(const Json& holder, const std::string& key, const std::string& c, bool fallback)
{
    const Json* v = find(holder, key);
    if (!v)
        return fallback;
    if (!v->is_boolean())
        refuse(c + " : " + guillemets(key) + " doit valoir true ou false.");
    return v->get<bool>();
}

// The fallback goes through the same comparison as a written word, so it must be non-null and one
// of words, or an absent key is refused. The list for the message grows during the search and is
// complete once no word has matched.
std::string side(const Json& holder, const std::string& key, const std::string& c,
                 std::initializer_list<const char*> words, const char* fallback)
{
    const std::string word = text(holder, key, c, fallback);
    std::string list;
    for (const char* w : words) {
        if (word == w)
            return word;
        if (!list.empty())
            list += ", ";
        list += w;
    }
    refuse(c + " : " + guillemets(key) + " vaut " + list + ".");
}

double gridNumber(const Json& v, const std::string& c)
{
    if (!v.is_number())
        refuse(c + " : une coordonnée doit être un nombre.");
    // Whole is judged on the value, not the notation: 12.0 passes, 12.5 is refused.
    const double d = v.get<double>();
    // The bound is written with U+2212, the minus sign, not the hyphen.
    if (!isWhole(d) || std::fabs(d) > 10000.0)
        refuse(c + " : une coordonnée est un nombre entier de pas de la grille, de −10000 à 10000.");
    return d;
}

void checkRange(double v, double lo, double hi, const std::string& c, const std::string& unit)
{
    // Both bounds are allowed; NaN fails the comparison and so reaches the refusal.
    if (v >= lo && v <= hi)
        return;
    const std::string u = unit.empty() ? "" : " " + unit;
    refuse(c + " : la valeur " + generalText(v) + u + " sort de la plage permise, de " + generalText(lo) + " à " +
           generalText(hi) + u + ".");
}

}  // namespace qrn::json_reading
