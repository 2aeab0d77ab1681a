// The format-driven date parser and the check of date formats.
#include "console/dateparse.h"

#include "console/textutil.h"

#include <QtCore/QLocale>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Reads a date text against a strftime-like format and fills a struct tm, and checks such formats
// before use. ParseDate does the work behind the public parsers: it starts from today's date at
// midnight, expands the language-dependent conversions, then walks format and text side by side,
// storing parts and setting flags in one shared ParseState. The flags decide at the end which
// parts name the date, after which mktime fills in the rest. Parts are applied in format order, so
// a year has to come before a week number.
constexpr size_t kMaxFormat = 511;

// Groups the letters by how their text is read. All digit fields share Number and are told apart
// by letter afterwards; None is in no table entry and makes the parse fail.
enum class Conv { None, Weekday, Month, Number, AmPm, Percent, Tab };

// One conversion letter: what it reads and its standard width.
struct ConvInfo {
    char letter;
    Conv kind;
    // For Number, both the least and the most digits read when the format gives no width of its
    // own; the other kinds ignore it.
    int width;
};

const ConvInfo kConversions[] = {
    {'a', Conv::Weekday, 0}, {'A', Conv::Weekday, 0}, {'b', Conv::Month, 0}, {'B', Conv::Month, 0},
    {'d', Conv::Number, 2},  {'H', Conv::Number, 2},  {'I', Conv::Number, 2}, {'j', Conv::Number, 3},
    {'m', Conv::Number, 2},  {'M', Conv::Number, 2},  {'p', Conv::AmPm, 0},   {'S', Conv::Number, 2},
    {'U', Conv::Number, 2},  {'W', Conv::Number, 2},  {'V', Conv::Number, 2}, {'w', Conv::Number, 1},
    {'y', Conv::Number, 2},  {'Y', Conv::Number, 4},  {'%', Conv::Percent, 0}, {'t', Conv::Tab, 0},
};

// Case matters here: 'm' is the month and 'M' the minute. 'x', 'X' and 'c' are not in the table,
// because ExpandFormat replaces them before the parse looks letters up.
const ConvInfo* FindConversion(char letter)
{
    for (const ConvInfo& c : kConversions) {
        if (c.letter == letter)
            return &c;
    }
    return nullptr;
}

// Names produced by the runtime library, sorted without regard to case, each with its index.
struct Name {
    std::string text;
    // The tm_wday or tm_mon value. Sorting loses it as a position: in English, April comes first
    // in the month list but keeps index 3.
    int index;
};

std::vector<Name> MakeNames(const char* conversion, int count, bool months)
{
    std::vector<Name> names;
    for (int i = 0; i < count; ++i) {
        struct tm t {};
        t.tm_year = 100;
        t.tm_mday = 1;
        if (months)
            t.tm_mon = i;
        else
            t.tm_wday = i;
        char buf[128];
        std::strftime(buf, sizeof buf, conversion, &t);
        names.push_back({buf, i});
    }
    // FindName's binary search depends on this order, so both have to compare without regard to
    // case.
    std::stable_sort(names.begin(), names.end(),
                     [](const Name& a, const Name& b) { return CompareNoCase(a.text.c_str(), b.text.c_str()) < 0; });
    return names;
}

// The first call builds all four lists, whatever the letter, in the locale the runtime library has
// at that moment. A later locale change does not alter them.
const std::vector<Name>& NameList(char letter)
{
    static const std::vector<Name> shortDays = MakeNames("%a", 7, false);
    static const std::vector<Name> longDays = MakeNames("%A", 7, false);
    static const std::vector<Name> shortMonths = MakeNames("%b", 12, true);
    static const std::vector<Name> longMonths = MakeNames("%B", 12, true);
    switch (letter) {
    case 'a':
        return shortDays;
    case 'A':
        return longDays;
    case 'b':
        return shortMonths;
    default:
        return longMonths;
    }
}

