// CompareStringA over ICU collators: a fixed Russian one and the user's.
#include <unicode/ucol.h>
#include <unicode/ustring.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "vcl/Platform.h"

namespace vcl::Platform {

namespace {

// Lets a unique_ptr close its collator with ucol_close.
struct TCollatorCloser {
    void operator()(UCollator* c) const { ucol_close(c); }
};
using TCollator = std::unique_ptr<UCollator, TCollatorCloser>;

// Returns null only when ICU reports failure. A locale ICU lacks falls back with a warning, not a
// failure, and an empty name opens the root collation.
TCollator OpenCollator(const char* locale, UCollationStrength strength) {
    UErrorCode status = U_ZERO_ERROR;
    TCollator c(ucol_open(locale, &status));
    if (U_FAILURE(status)) return nullptr;
    ucol_setStrength(c.get(), strength);
    return c;
}

// Opened on first use and never changed afterwards; ucol_strcoll on a shared
// collator is safe from several threads.
const UCollator* Collator(bool russian, bool ignoreCase) {
    static std::once_flag once;
    static TCollator collators[2][2];
    // All four collators, indexed by Russian or user locale and by case folding, are opened
    // together on the first call; the user's locale is read then.
    std::call_once(once, [] {
        const std::string& user = DefaultCollationLocale();
        for (int r = 0; r < 2; ++r)
            for (int i = 0; i < 2; ++i)
                collators[r][i] = OpenCollator(r ? "ru" : user.c_str(), i ? UCOL_SECONDARY : UCOL_TERTIARY);
    });
    return collators[russian ? 1 : 0][ignoreCase ? 1 : 0].get();
}

// The UTF-16 reading of a text that is not valid UTF-8: byte = code point.
void Latin1(const char* text, int count, std::vector<UChar>& out) {
    // For example, byte 0xE9 becomes U+00E9.
    out.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) out[static_cast<size_t>(i)] = static_cast<unsigned char>(text[i]);
}

void Utf16(const char* text, int count, std::vector<UChar>& out) {
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = 0;
    // The first call only measures the length and leaves an overflow status, so status is reset
    // before converting into a buffer one unit longer for the terminator. On failure the result is
    // empty.
    u_strFromUTF8(nullptr, 0, &length, text, count, &status);
    out.resize(static_cast<size_t>(length) + 1);
    status = U_ZERO_ERROR;
    u_strFromUTF8(out.data(), length + 1, &length, text, count, &status);
    out.resize(U_SUCCESS(status) ? static_cast<size_t>(length) : 0);
}

// Two valid UTF-8 texts are collated directly. Otherwise, or if that fails, each text becomes
// UTF-16 by its own reading, so UTF-8 can be ordered against Latin-1.
UCollationResult Collate(const UCollator* collator, const char* s1, int n1, const char* s2, int n2) {
    const bool utf1 = IsUtf8(s1, n1);
    const bool utf2 = IsUtf8(s2, n2);
    if (utf1 && utf2) {
        UErrorCode status = U_ZERO_ERROR;
        const UCollationResult r = ucol_strcollUTF8(collator, s1, n1, s2, n2, &status);
        if (U_SUCCESS(status)) return r;
    }
    // Per-thread buffers are reused between calls without a lock.
    thread_local std::vector<UChar> a, b;
    if (utf1) Utf16(s1, n1, a); else Latin1(s1, n1, a);
    if (utf2) Utf16(s2, n2, b); else Latin1(s2, n2, b);
    return ucol_strcoll(collator, a.data(), static_cast<int32_t>(a.size()), b.data(), static_cast<int32_t>(b.size()));
}

// The common prefix decides first; after that the shorter text is less, so "ab" against "abc"
// gives CSTR_LESS_THAN.
int ByteOrder(const char* s1, int n1, const char* s2, int n2) {
    const int c = std::memcmp(s1, s2, static_cast<size_t>(n1 < n2 ? n1 : n2));
    if (c != 0) return c < 0 ? CSTR_LESS_THAN : CSTR_GREATER_THAN;
    return n1 < n2 ? CSTR_LESS_THAN : n1 > n2 ? CSTR_GREATER_THAN : CSTR_EQUAL;
}

std::string ReadUserLocale() {
    const char* value = nullptr;
    // The first variable that is set and not empty wins; an empty LC_ALL is skipped.
    for (const char* name : {"LC_ALL", "LC_COLLATE", "LANG"}) {
        value = std::getenv(name);
        if (value && *value) break;
        value = nullptr;
    }
    std::string locale = value ? value : "";
    // "ru_RU.UTF-8@euro" → "ru_RU": ICU takes the language and country.
    locale = locale.substr(0, locale.find_first_of(".@"));
    // "C.UTF-8" trims to "C" and so also means the root collation.
    if (locale == "C" || locale == "POSIX") locale.clear();
    return locale;
}

} // namespace

const std::string& DefaultCollationLocale() {
    static const std::string locale = ReadUserLocale();
    return locale;
}

bool IsUtf8(const char* Text, int Count) {
    const auto* s = reinterpret_cast<const unsigned char*>(Text);
    int i = 0;
    while (i < Count) {
        const unsigned c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int more;
        unsigned min;
        unsigned cp;
        // Lead bytes C0, C1 and F5 to FF, and a continuation byte where a lead is expected, reach
        // the else branch and fail.
        if (c >= 0xC2 && c <= 0xDF) {
            more = 1, min = 0x80, cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            more = 2, min = 0x800, cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3, min = 0x10000, cp = c & 0x07;
        } else {
            return false;
        }
        // A sequence cut short by the end of the text fails.
        if (Count - i - 1 < more) return false;
        for (int k = 1; k <= more; ++k) {
            const unsigned t = s[i + k];
            if ((t & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (t & 0x3F);
        }
        // min rejects overlong forms (E0 80 80 decodes to 0, below 0x800); ED A0 80 decodes to the
        // surrogate D800.
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += more + 1;
    }
    return true;
}

int CompareStringA(uint32_t Locale, uint32_t CmpFlags, const char* String1, int Count1, const char* String2,
                   int Count2) {
    if (!String1) String1 = "", Count1 = 0;
    if (!String2) String2 = "", Count2 = 0;
    if (Count1 < 0) Count1 = static_cast<int>(std::strlen(String1));
    if (Count2 < 0) Count2 = static_cast<int>(std::strlen(String2));
    const bool ignoreCase = (CmpFlags & NORM_IGNORECASE) != 0;
    // The low ten bits are the primary language: 0x0419 and 0x0819 both give 0x19 and the Russian
    // collator, while 0x0400 gives 0 and the user's collator.
    const UCollator* collator = Collator((Locale & 0x3FF) == 0x19, ignoreCase);
    if (!collator) return 0;
    switch (Collate(collator, String1, Count1, String2, Count2)) {
    case UCOL_LESS:
        return CSTR_LESS_THAN;
    case UCOL_GREATER:
        return CSTR_GREATER_THAN;
    default:
        // Without case folding only identical texts are equal.
        return ignoreCase ? CSTR_EQUAL : ByteOrder(String1, Count1, String2, Count2);
    }
}

} // namespace vcl::Platform
