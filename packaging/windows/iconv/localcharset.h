/* locale_charset of GNU libcharset, which FreeXL's Windows build includes
 * and its configure looks for: the system's ANSI code page ("CP1251"). */
#ifndef PLEQ_WINDOWS_LOCALCHARSET_H
#define PLEQ_WINDOWS_LOCALCHARSET_H

#ifdef __cplusplus
extern "C" {
#endif

const char* locale_charset(void);

#ifdef __cplusplus
}
#endif

#endif