// Binary search comparing the text's next characters, as many as the name has, ignoring case.
const Name* FindName(const std::vector<Name>& names, const char* text)
{
    size_t lo = 0, hi = names.size();
    while (lo < hi) {
        size_t mid = (lo + hi) / 2;
        const std::string& n = names[mid].text;
        int cmp = CompareNoCaseN(text, n.c_str(), static_cast<int>(n.size()));
        // An empty name would match any text with zero characters compared, so it is never
        // accepted as a hit.
        if (cmp == 0 && !n.empty())
            return &names[mid];
        if (cmp < 0)
            hi = mid;
        else
            lo = mid + 1;
    }
    return nullptr;
}

// Empty means that the system language is used.
std::string g_forcedLanguage;

std::string LanguageName()
{
    if (!g_forcedLanguage.empty())
        return g_forcedLanguage;
    return QLocale::languageToString(QLocale::system().language()).toStdString();
}

// "%x" and "%X" of the user's language.
void LanguageFormats(std::string* x, std::string* bigX)
{
    std::string lang = LanguageName();
    if (lang == "English") {
        *x = "%a, %b %d, %Y";
        *bigX = "%a, %b %d, %Y";
    } else if (lang == "German") {
        *x = "%a., %d. %b %Y";
        *bigX = "%Y/%m/%d";
    } else if (lang == "French") {
        *x = "%Y/%m/%d";
        *bigX = "%a., %d. %b %Y";
    } else {
        *x = "%Y/%m/%d";
        *bigX = "%Y/%m/%d";
    }
}

// Copies the format with the language-dependent conversions written out; "%c" becomes the "%x"
// form, a space and the "%X" form. The length limit applies to the expanded text, so a short
// format can still be refused.
bool ExpandFormat(const char* format, std::string* out)
{
    std::string x, bigX;
    LanguageFormats(&x, &bigX);
    out->clear();
    for (const char* p = format; *p; ++p) {
        if (p[0] == '%' && (p[1] == 'x' || p[1] == 'X' || p[1] == 'c')) {
            *out += p[1] == 'x' ? x : p[1] == 'X' ? bigX : x + " " + bigX;
            ++p;
        } else {
            *out += *p;
        }
    }
    return out->size() <= kMaxFormat;
}

// The state of one parse (process-wide, so one parse at a time).
struct ParseState {
    bool monthGiven = false;
    bool dayGiven = false;
    // Set once a week number has placed the date; a weekday name read afterwards then moves the
    // day inside that week instead of only being stored.
    bool weekComputed = false;
    // Set only when a day of the year is read before any month; after a month, the number is
    // turned into a day of that month at once.
    bool yearDayGiven = false;
};

