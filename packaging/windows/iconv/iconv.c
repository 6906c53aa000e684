/* iconv to UTF-8 over Windows' code page conversions (see iconv.h), and
 * locale_charset (see localcharset.h). */
#include "iconv.h"
#include "localcharset.h"

#include <errno.h>
#include <limits.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

/* The source's code page, or 1200 for UTF-16LE. */
static UINT code_page(const char* name)
{
    if (_stricmp(name, "UTF-16LE") == 0)
        return 1200;
    if (_stricmp(name, "UTF-8") == 0)
        return CP_UTF8;
    if (_stricmp(name, "ASCII") == 0)
        return 20127;
    if (_stricmp(name, "MacRoman") == 0)
        return 10000;
    if (_strnicmp(name, "CP", 2) == 0 && name[2] != '\0') {
        char* end = NULL;
        const unsigned long n = strtoul(name + 2, &end, 10);
        if (*end == '\0' && n > 0 && n < 65536 && IsValidCodePage((UINT)n))
            return (UINT)n;
    }
    return 0;
}

iconv_t iconv_open(const char* to, const char* from)
{
    const UINT from_page = code_page(from);
    if (_stricmp(to, "UTF-8") != 0 || from_page == 0) {
        errno = EINVAL;
        return (iconv_t)-1;
    }
    return (iconv_t)(uintptr_t)from_page;
}

int iconv_close(iconv_t cd)
{
    (void)cd;
    return 0;
}

size_t iconv(iconv_t cd, char** in, size_t* inleft, char** out, size_t* outleft)
{
    const UINT page = (UINT)(uintptr_t)cd;
    if (in == NULL || *in == NULL || *inleft == 0)
        return 0; /* no shift state to reset */
    if (*inleft > INT_MAX / 2 || (page == 1200 && *inleft % 2 != 0)) {
        errno = EINVAL;
        return (size_t)-1;
    }
    const WCHAR* wide = (const WCHAR*)*in;
    int wide_count = (int)(*inleft / 2);
    WCHAR* converted = NULL;
    if (page != 1200) {
        wide_count = MultiByteToWideChar(page, MB_ERR_INVALID_CHARS, *in, (int)*inleft, NULL, 0);
        if (wide_count <= 0) {
            errno = EILSEQ;
            return (size_t)-1;
        }
        converted = (WCHAR*)malloc(sizeof(WCHAR) * (size_t)wide_count);
        if (converted == NULL) {
            errno = ENOMEM;
            return (size_t)-1;
        }
        MultiByteToWideChar(page, MB_ERR_INVALID_CHARS, *in, (int)*inleft, converted, wide_count);
        wide = converted;
    }
    const int size = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide, wide_count, NULL, 0, NULL, NULL);
    if (size <= 0 || (size_t)size > *outleft) {
        free(converted);
        errno = size <= 0 ? EILSEQ : E2BIG;
        return (size_t)-1;
    }
    WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide, wide_count, *out, size, NULL, NULL);
    free(converted);
    *in += *inleft;
    *inleft = 0;
    *out += size;
    *outleft -= (size_t)size;
    return 0;
}

const char* locale_charset(void)
{
    static char name[16];
    snprintf(name, sizeof name, "CP%u", GetACP());
    return name;
}
