/* iconv for the Windows build of FreeXL, over Windows' own code page
 * conversions (MultiByteToWideChar, WideCharToMultiByte). Converts to UTF-8
 * only, from UTF-16LE, UTF-8 or a code page named "CPnnnn", "ASCII" or
 * "MacRoman": the conversions FreeXL asks for. Each call converts its whole
 * input, as FreeXL hands it whole strings. */
#ifndef PLEQ_WINDOWS_ICONV_H
#define PLEQ_WINDOWS_ICONV_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef void* iconv_t;

iconv_t iconv_open(const char* to, const char* from);
size_t iconv(iconv_t cd, char** in, size_t* inleft, char** out, size_t* outleft);
int iconv_close(iconv_t cd);

#ifdef __cplusplus
}
#endif

#endif