bool IsLeap(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// Counts the days of the year before a month numbered from 0, with 29 February included from March
// on in leap years. The month is clamped because "%m" stores its number unchecked: a text of "00"
// gives -1.
int DaysBeforeMonth(int month, int year)
{
    static const int kCumulative[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    int m = month < 0 ? 0 : month > 11 ? 11 : month;
    return kCumulative[m] + (m > 1 && IsLeap(year) ? 1 : 0);
}

// Moves the date to the first day of week n of the year in *tm.
bool ApplyWeekNumber(char letter, int n, struct tm* tm)
{
    struct tm jan1 = *tm;
    jan1.tm_mon = 0;
    jan1.tm_mday = 1;
    jan1.tm_isdst = -1;
    // -1 is also the valid time one second before the epoch, so the return value alone does not
    // prove a failure.
    errno = 0;
    if (mktime(&jan1) == static_cast<time_t>(-1) && errno == ERANGE)
        return false;
    // d is the distance in days from January 1st to the start of week n. 'U' weeks start on the
    // first Sunday, 'W' weeks on the first Monday, and 'V' week 1 is the Monday-based week holding
    // the first Thursday. With January 1st on a Wednesday (w = 3) and n = 1, d is 4 (5 January), 5
    // (6 January) and -2 (30 December).
    int w = jan1.tm_wday;
    int d;
    if (letter == 'U')
        d = 7 * n - 7 + (w != 0 ? 7 - w : 0);
    else if (letter == 'W')
        d = w == 0 ? 7 * n - 6 : w == 1 ? 7 * n - 7 : 7 * n - 7 + 8 - w;
    else
        d = w == 0 ? 7 * n - 6 : 7 * n - 7 + (w < 5 ? 1 - w : 8 - w);
    // The copy of jan1 below replaces the whole record, and mktime may have adjusted its hour, so
    // the hour already read is kept aside.
    int hour = tm->tm_hour;
    *tm = jan1;
    tm->tm_mday += d;
    tm->tm_hour = hour;
    // jan1 now carries January's daylight saving flag; -1 lets mktime find the right one for the
    // target date, which could otherwise shift by an hour.
    tm->tm_isdst = -1;
    mktime(tm);
    return true;
}

// Gives the record that parts missing from the text fall back to: today's date at midnight. Today
// is taken once per process, so a run that passes midnight keeps the first day.
struct tm StartRecord()
{
    static bool haveToday = false;
    static struct tm today;
    if (!haveToday) {
        time_t now = time(nullptr);
        localtime_r(&now, &today);
        tzset();
        haveToday = true;
    }
    struct tm t = today;
    t.tm_hour = t.tm_min = t.tm_sec = 0;
    // -1 marks weekday and day of the year as not read; ParseDate normalises the record while
    // either is still negative.
    t.tm_wday = -1;
    t.tm_yday = -1;
    t.tm_isdst = daylight ? -1 : today.tm_isdst;
    return t;
}

// Needs a month from 0 to 11, as it indexes the table without clamping; GivenPartsInRange tests
// the month first.
int DaysInMonth(int month, int year)
{
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return kDays[month] + (month == 1 && IsLeap(year) ? 1 : 0);
}

// True when the parts the text gave are inside their ranges, so that the normalising names the
// date the text wrote and not another one (30 February would become 1 March).
bool GivenPartsInRange(const ParseState& state, bool fromYearDay, const struct tm& tm)
{
    if (tm.tm_hour < 0 || tm.tm_hour > 23 || tm.tm_min < 0 || tm.tm_min > 59 || tm.tm_sec < 0 || tm.tm_sec > 59)
        return false;
    const int year = tm.tm_year + 1900;
    // Month and day still hold today's values here, so only the day of the year is tested. Day 366
    // is stored as 365 and passes in 2024 but not in 2023.
    if (fromYearDay)
        return tm.tm_yday >= 0 && tm.tm_yday < (IsLeap(year) ? 366 : 365);
    // A week number has placed the date itself.
    if (state.weekComputed)
        return true;
    if (tm.tm_mon < 0 || tm.tm_mon > 11)
        return false;
    // A day that was not given is not tested, since it is not something the text wrote.
    return !state.dayGiven || (tm.tm_mday >= 1 && tm.tm_mday <= DaysInMonth(tm.tm_mon, year));
}

// Returns 1 when the whole text matches the whole format, otherwise 0. *tm is overwritten from the
// start, so after a failure it holds today's date or a partly read one. With exact set,
// out-of-range parts are refused instead of being carried over.
int ParseDate(const char* text, const char* format, struct tm* tm, bool exact)
{
    static ParseState state;
    state = ParseState{};
    *tm = StartRecord();
    std::string fmt;
    if (!text || !format || !ExpandFormat(format, &fmt))
        return 0;

    const char* s = text;
    const char* f = fmt.c_str();
    while (*f) {
        if (*f != '%') {
            // Literal characters must match exactly, case and spaces included. An ended text fails
            // here too, as *f is not the terminator, so s never runs past the end.
            if (*s != *f)
                return 0;
            ++s;
            ++f;
            continue;
        }
        ++f;
        // "-": the number without padding, as the date writer's strftime gives it ("%-m" writes 1
        // for January): one digit is enough then.
        const bool unpadded = *f == '-';
        if (unpadded)
            ++f;
        // A typed format may hold any number of width digits: the width stops growing at a bound no
        // date text reaches, so it cannot overflow.
        constexpr int kWidthBound = 100000;
        int minWidth = -1, maxWidth = -1;
        if (*f >= '0' && *f <= '9') {
            minWidth = 0;
            while (*f >= '0' && *f <= '9')
                minWidth = std::min(minWidth * 10 + (*f++ - '0'), kWidthBound);
        }
        if (*f == '.') {
            ++f;
            maxWidth = 0;
            while (*f >= '0' && *f <= '9')
                maxWidth = std::min(maxWidth * 10 + (*f++ - '0'), kWidthBound);
        }
        char letter = *f;
        const ConvInfo* conv = letter ? FindConversion(letter) : nullptr;
        if (!conv)
            return 0;
        ++f;
        switch (conv->kind) {
        case Conv::Percent:
            if (*s != '%')
                return 0;
            ++s;
            break;
        case Conv::Tab:
            if (*s != '\t')
                return 0;
            ++s;
            break;
        case Conv::Weekday:
        case Conv::Month: {
            const Name* name = FindName(NameList(letter), s);
            if (!name)
                return 0;
            s += name->text.size();
            if (conv->kind == Conv::Month) {
                tm->tm_mon = name->index;
                state.monthGiven = true;
            } else if (state.weekComputed) {
                // After a week number: the day of that week with this weekday.
                int shift = (name->index - tm->tm_wday + 7) % 7;
                tm->tm_mday += shift;
                tm->tm_isdst = -1;
                mktime(tm);
            } else {
                tm->tm_wday = name->index;
            }
            break;
        }
        case Conv::AmPm: {
            char c = *s;
            // Changes the hour already stored, so "%p" has to follow the hour in the format. 12 AM
            // becomes 0, 12 PM stays 12 and 3 PM becomes 15; the "M" is optional.
            if (c == 'A' || c == 'a') {
                if (tm->tm_hour == 12)
                    tm->tm_hour = 0;
            } else if (c == 'P' || c == 'p') {
                if (tm->tm_hour < 12)
                    tm->tm_hour += 12;
            } else {
                return 0;
            }
            ++s;
            if (*s == 'M' || *s == 'm')
                ++s;
            break;
        }
        case Conv::Number: {
            // "%d" takes exactly two digits, "%-d" one or two, "%4d" exactly four. Reading is
            // greedy up to hi, so "%-d" takes both digits of "12".
            int lo = minWidth >= 0 ? minWidth : unpadded ? 1 : conv->width;
            int hi = maxWidth >= 0 ? maxWidth : std::max(conv->width, lo);
            int digits = 0;
            int value = 0;
            // A wide field of digits reads them all but its value stops at a bound (no date part
            // is that large, so the date is refused or normalised later, never overflowed).
            while (digits < hi && *s >= '0' && *s <= '9') {
                value = std::min(value * 10 + (*s++ - '0'), 100000000);
                ++digits;
            }
            // A width of 0 in the format still needs at least one digit.
            if (digits == 0 || digits < lo)
                return 0;
            switch (letter) {
            case 'd':
                tm->tm_mday = value;
                state.dayGiven = true;
                break;
            case 'H':
            case 'I':
                tm->tm_hour = value;
                break;
            case 'j':
                if (state.monthGiven) {
                    // Day 61 with March in a leap year gives 61 - 60 = 1. The year is the one read
                    // so far, or today's if none was.
                    tm->tm_mday = value - DaysBeforeMonth(tm->tm_mon, tm->tm_year + 1900);
                    state.dayGiven = true;
                } else {
                    tm->tm_yday = value - 1;
                    state.yearDayGiven = true;
                }
                break;
            case 'm':
                tm->tm_mon = value - 1;
                state.monthGiven = true;
                break;
            case 'M':
                tm->tm_min = value;
                break;
            case 'S':
                tm->tm_sec = value;
                break;
            case 'U':
            case 'W':
            case 'V':
                // Once a month or day has been read, the week number is consumed but does not
                // change the date.
                if (!state.monthGiven && !state.dayGiven) {
                    if (!ApplyWeekNumber(letter, value, tm))
                        return 0;
                    // Setting the month and day flags as well keeps the steps after the loop from
                    // resetting the day to 1 or counting from a day of the year.
                    state.monthGiven = state.dayGiven = state.weekComputed = true;
                }
                break;
            case 'w':
                tm->tm_wday = value - 1;
                break;
            case 'y':
                // Two-digit years below 38 belong to the 2000s: 37 gives 2037, 38 gives 1938.
                tm->tm_year = value < 38 ? value + 100 : value;
                break;
            case 'Y':
                tm->tm_year = value - 1900;
                break;
            default:
                break;
            }
            break;
        }
        case Conv::None:
            return 0;
        }
    }
    // Text left over after the format has ended makes the parse fail.
    if (*s)
        return 0;
    // Without this, today's day would stay beside the month read, and a 31 would push February
    // into March. With neither month nor day given, today's date is kept, as for a format holding
    // only a time.
    if (state.monthGiven && !state.dayGiven)
        tm->tm_mday = 1;
    // A day of the year without a month names the date by itself: counted from January 1st of the
    // year read, not left beside today's month and day (which the normalising would keep).
    const bool fromYearDay = state.yearDayGiven && !state.monthGiven && !state.dayGiven;
    if (exact && !GivenPartsInRange(state, fromYearDay, *tm))
        return 0;
    if (fromYearDay) {
        tm->tm_mon = 0;
        // mktime carries the oversized January day into the right month: day 60 of 2024 is 60
        // January, which becomes 29 February.
        tm->tm_mday = tm->tm_yday + 1;
    }
    // mktime ignores the weekday it is given and computes it from the date, so a weekday name that
    // disagrees with the date is replaced. Working on a copy keeps the parts as read when mktime
    // returns -1.
    if (fromYearDay || tm->tm_wday < 0 || tm->tm_yday < 0) {
        struct tm normal = *tm;
        if (mktime(&normal) != static_cast<time_t>(-1))
            *tm = normal;
    }
    return 1;
}

} // namespace

// Lenient reading: parts out of range are carried over, so 31 April becomes 1 May.
int ParseDateText(const char* text, const char* format, struct tm* tm)
{
    return ParseDate(text, format, tm, false);
}

int ParseDateTextExact(const char* text, const char* format, struct tm* tm)
{
    return ParseDate(text, format, tm, true);
}

// An empty or null text counts as valid and leaves *tm untouched, so a caller cannot rely on *tm
// being filled after true.
bool IsDateText(const char* text, const char* format, struct tm* tm)
{
    if (!text || !text[0])
        return true;
    return ParseDateTextExact(text, format, tm) == 1;
}

// Returns the position of the first unusable conversion letter, or -1 when there is none or the
// format is null. "%Y %Q" gives 4; a lone "%" at the end gives the format's length.
int FindBadDateConversion(const char* format)
{
    if (!format)
        return -1;
    bool yearSeen = false;
    for (const char* p = format; *p; ++p) {
        if (*p != '%')
            continue;
        ++p;
        while ((*p >= '0' && *p <= '9') || *p == '.' || *p == '-')
            ++p;
        int pos = static_cast<int>(p - format);
        char letter = *p;
        if (!letter)
            return pos;
        if (letter == 'y' || letter == 'Y') {
            yearSeen = true;
        } else if (letter == 'U' || letter == 'W' || letter == 'V') {
            // ApplyWeekNumber counts from January 1st of the year read so far, so "%V %Y" is
            // refused at position 1 while "%Y %V" passes.
            if (!yearSeen)
                return pos;
        } else if (letter != 'x' && letter != 'X' && letter != 'c' && !FindConversion(letter)) {
            return pos;
        }
    }
    return -1;
}

// Affects only what "%x", "%X" and "%c" expand to; day and month names still come from the runtime
// library. Null or an empty string goes back to the system language.
void SetDateLanguageForTests(const char* englishLanguageName)
{
    g_forcedLanguage = englishLanguageName ? englishLanguageName : "";
}
