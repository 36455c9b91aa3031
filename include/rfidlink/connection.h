/**
 * @file rfidlink/connection.h
 * @brief Connecting to a reader and ending the connection.
 *
 * RFID_ConnectW() / RFID_ConnectA() open an LLRP connection to a reader by
 * host name and port and hand out a reader handle; RFID_AcceptConnection()
 * adopts a connection that the reader opened to the application. The handle
 * is used by every other reader call until RFID_Disconnect(), which closes
 * the connection and ends the handle: from the moment it begins, every call
 * with that handle returns ::RFID_API_INVALID_HANDLE. A failed connect or
 * accept leaves no handle (the caller's variable is set to 0).
 */
#ifndef RFIDLINK_CONNECTION_H
#define RFIDLINK_CONNECTION_H

#include "rfidlink/types.h"

#ifdef __cplusplus
extern "C" {
#endif

/**
 * @defgroup rfidlink_connection Connection
 * @brief Connect, accept, reconnect and disconnect a reader.
 *
 * These calls block until the reader answered (or the time-out passed) and
 * may be called from any thread; calls on one handle are carried out one at
 * a time.
 * @{
 */

/** Port of the LLRP standard, used when a connect gives port 0. */
#define RFID_DEFAULT_LLRP_PORT 5084u
/** Response time-out used when a connect or accept gives 0, in milliseconds. */
#define RFID_DEFAULT_TIMEOUT_MS 5000u
/**
 * Shortest response time-out a connect or accept takes, in milliseconds
 * (2 seconds). The reader is asked for a keep-alive every time-out x 10 / 3
 * and the connection is declared lost after three silent periods.
 */
#define RFID_MIN_TIMEOUT_MS 2000u
/**
 * Longest response time-out a connect or accept takes, in milliseconds
 * (1 hour); it keeps the keep-alive period well within 32 bits.
 */
#define RFID_MAX_TIMEOUT_MS 3600000u

/** Optional at connect. */
typedef struct _CONNECTION_INFO {
    /**
     * The API version the application was written for: 0 selects the base
     * behaviour, 1 or more makes the reader honour the newer fields of the
     * trigger, tag-event and report records.
     */
    uint32_t version;
    uint8_t reserved[12]; /**< Not used; set to 0. */
} CONNECTION_INFO;

/** Optional at accept; without it the time-out is 5000 ms and the version 1. */
typedef struct _ACCEPT_CONNECTION_INFO {
    uint32_t timeoutMilliseconds; /**< 0 selects 5000; otherwise 2000 to 3600000. */
    uint32_t version;             /**< The API version as in CONNECTION_INFO; must not be 0. */
} ACCEPT_CONNECTION_INFO;

/**
 * Connects to a reader and hands out its handle.
 *
 * Blocks until the reader has answered the connection's opening exchange
 * (its capabilities and configuration are read) or the time-out passed.
 *
 * @param phReader receives the new handle on success, 0 on failure.
 * @param hostName the reader's host name or address; NULL or empty:
 *        "localhost"; at most MAX_PATH characters.
 * @param port TCP port: 0 for ::RFID_DEFAULT_LLRP_PORT, otherwise 1024 to 65535.
 * @param timeoutMilliseconds response time-out: 0 for ::RFID_DEFAULT_TIMEOUT_MS,
 *        otherwise ::RFID_MIN_TIMEOUT_MS to ::RFID_MAX_TIMEOUT_MS.
 * @param pConnectionInfo the API version, or NULL for version 0.
 * @return ::RFID_API_SUCCESS;
 *         ::RFID_API_INVALID_HANDLE (@p phReader NULL);
 *         ::RFID_API_PARAM_ERROR (host too long, or with a character that
 *         has no UTF-8 form); ::RFID_API_PARAM_OUT_OF_RANGE (port or
 *         time-out); ::RFID_API_CANNOT_ALLOC_MEM; and the statuses of the
 *         connection (::RFID_API_OPEN_CONNECTION_FAILED,
 *         ::RFID_API_RESOLVE_HOST_FAILED, ::RFID_API_CONNECTION_EXISTS,
 *         ::RFID_API_COMMAND_TIMEOUT, ...).
 */
RFIDLINK_API RFID_STATUS RFID_ConnectW(RFID_HANDLE32 *phReader, const WCHAR *hostName, uint32_t port,
                                       uint32_t timeoutMilliseconds, const CONNECTION_INFO *pConnectionInfo);
/**
 * The same as RFID_ConnectW() with a UTF-8 host name of at most MAX_PATH
 * bytes; a longer one, or one that is not valid UTF-8, gives
 * ::RFID_API_PARAM_ERROR.
 *
 * @param phReader receives the new handle on success, 0 on failure.
 * @param hostName the reader's host name or address (UTF-8); NULL or empty: "localhost".
 * @param port TCP port: 0 for ::RFID_DEFAULT_LLRP_PORT, otherwise 1024 to 65535.
 * @param timeoutMilliseconds response time-out: 0 for ::RFID_DEFAULT_TIMEOUT_MS,
 *        otherwise ::RFID_MIN_TIMEOUT_MS to ::RFID_MAX_TIMEOUT_MS.
 * @param pConnectionInfo the API version, or NULL for version 0.
 * @return as RFID_ConnectW().
 */
RFIDLINK_API RFID_STATUS RFID_ConnectA(RFID_HANDLE32 *phReader, const char *hostName, uint32_t port,
                                       uint32_t timeoutMilliseconds, const CONNECTION_INFO *pConnectionInfo);

/**
 * Adopts a connected TCP socket that the application accepted from a reader
 * (the reader-initiated form of LLRP). The reader is named after the peer's
 * address.
 *
 * On success the library owns the socket. A call refused before the socket
 * was taken over (::RFID_API_INVALID_HANDLE, ::RFID_API_PARAM_ERROR,
 * ::RFID_API_PARAM_OUT_OF_RANGE, ::RFID_API_INVALID_SOCKET,
 * ::RFID_API_CANNOT_ALLOC_MEM) leaves it the caller's; when the LLRP
 * connection fails after the socket was taken over, the library closes it.
 * Blocks like RFID_ConnectW().
 *
 * @param phReader receives the new handle on success, 0 on failure.
 * @param socket a connected stream socket.
 * @param reserved not used; pass NULL.
 * @param pAcceptInfo time-out and API version, or NULL for 5000 ms and version 1.
 * @return ::RFID_API_SUCCESS; ::RFID_API_INVALID_SOCKET when the socket has
 *         no peer; the refusals above; the statuses of the connection as for
 *         RFID_ConnectW().
 */
RFIDLINK_API RFID_STATUS RFID_AcceptConnection(RFID_HANDLE32 *phReader, int socket, void *reserved,
                                               const ACCEPT_CONNECTION_INFO *pAcceptInfo);

/**
 * Opens the connection of a reader again (after it was lost), keeping the
 * handle and the reader's settings. Blocks like RFID_ConnectW().
 *
 * @param hReader the reader.
 * @return ::RFID_API_SUCCESS; ::RFID_API_INVALID_HANDLE;
 *         ::RFID_API_CONNECTION_EXISTS while the connection is still up;
 *         ::RFID_API_RECONNECT_FAILED when the reader's configuration was
 *         changed meanwhile (connect anew); and the statuses of the
 *         connection as for RFID_ConnectW().
 */
RFIDLINK_API RFID_STATUS RFID_Reconnect(RFID_HANDLE32 hReader);

/**
 * Closes the connection and ends the handle, whatever the status. Waits for
 * calls still running on the handle to return; every call with the handle
 * that begins afterwards gets ::RFID_API_INVALID_HANDLE.
 *
 * @param hReader the reader.
 * @return ::RFID_API_SUCCESS or the status of closing the LLRP session (the
 *         handle ends either way); ::RFID_API_INVALID_HANDLE for an unknown handle.
 */
RFIDLINK_API RFID_STATUS RFID_Disconnect(RFID_HANDLE32 hReader);

/** @} */

#ifdef __cplusplus
}
#endif

#endif /* RFIDLINK_CONNECTION_H */
