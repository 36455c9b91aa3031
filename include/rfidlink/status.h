/*
 * Status codes returned by every rfidlink call.
 *
 * The numbers never change; each has a fixed English text that
 * RFID_GetErrorDescriptionW returns (424 and 425 have none).
 */
#ifndef RFIDLINK_STATUS_H
#define RFIDLINK_STATUS_H

#define RFID_API_SUCCESS                                     0u
#define RFID_API_COMMAND_TIMEOUT                             1u
#define RFID_API_PARAM_ERROR                                 2u
#define RFID_API_PARAM_OUT_OF_RANGE                          3u
#define RFID_API_CANNOT_ALLOC_MEM                            4u
#define RFID_API_UNKNOWN_ERROR                               5u
#define RFID_API_INVALID_HANDLE                              6u
#define RFID_API_BUFFER_TOO_SMALL                            7u
#define RFID_API_FEATURE_NOT_SUPPORTED                       8u
#define RFID_API_RECONNECT_FAILED                            9u
#define RFID_API_OPEN_CONNECTION_FAILED                      100u
#define RFID_API_CONNECTION_EXISTS                           101u
#define RFID_API_RESOLVE_HOST_FAILED                         102u
#define RFID_API_SEND_FAILED                                 103u
#define RFID_API_RECEIVE_FAILED                              104u
#define RFID_API_NO_CONNECTION                               105u
#define RFID_API_INVALID_SOCKET                              106u
#define RFID_API_REGION_NOT_CONFIGURED                       107u
#define RFID_API_READER_REINITIALIZING                       108u
#define RFID_API_GET_CONFIG_FAILED                           200u
#define RFID_API_SET_CONFIG_FAILED                           201u
#define RFID_API_CAP_NOT_SUPPORTED                           300u
#define RFID_API_GET_CAP_FAILED                              301u
#define RFID_API_NO_FILTER_CRITERIA                          400u
#define RFID_API_INVALID_INDEX                               401u
#define RFID_API_FILTER_LIMIT_REACHED                        402u
#define RFID_API_NO_TAGS_READ                                403u
#define RFID_API_NO_EVENTS                                   404u
#define RFID_API_TAG_LIST_FULL                               405u
#define RFID_API_INVENTORY_IN_PROGRESS                       406u
#define RFID_API_NO_INVENTORY_IN_PROGRESS                    407u
#define RFID_API_LOCATING_IN_PROGRESS                        420u
#define RFID_API_NO_LOCATING_IN_PROGRESS                     421u
#define RFID_API_EAS_SCAN_IN_PROGRESS                        422u
#define RFID_API_NO_EAS_SCAN_IN_PROGRESS                     423u
#define RFID_API_PORTAL_DIRECTIONALITY_IN_PROGRESS           424u
#define RFID_API_NO_PORTAL_DIRECTIONALITY_IN_PROGRESS        425u
#define RFID_API_ACCESS_IN_PROGRESS                          500u
#define RFID_API_NO_ACCESS_IN_PROGRESS                       501u
#define RFID_API_TAG_READ_FAILED                             502u
#define RFID_API_TAG_WRITE_FAILED                            503u
#define RFID_API_TAG_LOCK_FAILED                             504u
#define RFID_API_TAG_KILL_FAILED                             505u
#define RFID_API_TAG_BLOCK_ERASE_FAILED                      506u
#define RFID_API_TAG_BLOCK_WRITE_FAILED                      507u
#define RFID_API_TAG_NOT_FOUND                               508u
#define RFID_API_SEQUENCE_NOT_INITIALIZED                    510u
#define RFID_API_SEQUENCE_EMPTY                              511u
#define RFID_API_SEQUENCE_IN_USE                             512u
#define RFID_API_SEQUENCE_LIMIT_REACHED                      513u
#define RFID_API_TAG_RECOMMISSION_FAILED                     514u
#define RFID_API_TAG_BLOCK_PERMALOCK_FAILED                  515u
#define RFID_API_TAG_CHANGE_EAS_FAILED                       516u
#define RFID_API_TAG_READ_PROTECT_FAILED                     517u
#define RFID_API_TAG_CHANGE_WORDLOCK_FAILED                  518u
#define RFID_API_TAG_CHANGE_BLOCKLOCK_FAILED                 519u
#define RFID_API_TAG_READ_BLOCKLOCK_FAILED                   520u
#define RFID_API_TAG_BURST_WRITE_FAILED                      521u
#define RFID_API_TAG_BURST_ERASE_FAILED                      522u
#define RFID_API_TAG_CHANGE_GROUP_PASSWORD_FAILED            523u
#define RFID_API_TAG_AREA_READLOCK_FAILED                    524u
#define RFID_API_TAG_AREA_WRITELOCK_FAILED                   525u
#define RFID_API_TAG_AREA_WRITELOCK_WO_PASSWORD_FAILED       526u
#define RFID_API_NXP_CHANGE_CONFIG_FAILED                    527u
#define RFID_API_QT_READ_FAILED                              528u
#define RFID_API_QT_WRITE_FAILED                             529u
#define RFID_API_INVALID_LOGIN                               601u
#define RFID_API_NO_UPDATE_IN_PROGRESS                       602u
#define RFID_API_UPDATE_IN_PROGRESS                          603u
#define RFID_API_RM_COMMAND_FAILED                           604u
#define RFID_API_INVALID_ERROR_CODE                          700u

#endif /* RFIDLINK_STATUS_H */
