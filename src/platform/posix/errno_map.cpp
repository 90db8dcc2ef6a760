#include "platform/posix/errno_map.h"

#include <cerrno>

namespace ox::platform {

int32_t WindowsErrorFromErrno(int e) {
    switch (e) {
        case 0: return 0;
        case ENOENT:
        case ENODEV:
        case ENXIO: return 2;     // ERROR_FILE_NOT_FOUND
        case ENOTDIR: return 3;   // ERROR_PATH_NOT_FOUND
        case EACCES:
        case EPERM:
        case EBUSY:
        case EWOULDBLOCK: return 5;  // ERROR_ACCESS_DENIED: busy or held
        case EBADF: return 6;     // ERROR_INVALID_HANDLE
        case ENOMEM: return 8;    // ERROR_NOT_ENOUGH_MEMORY
        case ENOTTY: return 1;    // ERROR_INVALID_FUNCTION: not a serial device
        case EINVAL: return 87;   // ERROR_INVALID_PARAMETER
        case ETIMEDOUT: return 1460;
        case EIO:
        case EPIPE: return 1167;  // ERROR_DEVICE_NOT_CONNECTED
        default: return 31;       // ERROR_GEN_FAILURE
    }
}

}  // namespace ox::platform
