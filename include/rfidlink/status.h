/**
 * @file rfidlink/status.h
 * @brief Status codes returned by every rfidlink call.
 *
 * The numbers never change; each has a fixed English text that
 * RFID_GetErrorDescriptionW() and RFID_GetErrorDescriptionA() return (424 and
 * 425 have none). The description of each code below is that text, exactly
 * as the library returns it.
 */
#ifndef RFIDLINK_STATUS_H
#define RFIDLINK_STATUS_H

/**
 * @defgroup rfidlink_status Status codes
 * @brief The RFID_STATUS values of every call and their texts.
 *
 * Codes below 100 are general, 1xx concern the connection, 2xx reader
 * settings, 3xx capabilities, 4xx filters, tags and operations, 5xx tag
 * access, 6xx reader management.
 * @{
 */

/** "Function succeeded" */
#define RFID_API_SUCCESS 0u
/** "Command Timeout" */
#define RFID_API_COMMAND_TIMEOUT 1u
/** "Invalid parameter given" */
#define RFID_API_PARAM_ERROR 2u
/** "Parameter out of Range" */
#define RFID_API_PARAM_OUT_OF_RANGE 3u
/** "Cannot allocate memory" */
#define RFID_API_CANNOT_ALLOC_MEM 4u
/** "Unable to determine error" */
#define RFID_API_UNKNOWN_ERROR 5u
/** "Invalid Handle is provided" */
#define RFID_API_INVALID_HANDLE 6u
/** "Assigned memory buffer is small" */
#define RFID_API_BUFFER_TOO_SMALL 7u
/** "Functionality Not Supported by Reader" */
#define RFID_API_FEATURE_NOT_SUPPORTED 8u
/** "Unable to Reconnect to reader. The Reader state might have changed. Attempt Connect API instead of
 * Reconnect API" */
