// Number texts of cells and labels.
#include "plugin/base/number_text.h"

#include <cstdio>

#include "plugin/base/globals.h"

// With width 0, trailing fractional zeros go, and so does a bare point: "12.500" becomes "12.5"
// and "3.000" becomes "3". With width > 0, the zeros become blanks so the length stays, and the
// text is padded on the left to put the point at column width. For example, "12.500" with width 4
// becomes "  12.5  ".
std::string trimNumberText(std::string_view text, int width) {
    std::string out(text);
    const std::size_t point = out.find('.');
    if (point != std::string::npos) {
        std::size_t end = out.size();
        while (end > point + 1 && out[end - 1] == '0') --end;
        if (width > 0) {
            for (std::size_t i = end; i < out.size(); ++i) out[i] = ' ';
        } else {
            out.resize(end == point + 1 ? point : end);
        }
    }
    if (width > 0) {
        const std::size_t at = point != std::string::npos ? point : out.size();
        if (static_cast<std::size_t>(width) > at) out.insert(0, static_cast<std::size_t>(width) - at, ' ');
    }
    return out;
}

std::string formatNumber(double value, const char* format) {
    char text[512];
    std::snprintf(text, sizeof text, format ? format : g_fmtFine, value);
    // Trimming first turns "-0.000" into "-0", so the sign test below only has to find zeros and
    // points after the minus.
    std::string out = trimNumberText(text, 0);
    // A value a hair below zero rounds to a zero with a sign, which a reader takes for a fault.
    if (out.starts_with('-') && out.find_first_not_of("0.", 1) == std::string::npos) out.erase(0, 1);
    return out;
}

std::string escapePercent(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        out += text[i];
        // Each '%' is doubled unless an 's' follows: "50%" becomes "50%%", while "%s" is left for
        // a later format call to fill.
        if (text[i] == '%' && (i + 1 >= text.size() || text[i + 1] != 's')) out += '%';
    }
    return out;
}
