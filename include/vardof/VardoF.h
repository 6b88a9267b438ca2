/* VardoF: the thirteen tools a host program opens.
 *
 * Each function opens one tool for the host's logged-in user and returns
 * when its window is closed: the number of the user in the host's UTENTI
 * table, and the host's window identifier (kept for compatibility, not
 * read). The return value is 0; whatever goes wrong is shown to the user
 * in the tool's own message boxes and never reaches the host.
 *
 * The calling convention: C names, 32-bit integers, stdcall on Windows (the
 * callee removes the 8 bytes of arguments; VardoF.def gives the names
 * undecorated, with fixed ordinals), the platform's C convention elsewhere.
 *
 * A host links the library (-lVardoF, VardoF.lib) or loads it at run time
 * (libVardoF.so.<major>, VardoF.dll) and reads each function through
 * VardoFEntry. The host folder, where user/user.fdb and ini_log_err/ are
 * looked for, is the folder of the host executable, unless the environment
 * variable VARDOF_HOST_DIR names another.
 */
#ifndef VARDOF_VARDOF_H
#define VARDOF_VARDOF_H

#include <stdint.h>

#if defined(_WIN32)
#define VARDOF_CALL __stdcall
#if defined(VARDOF_BUILDING_LIBRARY)
#define VARDOF_API __declspec(dllexport)
#else
#define VARDOF_API __declspec(dllimport)
#endif
#else
#define VARDOF_CALL
#if defined(VARDOF_BUILDING_LIBRARY)
#define VARDOF_API __attribute__((visibility("default")))
#else
#define VARDOF_API
#endif
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The shape of every entry, for a host that loads the library at run time. */
typedef int32_t(VARDOF_CALL *VardoFEntry)(int32_t userNumber, int32_t windowId);

VARDOF_API int32_t VARDOF_CALL ShowAggSincroDBFastFormX(int32_t userNumber, int32_t windowId);
VARDOF_API int32_t VARDOF_CALL ShowCancellaTabelleTmpFormX(int32_t userNumber, int32_t windowId);
VARDOF_API int32_t VARDOF_CALL ShowRicalcolaIndiciFormX(int32_t userNumber, int32_t windowId);
VARDOF_API int32_t VARDOF_CALL ShowQueryClass2FormX(int32_t userNumber, int32_t windowId);
VARDOF_API int32_t VARDOF_CALL ShowQueryClass1FormX(int32_t userNumber, int32_t windowId);
VARDOF_API int32_t VARDOF_CALL ShowAggiornamentiFDBaFDBFormX(int32_t userNumber, int32_t windowId);
VARDOF_API int32_t VARDOF_CALL ShowConversioniFormX(int32_t userNumber, int32_t windowId);
VARDOF_API int32_t VARDOF_CALL ShowImportCSVFormX(int32_t userNumber, int32_t windowId);
VARDOF_API int32_t VARDOF_CALL ShowPulisciQmtGridFormX(int32_t userNumber, int32_t windowId);
VARDOF_API int32_t VARDOF_CALL ShowVardoEdTabFormX(int32_t userNumber, int32_t windowId);
VARDOF_API int32_t VARDOF_CALL ShowVardoSQLFormX(int32_t userNumber, int32_t windowId);
VARDOF_API int32_t VARDOF_CALL ShowVardoQueryGenericaFormX(int32_t userNumber, int32_t windowId);
VARDOF_API int32_t VARDOF_CALL ShowVardoStoricoFormX(int32_t userNumber, int32_t windowId);

#ifdef __cplusplus
}
#endif

#endif /* VARDOF_VARDOF_H */