#define RFID_API_RECONNECT_FAILED 9u
/** "Unable to open connection to reader" */
#define RFID_API_OPEN_CONNECTION_FAILED 100u
/** "Connection Already exists" */
#define RFID_API_CONNECTION_EXISTS 101u
/** "Unable to resolve IP or Host Name" */
#define RFID_API_RESOLVE_HOST_FAILED 102u
/** "Error sending to transport interface" */
#define RFID_API_SEND_FAILED 103u
/** "Error receiving from transport interface" */
#define RFID_API_RECEIVE_FAILED 104u
/** "No Connection exists to the Host" */
#define RFID_API_NO_CONNECTION 105u
/** "Invalid Socket Handle" */
#define RFID_API_INVALID_SOCKET 106u
/** "Region of the Reader is not configured" */
#define RFID_API_REGION_NOT_CONFIGURED 107u
/** "Reader is reinitializing after a Firmware/OEM update" */
#define RFID_API_READER_REINITIALIZING 108u
/** "Unable to get the configuration" */
#define RFID_API_GET_CONFIG_FAILED 200u
/** "Unable to set the configuration" */
#define RFID_API_SET_CONFIG_FAILED 201u
/** "The specified capability is not supported" */
#define RFID_API_CAP_NOT_SUPPORTED 300u
/** "Unable to get the capability" */
#define RFID_API_GET_CAP_FAILED 301u
/** "No Filter criteria specified" */
#define RFID_API_NO_FILTER_CRITERIA 400u
/** "Invalid index specified" */
#define RFID_API_INVALID_INDEX 401u
/** "Reached limit for maximum number of filters that can be added" */
#define RFID_API_FILTER_LIMIT_REACHED 402u
/** "No Tags read" */
#define RFID_API_NO_TAGS_READ 403u
/** "No Events have been reported from the Reader" */
#define RFID_API_NO_EVENTS 404u
/** "Tag List is full, tag cannot be stored" */
#define RFID_API_TAG_LIST_FULL 405u
/** "Cannot perform operation as an Inventory operation is in progress" */
#define RFID_API_INVENTORY_IN_PROGRESS 406u
/** "There is no Inventory operation in progress" */
#define RFID_API_NO_INVENTORY_IN_PROGRESS 407u
/** "Tag Locating in progress, cannot perform requested operation" */
#define RFID_API_LOCATING_IN_PROGRESS 420u
/** "There is no Tag locating operation in progress" */
#define RFID_API_NO_LOCATING_IN_PROGRESS 421u
/** "NXP EAS SCAN Operation in progress, cannot perform requested operation" */
#define RFID_API_EAS_SCAN_IN_PROGRESS 422u
/** "There is no NXP EAS SCAN operation in progress" */
#define RFID_API_NO_EAS_SCAN_IN_PROGRESS 423u
/** No text: RFID_GetErrorDescriptionW() returns NULL for it. */
#define RFID_API_PORTAL_DIRECTIONALITY_IN_PROGRESS 424u
/** No text: RFID_GetErrorDescriptionW() returns NULL for it. */
#define RFID_API_NO_PORTAL_DIRECTIONALITY_IN_PROGRESS 425u
/** "Cannot perform operation as an Access operation is in progress" */
#define RFID_API_ACCESS_IN_PROGRESS 500u
/** "There is no Access operation in Progress" */
#define RFID_API_NO_ACCESS_IN_PROGRESS 501u
/** "Tag read failed" */
#define RFID_API_TAG_READ_FAILED 502u
/** "Tag write failed" */
#define RFID_API_TAG_WRITE_FAILED 503u
/** "Tag Lock failed" */
#define RFID_API_TAG_LOCK_FAILED 504u
/** "Tag Kill failed" */
#define RFID_API_TAG_KILL_FAILED 505u
/** "Tag Block Erase failed" */
#define RFID_API_TAG_BLOCK_ERASE_FAILED 506u
/** "Tag Block Write failed" */
#define RFID_API_TAG_BLOCK_WRITE_FAILED 507u
/** "Tag not found in the field" */
#define RFID_API_TAG_NOT_FOUND 508u
/** "Access Sequence is not initialized" */
#define RFID_API_SEQUENCE_NOT_INITIALIZED 510u
/** "There is no operation added to Access Sequence" */
#define RFID_API_SEQUENCE_EMPTY 511u
/** "Access Sequence is already initialized and in use" */
#define RFID_API_SEQUENCE_IN_USE 512u
/** "Reached limit for maximum number of operations that can be added into Access-Sequence" */
#define RFID_API_SEQUENCE_LIMIT_REACHED 513u
/** "Tag Recommission failed" */
#define RFID_API_TAG_RECOMMISSION_FAILED 514u
/** "Tag Block Permalock failed" */
#define RFID_API_TAG_BLOCK_PERMALOCK_FAILED 515u
/** "Change EAS on the tag failed" */
#define RFID_API_TAG_CHANGE_EAS_FAILED 516u
/** "Read Protect on the tag failed" */
#define RFID_API_TAG_READ_PROTECT_FAILED 517u
/** "Tag Change WordLock failed" */
#define RFID_API_TAG_CHANGE_WORDLOCK_FAILED 518u
/** "Tag Change BlockLock failed" */
#define RFID_API_TAG_CHANGE_BLOCKLOCK_FAILED 519u
/** "Tag Read BlockLock failed" */
#define RFID_API_TAG_READ_BLOCKLOCK_FAILED 520u
/** "Tag Burst Write failed" */
#define RFID_API_TAG_BURST_WRITE_FAILED 521u
/** "Tag Burst Erase failed" */
#define RFID_API_TAG_BURST_ERASE_FAILED 522u
/** "Tag Change BlockOrAreaGroup Password failed" */
#define RFID_API_TAG_CHANGE_GROUP_PASSWORD_FAILED 523u
/** "Tag Area ReadLock failed" */
#define RFID_API_TAG_AREA_READLOCK_FAILED 524u
/** "Tag Area WriteLock failed" */
#define RFID_API_TAG_AREA_WRITELOCK_FAILED 525u
/** "Tag Area WriteLockWOPassword failed" */
#define RFID_API_TAG_AREA_WRITELOCK_WO_PASSWORD_FAILED 526u
/** "NXP Change Config failed" */
#define RFID_API_NXP_CHANGE_CONFIG_FAILED 527u
/** "Impinj QT Read failed" */
#define RFID_API_QT_READ_FAILED 528u
/** "Impinj QT Write failed" */
#define RFID_API_QT_WRITE_FAILED 529u
/** "Invalid Username or password" */
#define RFID_API_INVALID_LOGIN 601u
/** "No Updation is in progress" */
#define RFID_API_NO_UPDATE_IN_PROGRESS 602u
/** "Updation already in progress" */
#define RFID_API_UPDATE_IN_PROGRESS 603u
/** "RM command processing failed" */
#define RFID_API_RM_COMMAND_FAILED 604u
/** "Invalid Error-code" */
#define RFID_API_INVALID_ERROR_CODE 700u

/** @} */

#endif /* RFIDLINK_STATUS_H */
