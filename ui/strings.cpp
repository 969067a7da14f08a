/*
 * Finds interface texts by key, loads language tables from JSON, and writes numbers, dates, sizes
 * and resistances in the current language's way. The formatters fetch their decimal mark and date
 * pattern through lookup at each call, so they follow a change of language without being told.
 * setLanguage loads tables through addLanguageFile first and switches currentCode last. The mutex
 * is not recursive, so lookup, current and addLanguageFile must not be called while it is held.
 */
#include "ui/strings.h"

#include "texts/language_file.h"

#include <BinaryData.h>

#include <charconv>
#include <cmath>
#include <optional>

namespace ui {
namespace {

const juce::juce_wchar kMinus = 0x2212;

std::string trimmedCode(const juce::String& code) { return code.trim().toStdString(); }

// The size is checked before loading, so an oversized file is not read into memory. An empty
// result stands for a file that is too large, unreadable or refused by the parser.
std::optional<qrn::LanguageFile> readFile(const juce::File& file)
{
    juce::MemoryBlock data;
    if (file.getSize() > juce::int64(qrn::kMaxLanguageFileBytes) || !file.loadFileAsData(data))
        return std::nullopt;
    return qrn::readLanguageFile(std::string_view(static_cast<const char*>(data.getData()), data.getSize()));
}

// Fixed notation with exactly `decimals` decimals and "." as point, as "%.*f" writes it in the C
// locale (exact binary value, ties to even), whatever the process locale.
std::string fixed(double value, int decimals)
{
    // The largest double has 309 digits before the point; with a sign, the point and the 40
    // decimals allowed, that makes 351 characters, so the buffer is large enough for any value.
    char buffer[512];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed,
                                      juce::jlimit(0, 40, decimals));
    if (result.ec != std::errc())
        return "0";
    return std::string(buffer, result.ptr);
}

// The first character of the language's number.decimal text, or none when that text is empty.
juce::String withMarks(const std::string& text, const juce::String& decimal)
{
    // The input is the ASCII output of fixed, so each char becomes one character. With the mark
    // "," the text "-1234.5" becomes U+2212 followed by "1234,5". An empty mark leaves the point
    // as it is.
    juce::String out;
    for (const char c : text) {
        if (c == '-')
            out += juce::String::charToString(kMinus);
        else if (c == '.')
            out += decimal.isEmpty() ? juce::String(".") : decimal.substring(0, 1);
        else
            out += juce::String::charToString(static_cast<juce::juce_wchar>(c));
    }
    return out;
}

// Field order and the two separators of a written date. The defaults are what readPattern returns
// when the pattern text cannot be used.
struct DatePattern {
    char fields[3]{'d', 'm', 'y'};
    juce::String first{"/"};
    juce::String second{"/"};
};

// Accepts both cases and both the French and English letters, so "JJ/MM/AAAA" and "DD/MM/YYYY"
// give the same fields. Any other character returns 0.
char fieldLetter(juce::juce_wchar c)
{
    switch (juce::CharacterFunctions::toUpperCase(c)) {
    case 'A':
    case 'Y': return 'y';
    case 'D':
    case 'J': return 'd';
    case 'M': return 'm';
    default: return 0;
    }
}

// "AAAA-MM-JJ" gives the fields y, m, d with "-" between them. A run of one letter is one field
// whatever its length. Unless three different fields are found, the default pattern is returned
// whole, separators included.
DatePattern readPattern(const juce::String& text)
{
    DatePattern p;
    char fields[3]{};
    juce::String separators[2];
    int count = 0;
    juce::juce_wchar runLetter = 0;  // the letter (upper case) of the field being read, 0 between fields
    for (auto ptr = text.getCharPointer(); !ptr.isEmpty(); ++ptr) {
        const auto c = *ptr;
        const auto upper = juce::CharacterFunctions::toUpperCase(c);
        // The run is tracked by letter, not by field: "AY" counts as two year fields, and the test
        // for three different fields then rejects the pattern.
        if (runLetter != 0 && upper == runLetter)
            continue;
        runLetter = 0;
        if (const char letter = fieldLetter(c); letter != 0) {
            if (count == 3)
                break;
            fields[count++] = letter;
            runLetter = upper;
            continue;
        }
        if (count == 3)
            break;
        // The break above leaves count at 2 or less, which keeps the index within the two
        // separators. Text before the first field is dropped.
        if (count >= 1)
            separators[count - 1] += juce::String::charToString(c);
    }
    if (count == 3 && fields[0] != fields[1] && fields[0] != fields[2] && fields[1] != fields[2]) {
        std::copy(fields, fields + 3, p.fields);
        p.first = separators[0];
        p.second = separators[1];
    }
    return p;
}

// Gregorian rule: 2000 and 2024 are leap years, 1900 and 2100 are not.
bool isLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// m must lie in 1 to 12, since it indexes the table directly.
int daysInMonth(int y, int m)
{
    static constexpr int days[]{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeapYear(y) ? 29 : days[m - 1];
}

}  // namespace

Strings& Strings::get()
{
    static Strings instance;
    return instance;
}

// The folder's path is only composed here; nothing is created or read there. The embedded English
// text goes through the same reader as any language file, before get() hands the instance out.
Strings::Strings()
    : frenchTable(builtInFrench()),
      languagesFolder(juce::File::getSpecialLocation(juce::File::userDocumentsDirectory)
                          .getChildFile("Orvell")
                          .getChildFile("Quarnel")
                          .getChildFile("Langues"))
{
    addLanguageFile(std::string(BinaryData::en_json, static_cast<size_t>(BinaryData::en_jsonSize)), nullptr);
}

juce::String Strings::lookup(std::string_view key) const
{
    const std::string k(key);
    {
        const std::lock_guard guard(lock);
        if (currentCode != "fr")
            if (const auto language = languages.find(currentCode); language != languages.end())
                if (const auto text = language->second.find(k); text != language->second.end())
                    return text->second;
    }
    // The French table is const after construction, so it is searched without the lock.
    if (const auto text = frenchTable.find(k); text != frenchTable.end())
        return text->second;
    return "[" + juce::String::fromUTF8(k.data(), static_cast<int>(k.size())) + "]";
}

juce::String Strings::tr(std::string_view key, const juce::String& a) const { return replaceArgs(lookup(key), a, {}); }

juce::String Strings::replaceArgs(const juce::String& text, const juce::String& a, const juce::String& b)
{
    juce::String out;
    out.preallocateBytes(text.getNumBytesAsUTF8() + a.getNumBytesAsUTF8() + b.getNumBytesAsUTF8());
    for (auto p = text.getCharPointer(); !p.isEmpty();) {
        const auto c = *p;
        if (c == '%') {
            // Looking one character ahead stays in bounds: after a "%" at the very end it reads
            // the terminating zero, and the "%" is then copied as it stands.
            const auto next = *(p + 1);
            if (next == '1' || next == '2') {
                out += next == '1' ? a : b;
                p += 2;
                continue;
            }
        }
        out += juce::String::charToString(c);
        ++p;
    }
    return out;
}

void Strings::addLanguage(const juce::String& json, juce::String* addedCode)
{
    addLanguageFile(json.toStdString(), addedCode);
}

// Common path for the embedded text, the folder's files and addLanguage. addedCode is cleared
// first, so a refused text leaves it empty instead of keeping the caller's earlier value.
void Strings::addLanguageFile(const std::string& bytes, juce::String* addedCode)
{
    if (addedCode != nullptr)
        *addedCode = {};
    auto file = qrn::readLanguageFile(bytes);
    if (!file || !file->hasStrings)
        return;

    // Build the new table before taking the lock: a state restore on another thread keeps looking
    // texts up meanwhile.
    TextTable table;
    for (auto& [key, text] : file->strings)
        table.emplace(key, juce::String::fromUTF8(text.data(), static_cast<int>(text.size())));
    const auto name = juce::String::fromUTF8(file->name.data(), static_cast<int>(file->name.size()));
    {
        const std::lock_guard guard(lock);
        // The swap keeps the locked part short: the old table moves into the local one and is
        // destroyed after the lock is released. Keys absent from the new table fall back to
        // French, not to the table it replaced.
        languages[file->code].swap(table);
        displayNames[file->code] = name;
    }
    if (addedCode != nullptr)
        *addedCode = juce::String::fromUTF8(file->code.data(), static_cast<int>(file->code.size()));
}

// Each readable file gets its own entry, so two files with the same code both appear. setLanguage
// loads them in this order, and the later usable one wins.
std::vector<Strings::Language> Strings::availableLanguages() const
{
    std::vector<Language> list;
    // at() throws on a missing key, so the built-in French table must contain language.name.
    list.push_back({"fr", frenchTable.at("language.name"), {}});

    if (languagesFolder.isDirectory()) {
        auto files = languagesFolder.findChildFiles(juce::File::findFiles, false, "*");
        files.sort();  // a stable order decides between two files of one code
        for (const auto& f : files) {
            if (!f.getFileName().endsWith(".json"))
                continue;
            if (const auto file = readFile(f))
                list.push_back({juce::String::fromUTF8(file->code.data(), static_cast<int>(file->code.size())),
                                juce::String::fromUTF8(file->name.data(), static_cast<int>(file->name.size())),
                                f.getFullPathName()});
        }
    }

    // The names are copied under the lock and compared with the list after it is released.
    std::vector<Language> added;
    {
        const std::lock_guard guard(lock);
        for (const auto& [code, name] : displayNames)
            added.push_back({juce::String::fromUTF8(code.data(), static_cast<int>(code.size())), name, {}});
    }
    for (auto& language : added) {
        const bool listed = std::any_of(list.begin(), list.end(),
                                        [&](const Language& l) { return l.code == language.code; });
        if (!listed)
            list.push_back(std::move(language));
    }
    return list;
}

// Every file with the wanted code is read before the lock is taken for the switch. Whether the
// code is known is tested only afterwards, because that loading may be what adds it.
void Strings::setLanguage(const juce::String& code)
{
    auto c = trimmedCode(code);
    if (c.empty())
        c = "fr";
    if (c != "fr") {
        const auto wanted = juce::String::fromUTF8(c.data(), static_cast<int>(c.size()));
        for (const auto& language : availableLanguages()) {
            // An empty path marks a language without a file, such as the embedded English when the
            // folder has none. Its table is already in place.
            if (language.code != wanted || language.path.isEmpty())
                continue;
            const juce::File f(language.path);
            if (!f.existsAsFile())
                continue;
            juce::MemoryBlock data;
            if (f.getSize() <= juce::int64(qrn::kMaxLanguageFileBytes) && f.loadFileAsData(data))
                addLanguageFile(std::string(static_cast<const char*>(data.getData()), data.getSize()), nullptr);
        }
    }
    const std::lock_guard guard(lock);
    if (c != "fr" && languages.count(c) == 0)
        c = "fr";
    // Choosing the current language again reloads its files but leaves the revision as it was.
    if (c != currentCode) {
        currentCode = c;
        ++revisionCounter;
    }
}

juce::String Strings::current() const
{
    const std::lock_guard guard(lock);
    return juce::String::fromUTF8(currentCode.data(), static_cast<int>(currentCode.size()));
}

juce::String Strings::number(double value, int decimals) const
{
    return withMarks(fixed(value, decimals), lookup("number.decimal"));
}

juce::String Strings::signedNumber(double value, int decimals) const
{
    // Rounding comes before the choice of sign, so the sign agrees with the digits shown. With two
    // decimals, -0.004 becomes zero and gets no sign; with one decimal, -1.25 becomes -1.3, where
    // number alone would round the tie to 1.2.
    const double scale = std::pow(10.0, juce::jlimit(0, 40, decimals));
    const double r = std::round(value * scale) / scale;  // half away from zero
    const auto text = number(std::abs(r), decimals);
    if (r > 0)
        return "+" + text;
    if (r < 0)
        return juce::String::charToString(kMinus) + text;
    return text;
}

juce::String Strings::date(const std::string& iso) const
{
    const auto asText = [](const std::string& s) {
        return juce::String::fromUTF8(s.data(), static_cast<int>(s.size()));
    };
    // Only the shape is checked, not the digits. Under a day/month/year pattern "2024-03-07"
    // becomes "07/03/2024"; the fields are cut from the text, so their leading zeros stay.
    if (iso.size() != 10 || iso[4] != '-' || iso[7] != '-')
        return asText(iso);
    const auto pattern = readPattern(lookup("date.format"));
    const auto field = [&](char letter) {
        return asText(letter == 'y' ? iso.substr(0, 4) : letter == 'm' ? iso.substr(5, 2) : iso.substr(8, 2));
    };
    return field(pattern.fields[0]) + pattern.first + field(pattern.fields[1]) + pattern.second +
           field(pattern.fields[2]);
}

juce::String Strings::fileSize(juce::int64 bytes) const
{
    if (bytes == 1)
        return lookup("file.byte");
    if (bytes < 1024)
        return tr("file.bytes", juce::String(bytes));
    static const char* const units[] = {"file.kilobytes", "file.megabytes", "file.gigabytes", "file.terabytes"};
    double value = static_cast<double>(bytes) / 1024.0;
    std::size_t unit = 0;
    while (value >= 1024.0 && unit + 1 < std::size(units)) {
        value /= 1024.0;
        ++unit;
    }
    return tr(units[unit], number(value, 1));
}

juce::String Strings::fileTime(const juce::Time& time) const
{
    const auto two = [](int n) { return juce::String(n).paddedLeft('0', 2); };
    // getMonth counts from 0. The year is padded to four digits because date reorders only texts
    // of exactly ten characters.
    const auto iso = juce::String(time.getYear()).paddedLeft('0', 4) + "-" + two(time.getMonth() + 1) + "-" +
                     two(time.getDayOfMonth());
    return date(iso.toStdString()) + " " + two(time.getHours()) + ":" + two(time.getMinutes());
}

// Collects three runs of digits and assigns them in the pattern's order; the separators typed need
// not match the pattern's. With the day first, "7.3.24" gives "2024-03-07". iso is filled only on
// success, so a refused text leaves it empty.
bool Strings::parseDate(const juce::String& text, std::string& iso) const
{
    iso.clear();
    const auto t = text.trim();
    if (t.isEmpty())
        return true;

    std::vector<std::string> runs;
    bool inRun = false;
    for (auto p = t.getCharPointer(); !p.isEmpty(); ++p) {
        const auto c = *p;
        if (c >= '0' && c <= '9') {
            if (!inRun)
                runs.emplace_back();
            inRun = true;
            runs.back() += static_cast<char>(c);
            // This also refuses a date typed without separators, such as "07032024".
            if (runs.back().size() > 4)
                return false;
            continue;
        }
        if (c != ' ' && c != '/' && c != '.' && c != '-')
            return false;
        inRun = false;
    }
    if (runs.size() != 3)
        return false;

    const auto pattern = readPattern(lookup("date.format"));
    int year = 0, month = 0, day = 0;
    for (int i = 0; i < 3; ++i) {
        const auto& run = runs[static_cast<size_t>(i)];
        const int value = std::stoi(run);  // at most four digits, all of them digits
        switch (pattern.fields[i]) {
        case 'y':
            // One or two digits count from 2000, so "99" means 2099. Four digits are taken
            // literally: "0024" is the year 24 and fails the range check below.
            if (run.size() == 3)
                return false;
            year = run.size() <= 2 ? 2000 + value : value;
            break;
        case 'm':
            if (run.size() > 2)
                return false;
            month = value;
            break;
        default:
            if (run.size() > 2)
                return false;
            day = value;
            break;
        }
    }
    // The order matters: the month is checked before daysInMonth uses it as an index. 29/02/2023
    // is refused here, 29/02/2024 passes.
    if (month < 1 || month > 12 || year < 1900 || year > 2999 || day < 1 || day > daysInMonth(year, month))
        return false;

    // The range check guarantees a four-digit year and a month and day below 100, so every digit
    // has a fixed place. No terminator is written, hence the explicit length of 10.
    char buffer[16];
    const auto two = [](char* out, int v) {
        out[0] = static_cast<char>('0' + v / 10);
        out[1] = static_cast<char>('0' + v % 10);
    };
    buffer[0] = static_cast<char>('0' + year / 1000);
    buffer[1] = static_cast<char>('0' + year / 100 % 10);
    two(buffer + 2, year % 100);
    buffer[4] = '-';
    two(buffer + 5, month);
    buffer[7] = '-';
    two(buffer + 8, day);
    iso.assign(buffer, 10);
    return true;
}

juce::String Strings::resistance(double ohms) const
{
    // NaN takes this text too, as do both infinities.
    if (!std::isfinite(ohms))
        return lookup("unit.infinite");
    const char* unit = "unit.ohm";
    double shown = ohms;
    if (ohms >= 1.0e6) {
        unit = "unit.mohm";
        shown = ohms / 1.0e6;
    } else if (ohms >= 1000.0) {
        unit = "unit.kohm";
        shown = ohms / 1000.0;
    }
    // 4700 ohms become "4.70" and then "4.7"; 470 becomes "470.00" and then "470". Once the point
    // has been removed the trimming stops, so the zeros of a whole number survive.
    auto text = fixed(std::round(shown * 100.0) / 100.0, 2);
    while (text.find('.') != std::string::npos && (text.back() == '0' || text.back() == '.')) text.pop_back();
    return withMarks(text, lookup("number.decimal")) + " " + lookup(unit);
}

}  // namespace ui
