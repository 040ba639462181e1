// Locale-aware string comparison.
#include "vcl/Platform.h"
#include "vcl/SysUtils.h"

namespace vcl {

int AnsiCompareStr(const std::string& S1, const std::string& S2) {
    const int r = Platform::CompareStringA(0x0400, 0, S1.data(), static_cast<int>(S1.size()), S2.data(),
                                           static_cast<int>(S2.size()));
    // No collator: the bytes decide.
    if (r == 0) return S1.compare(S2) < 0 ? -1 : S1 == S2 ? 0 : 1;
    return r - Platform::CSTR_EQUAL;
}

} // namespace vcl
