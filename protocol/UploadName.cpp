/*
 * Reduces a name announced by the box to a single plain name. LastPathPart drops everything up to
 * the last slash or backslash. MakeSafeUploadName then copies what remains, leaving out control
 * bytes and leading dots. It falls back to FALLBACK_UPLOAD_NAME when nothing is kept.
 */
#include "protocol/UploadName.h"

#include <cstdio>

namespace {

const char* LastPathPart(const char* name)
{
    const char* part = name;
    for (const char* p = name; *p != '\0'; ++p) {
        if (*p == '/' || *p == '\\')
            part = p + 1;
    }
    return part;
}

bool IsControlByte(unsigned char c)
{
    return c < 0x20 || c == 0x7F;
}

}  // namespace

void MakeSafeUploadName(const char* announced, char* out, std::size_t outSize)
{
    std::size_t length = 0;
    // Only kept bytes count toward the limit; skipped bytes take no room. For example,
    // "../.\\..hidden" becomes "hidden".
    for (const char* p = LastPathPart(announced); *p != '\0' && length + 1 < outSize; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        // Dots count as leading until another byte has been kept.
        if (IsControlByte(c) || (c == '.' && length == 0))
            continue;
        out[length++] = static_cast<char>(c);
    }
    out[length] = '\0';
    if (length == 0)
        std::snprintf(out, outSize, "%s", FALLBACK_UPLOAD_NAME);
}
